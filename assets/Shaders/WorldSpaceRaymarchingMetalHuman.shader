{
  "name": "Raymarching/WorldSpaceRaymarchingMetalHuman",
  "queue": "Geometry",
  "properties": {
    "_RayNum": {
      "type": "Float",
      "default": 32
    },
    "_MergeDistance": {
      "type": "Float",
      "default": 0.07
    },
    "_MaxMarchDistance": {
      "type": "Float",
      "default": 2.5
    },
    "_ProxyMargin": {
      "type": "Float",
      "default": 0.06
    },
    "_BaseColor": {
      "type": "Color",
      "default": [
        0.8,
        0.82,
        0.86,
        1
      ]
    },
    "_Metallic": {
      "type": "Float",
      "default": 1
    },
    "_Smoothness": {
      "type": "Float",
      "default": 0.9
    },
    "_StudioLightIntensity": {
      "type": "Float",
      "default": 1
    },
    "_OcclusionStrength": {
      "type": "Float",
      "default": 0.6
    },
    "_HipsShape": {
      "type": "Vector",
      "default": [
        1.15,
        0.8,
        0.8,
        1
      ]
    },
    "_BodyShape": {
      "type": "Vector",
      "default": [
        1.0,
        1.2,
        0.72,
        1
      ]
    },
    "_HeadShape": {
      "type": "Vector",
      "default": [
        0.85,
        1.0,
        0.92,
        1
      ]
    },
    "_PartShapeTypes": {
      "type": "FloatArray",
      "size": 11
    },
    "_HipsPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_HipsRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_HipsScale": {
      "type": "Float",
      "default": 0
    },
    "_BodyPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_BodyRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_BodyScale": {
      "type": "Float",
      "default": 0
    },
    "_HeadPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_HeadRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_HeadScale": {
      "type": "Float",
      "default": 0
    },
    "_LeftUpperArmPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_LeftUpperArmRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftUpperArmScale": {
      "type": "Float",
      "default": 0
    },
    "_LeftUpperArmCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftUpperArmCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftLowerArmPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_LeftLowerArmRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftLowerArmScale": {
      "type": "Float",
      "default": 0
    },
    "_LeftLowerArmCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftLowerArmCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightUpperArmPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_RightUpperArmRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightUpperArmScale": {
      "type": "Float",
      "default": 0
    },
    "_RightUpperArmCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightUpperArmCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightLowerArmPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_RightLowerArmRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightLowerArmScale": {
      "type": "Float",
      "default": 0
    },
    "_RightLowerArmCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightLowerArmCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftUpperLegPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_LeftUpperLegRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftUpperLegScale": {
      "type": "Float",
      "default": 0
    },
    "_LeftUpperLegCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftUpperLegCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftLowerLegPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_LeftLowerLegRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftLowerLegScale": {
      "type": "Float",
      "default": 0
    },
    "_LeftLowerLegCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_LeftLowerLegCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightUpperLegPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_RightUpperLegRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightUpperLegScale": {
      "type": "Float",
      "default": 0
    },
    "_RightUpperLegCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightUpperLegCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightLowerLegPosition": {
      "type": "Vector",
      "default": [
        10000,
        10000,
        10000,
        1
      ]
    },
    "_RightLowerLegRotation": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightLowerLegScale": {
      "type": "Float",
      "default": 0
    },
    "_RightLowerLegCapsuleUpperOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    },
    "_RightLowerLegCapsuleLowerOffset": {
      "type": "Vector",
      "default": [
        0,
        0,
        0,
        1
      ]
    }
  },
  "passes": [
    {
      "name": "WorldSpaceRaymarching",
      "tags": {
        "LightMode": "WorldSpaceRaymarching"
      },
      "vertex": "WorldSpaceRaymarchingMetalHuman.vert",
      "fragment": "WorldSpaceRaymarchingMetalHuman.frag",
      "blend": "Off",
      "zTest": "LEqual",
      "zWrite": true,
      "cull": "Back"
    }
  ]
}