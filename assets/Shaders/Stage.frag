// Stage pieces of the game: the standard lit shading on boxes whose edges are
// rounded by _Bevel world units (the normal of a rounded box, so the edges catch
// the light and the reflections whatever the box's scale), tinted towards
// _EdgeColor on the rounding, with an optional surface pattern:
//   0 none, 1 wooden crate (boards and a frame), 2 stone (soft blotches),
//   3 field (a translucent zone: bright rim, soft moving bands; _Pulse 0..1
//     raises its glow).
#include "Include/Lighting.glsl"

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec3 v_Local;
flat in vec3 v_Scale;
flat in mat3 v_Axes;

uniform vec4 _BaseColor;
uniform vec4 _EdgeColor;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
uniform float _Bevel;
uniform float _Pattern;
uniform float _PatternScale;
uniform float _Pulse;

out vec4 o_Color;

float Stage_Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Stage_Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Stage_Hash(i), Stage_Hash(i + vec2(1, 0)), u.x),
               mix(Stage_Hash(i + vec2(0, 1)), Stage_Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec3 halfSize = 0.5 * v_Scale;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 faceAxis = abs(transpose(v_Axes) * n);  // which of the box's axes this face looks along
    float edge = 0.0;
    float bevel = min(_Bevel, 0.45 * min(halfSize.x, min(halfSize.y, halfSize.z)));
    if (bevel > 1e-4) {
        // Gradient of the rounded box's distance: on the flat part of a face it is
        // the face's normal; on the rounding it turns towards the neighbouring face.
        vec3 q = abs(v_Local) - (halfSize - vec3(bevel));
        vec3 m = max(q, 0.0);
        if (dot(m, m) > 1e-10) {
            vec3 local = sign(v_Local) * m;
            n = normalize(v_Axes * local);
            if (!gl_FrontFacing) n = -n;
            edge = smoothstep(0.2, 1.0, length(m) / bevel) * step(1e-4, min(m.x + m.y, min(m.y + m.z, m.x + m.z)));
        }
    }
    vec3 albedo = _BaseColor.rgb;
    float alpha = _BaseColor.a;
    vec3 emission = _EmissionColor.rgb;
    float smoothness = _Smoothness;
    vec3 a = abs(v_Local);
    if (_Pattern > 0.5 && _Pattern < 1.5) {
        // Crate: boards across the face and a frame around it, darker seams.
        vec3 fromEdge = halfSize - a;
        float frame = 0.16 * _PatternScale;
        float nearest = 1e9;  // distance to the face's border, ignoring the axis it faces
        vec3 ln = faceAxis;
        if (ln.x < 0.5) nearest = min(nearest, fromEdge.x);
        if (ln.y < 0.5) nearest = min(nearest, fromEdge.y);
        if (ln.z < 0.5) nearest = min(nearest, fromEdge.z);
        float inFrame = 1.0 - smoothstep(frame - 0.015, frame, nearest);
        float along = ln.y < 0.5 ? v_Local.y : v_Local.x;
        float board = fract(along / (0.32 * _PatternScale) + 0.5);
        float seam = smoothstep(0.0, 0.06, board) * smoothstep(1.0, 0.94, board);
        float seamFrame = smoothstep(0.0, 0.02, abs(nearest - frame));
        float grain = 0.9 + 0.1 * Stage_Noise(vec2(along * 3.0, (v_Local.x + v_Local.z) * 14.0));
        albedo *= grain * mix(mix(0.55, 1.0, seam), 1.12, inFrame) * mix(0.5, 1.0, seamFrame);
    } else if (_Pattern > 1.5 && _Pattern < 2.5) {
        // Stone: soft blotches and a few darker pits.
        vec2 uv = (v_Local.xy + v_Local.zz * 0.7) * 2.2 * _PatternScale;
        float blotch = Stage_Noise(uv) * 0.6 + Stage_Noise(uv * 2.7) * 0.4;
        albedo *= 0.72 + 0.45 * blotch;
        smoothness *= 0.6 + 0.4 * blotch;
    }
#ifdef STAGE_FIELD
    // A translucent field: denser and brighter towards its rim, with soft bands
    // drifting upwards; _Pulse lifts the glow (a beat when something touches it).
    vec3 rimDist = (halfSize - a) / max(min(halfSize.x, halfSize.y), 1e-3);
    float rim = 1.0 - smoothstep(0.0, 0.18, min(rimDist.x, rimDist.y));
    float bands = 0.5 + 0.5 * sin((v_WorldPos.y - u_Time.x * 0.6) * 5.0 * _PatternScale + v_WorldPos.x * 1.3);
    float glow = 0.55 + 0.25 * bands + 0.6 * rim + 0.8 * _Pulse;
    alpha = clamp(alpha * (0.6 + 0.5 * bands + 1.2 * rim + 0.5 * _Pulse), 0.0, 0.92);
    emission *= glow;
    albedo = mix(albedo, _EdgeColor.rgb, rim * 0.6);
#endif
    albedo = mix(albedo, _EdgeColor.rgb * albedo * 1.6, edge * _EdgeColor.a * 0.5);
    Surface s;
    s.albedo = albedo;
    s.metallic = clamp(_Metallic, 0.0, 1.0);
    s.smoothness = clamp(smoothness, 0.0, 1.0);
    s.normal = n;
    s.position = v_WorldPos;
    vec3 color = ShadeSurface(s) + emission;
    o_Color = vec4(color, alpha);
}
