{
  "name": "Utilities/PositionBaker",
  "queue": "Geometry",
  "properties": {},
  "passes": [
    {"name": "Bake", "tags": {"LightMode": "Unlit"}, "vertex": "PositionBaker.vert", "fragment": "PositionBaker.frag",
     "blend": "Off", "zTest": "Always", "zWrite": false, "cull": "Off"}
  ]
}
