{
  "name": "Samples/SkyDome",
  "queue": "Background",
  "properties": {
    "_TopColor": {"type": "Color", "default": [0.25, 0.45, 0.8, 1]},
    "_HorizonColor": {"type": "Color", "default": [0.82, 0.87, 0.93, 1]},
    "_CloudColor": {"type": "Color", "default": [1, 1, 1, 1]},
    "_CloudCover": {"type": "Float", "default": 0.5},
    "_CloudSpeed": {"type": "Float", "default": 0.01}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "SkyDome.vert", "fragment": "SkyDome.frag",
     "blend": "Off", "zTest": "LEqual", "zWrite": true, "cull": "Front"}
  ]
}
