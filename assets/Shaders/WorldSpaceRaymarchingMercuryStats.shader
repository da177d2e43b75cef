{
  "name": "Raymarching/WorldSpaceRaymarchingMercuryStats",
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
    },
    "_MetaballMaterialIndices": {
      "type": "FloatArray",
      "size": 16
    },
    "_MercuryIsMainFlags": {
      "type": "FloatArray",
      "size": 16
    },
    "_MercuryIsMainRates": {
      "type": "FloatArray",
      "size": 16
    },
    "_MaterialIndex": {
      "type": "Float",
      "default": 0
    },
    "_MercuryCoreColor": {
      "type": "Color",
      "default": [
        0.86,
        0.88,
        0.9,
        1
      ]
    },
    "_MercuryCoreMetallic": {
      "type": "Float",
      "default": 1
    },
    "_MercuryCoreSmoothness": {
      "type": "Float",
      "default": 0.95
    },
    "_MercuryCoreEmissionColor": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        0
      ]
    },
    "_MercuryBaseColor": {
      "type": "Color",
      "default": [
        0.7,
        0.72,
        0.75,
        1
      ]
    },
    "_MercuryBaseMetallic": {
      "type": "Float",
      "default": 1
    },
    "_MercuryBaseSmoothness": {
      "type": "Float",
      "default": 0.88
    },
    "_MercuryBaseEmissionColor": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        0
      ]
    },
    "_CoreMaterialIndex": {
      "type": "Float",
      "default": 0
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
        "MERCURY_SURFACES",
        "RAYMARCH_STATS"
      ]
    }
  ]
}
