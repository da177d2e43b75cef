{
  "name": "Raymarching/WorldSpaceRaymarchingStats",
  "queue": "Geometry",
  "properties": {
    "_MetaballCount": {
      "type": "Int",
      "default": 0
    },
    "_MetaballCenterPositions": {
      "type": "VectorArray",
      "size": 16
    },
    "_MetaballSize": {
      "type": "Float",
      "default": 1
    },
    "_MetaballSizes": {
      "type": "FloatArray",
      "size": 16
    },
    "_MetaballVelocities": {
      "type": "VectorArray",
      "size": 16
    },
    "_MetaballBodies": {
      "type": "VectorArray",
      "size": 48
    },
    "_MetaballBodyCount": {
      "type": "Int",
      "default": 0
    },
    "_MetaballCenterPosition": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_MetaballShadowSize": {
      "type": "Float",
      "default": 0
    },
    "_RayNum": {
      "type": "Int",
      "default": 32
    },
    "_MergeDistance": {
      "type": "Float",
      "default": 0.35
    },
    "_StretchPerSpeed": {
      "type": "Float",
      "default": 0.04
    },
    "_MaxStretch": {
      "type": "Float",
      "default": 1.35
    },
    "_ShadowSizeRatio": {
      "type": "Float",
      "default": 0.4
    },
    "_ProxyMargin": {
      "type": "Float",
      "default": 1.075
    },
    "_BaseColor": {
      "type": "Color",
      "default": [
        0.8,
        0.82,
        0.85,
        1
      ]
    },
    "_Metallic": {
      "type": "Float",
      "default": 1
    },
    "_Smoothness": {
      "type": "Float",
      "default": 0.92
    },
    "_EmissionColor": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        0
      ]
    },
    "_OcclusionStrength": {
      "type": "Float",
      "default": 0.6
    },
    "_ShadowStrength": {
      "type": "Float",
      "default": 0.55
    },
    "_StudioLightIntensity": {
      "type": "Float",
      "default": 1
    }
  },
  "passes": [
    {
      "name": "WorldSpaceRaymarching",
      "tags": {
        "LightMode": "WorldSpaceRaymarching"
      },
      "vertex": "WorldSpaceRaymarching.vert",
      "fragment": "WorldSpaceRaymarching.frag",
      "blend": "Additive",
      "zTest": "LEqual",
      "zWrite": false,
      "cull": "Back",
      "defines": [
        "RAYMARCH_STATS"
      ]
    }
  ]
}
