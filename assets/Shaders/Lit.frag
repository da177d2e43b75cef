// Standard lit fragment stage: metallic/smoothness shading with one directional
// light and its shadow, ambient light and environment reflections.
#include "Include/Lighting.glsl"

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;

out vec4 o_Color;

void main() {
    vec4 albedo = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    Surface s;
    s.albedo = albedo.rgb;
    s.metallic = clamp(_Metallic, 0.0, 1.0);
    s.smoothness = clamp(_Smoothness, 0.0, 1.0);
    s.normal = n;
    s.position = v_WorldPos;
    vec3 color = ShadeSurface(s) + _EmissionColor.rgb;
    o_Color = vec4(color, albedo.a);
}
