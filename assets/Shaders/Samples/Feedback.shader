{
  "name": "Samples/Feedback",
  "queue": "Geometry",
  "properties": {
    "_MainTex": {"type": "Texture", "default": "black"},
    "_Brush": {"type": "Vector", "default": [0.5, 0.5, 0.05, 0]},
    "_BrushColor": {"type": "Color", "default": [1, 0.6, 0.2, 1]},
    "_Decay": {"type": "Float", "default": 0.997},
    "_Swirl": {"type": "Float", "default": 0.035},
    "_Zoom": {"type": "Float", "default": 0.996}
  },
  "passes": [
    {"name": "Feedback", "tags": {"LightMode": "Unlit"}, "vertex": "../Unlit.vert", "fragment": "Feedback.frag",
     "blend": "Off", "zTest": "Always", "zWrite": false, "cull": "Off"}
  ]
}
