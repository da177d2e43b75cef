{
  "name": "Game/StageTransparent",
  "queue": "Transparent",
  "properties": {
    "_BaseColor": {"type": "Color", "default": [1, 1, 1, 0.5]},
    "_EdgeColor": {"type": "Color", "default": [1, 1, 1, 1]},
    "_Metallic": {"type": "Float", "default": 0},
    "_Smoothness": {"type": "Float", "default": 0.5},
    "_EmissionColor": {"type": "Color", "default": [0, 0, 0, 1]},
    "_Bevel": {"type": "Float", "default": 0.0},
    "_Pattern": {"type": "Float", "default": 3},
    "_PatternScale": {"type": "Float", "default": 1},
    "_Pulse": {"type": "Float", "default": 0}
  },
  "passes": [
    {"name": "Forward", "tags": {"LightMode": "Forward"}, "vertex": "Stage.vert", "fragment": "Stage.frag",
     "blend": "Alpha", "zTest": "LEqual", "zWrite": false, "cull": "Back", "defines": ["STAGE_FIELD"]}
  ]
}
