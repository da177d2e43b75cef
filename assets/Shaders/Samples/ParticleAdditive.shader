{
  "name": "Samples/ParticleAdditive",
  "queue": "Transparent",
  "properties": {
    "_BaseColor": {"type": "Color", "default": [1, 1, 1, 1]},
    "_BaseMap": {"type": "Texture", "default": "white"}
  },
  "passes": [
    {"name": "Unlit", "tags": {"LightMode": "Unlit"}, "vertex": "../Unlit.vert", "fragment": "ParticleAdditive.frag",
     "blend": "Additive", "zTest": "LEqual", "zWrite": false, "cull": "Off"}
  ]
}
