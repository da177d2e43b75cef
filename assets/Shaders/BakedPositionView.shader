{
  "name": "Utilities/BakedPositionView",
  "queue": "Geometry",
  "properties": {
    "_BaseMap": {"type": "Texture", "default": "black"},
    "_PositionScale": {"type": "Vector", "default": [0.5, 0.5, 0.5, 1]},
    "_PositionOffset": {"type": "Vector", "default": [0.5, 0.5, 0.5, 0]}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "Unlit.vert", "fragment": "BakedPositionView.frag",
     "blend": "Off", "zTest": "LEqual", "zWrite": true, "cull": "Back"}
  ]
}
