{
  "name": "Standard/Unlit",
  "queue": "Geometry",
  "properties": {
    "_DepthPull": {"type": "Float", "default": 0},
    "_BaseColor": {"type": "Color", "default": [1, 1, 1, 1]},
    "_BaseMap": {"type": "Texture", "default": "white"}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "Unlit.vert", "fragment": "Unlit.frag",
     "blend": "Off", "zTest": "LEqual", "zWrite": true, "cull": "Back"}
  ]
}
