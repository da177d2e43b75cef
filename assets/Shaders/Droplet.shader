{
  "name": "Game/Droplet",
  "queue": "Transparent",
  "properties": {
    "_BaseColor": {"type": "Color", "default": [1, 1, 1, 1]}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "Unlit.vert", "fragment": "Droplet.frag",
     "blend": "Alpha", "zTest": "LEqual", "zWrite": false, "cull": "Off"}
  ]
}
