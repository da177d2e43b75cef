{
  "name": "Utilities/PolygonSea",
  "queue": "Geometry",
  "properties": {
    "_BaseColor": {"type": "Color", "default": [0.1, 0.45, 0.7, 1]},
    "_BeforeBaseColor": {"type": "Color", "default": [0.1, 0.45, 0.7, 1]},
    "_TransitionRate": {"type": "Float", "default": 1},
    "_CrestColor": {"type": "Color", "default": [0.85, 0.95, 1, 1]},
    "_WaveHeight": {"type": "Float", "default": 0.35},
    "_WaveLength": {"type": "Float", "default": 6},
    "_WaveSpeed": {"type": "Float", "default": 1},
    "_Smoothness": {"type": "Float", "default": 0.6}
  },
  "passes": [
    {"name": "Forward", "tags": {"LightMode": "Forward"}, "vertex": "PolygonSea.vert", "fragment": "PolygonSea.frag",
     "blend": "Off", "zTest": "LEqual", "zWrite": true, "cull": "Off"}
  ]
}
