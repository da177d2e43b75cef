{
  "name": "Standard/Lit",
  "queue": "Geometry",
  "properties": {
    "_DepthPull": {"type": "Float", "default": 0},
    "_BaseColor": {"type": "Color", "default": [1, 1, 1, 1]},
    "_BaseMap": {"type": "Texture", "default": "white"},
    "_Metallic": {"type": "Float", "default": 0},
    "_Smoothness": {"type": "Float", "default": 0.5},
    "_EmissionColor": {"type": "Color", "default": [0, 0, 0, 1]}
  },
  "passes": [
    {"name": "Forward", "tags": {"LightMode": "Forward"}, "vertex": "Lit.vert", "fragment": "Lit.frag",
     "blend": "Off", "zTest": "LEqual", "zWrite": true, "cull": "Back"}
  ]
}
