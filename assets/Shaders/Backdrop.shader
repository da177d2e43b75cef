{
  "name": "Game/Backdrop",
  "queue": "Geometry",
  "properties": {
    "_TopColor": {"type": "Color", "default": [0.55, 0.70, 0.90, 1]},
    "_BottomColor": {"type": "Color", "default": [0.90, 0.93, 0.97, 1]},
    "_ShapeColor": {"type": "Color", "default": [1, 1, 1, 0.25]},
    "_ShapeScale": {"type": "Float", "default": 6},
    "_ShapeDrift": {"type": "Float", "default": 0.05}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "Backdrop.vert", "fragment": "Backdrop.frag",
     "blend": "Off", "zTest": "LEqual", "zWrite": true, "cull": "Off"}
  ]
}
