// Low-polygon sea: one flat normal per facet (from the screen-space derivatives
// of the world position), the base colour cross-faded from _BeforeBaseColor
// (rate 0) to _BaseColor (rate 1), lighter towards the crests.
#include "Include/Lighting.glsl"

in vec3 v_WorldPos;

uniform vec4 _BaseColor;
uniform vec4 _BeforeBaseColor;
uniform float _TransitionRate;
uniform vec4 _CrestColor;
uniform float _WaveHeight;
uniform float _Smoothness;

out vec4 o_Color;

void main() {
    vec3 n = normalize(cross(dFdx(v_WorldPos), dFdy(v_WorldPos)));
    if (n.y < 0.0) n = -n;
    vec4 base = mix(_BeforeBaseColor, _BaseColor, clamp(_TransitionRate, 0.0, 1.0));
    // Crests: how far this facet stands above the still surface of the object.
    float still = (u_Model * vec4(0.0, 0.0, 0.0, 1.0)).y;
    float crest = smoothstep(0.1, 1.0, (v_WorldPos.y - still) / max(_WaveHeight, 0.001));
    Surface s;
    s.albedo = mix(base.rgb, _CrestColor.rgb, crest * 0.35);
    s.metallic = 0.0;
    s.smoothness = clamp(_Smoothness, 0.0, 1.0);
    s.normal = n;
    s.position = v_WorldPos;
    o_Color = vec4(ShadeSurface(s), 1.0);
}
