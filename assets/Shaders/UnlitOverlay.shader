{
  "name": "Game/UnlitOverlay",
  "queue": "Overlay",
  "properties": {
    "_BaseColor": {"type": "Color", "default": [1, 1, 1, 0]},
    "_BaseMap": {"type": "Texture", "default": "white"}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "Unlit.vert", "fragment": "Unlit.frag",
     "blend": "Alpha", "zTest": "Always", "zWrite": false, "cull": "Off"}
  ]
}
