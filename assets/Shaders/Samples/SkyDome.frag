// Sky dome: a gradient from the horizon to the top, with soft drifting clouds
// from a few octaves of value noise projected onto a plane above the viewer.
in vec3 v_Direction;

uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _CloudColor;
uniform float _CloudCover;
uniform float _CloudSpeed;

out vec4 o_Color;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec3 d = normalize(v_Direction);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 sky = mix(_HorizonColor.rgb, _TopColor.rgb, pow(up, 0.6));
    if (d.y > 0.02) {
        vec2 p = d.xz / d.y * 1.5 + vec2(u_Time.x * _CloudSpeed, 0.0);
        float n = 0.0, a = 0.5;
        for (int i = 0; i < 4; ++i) {
            n += a * Noise(p);
            p *= 2.1;
            a *= 0.5;
        }
        float cloud = smoothstep(1.0 - _CloudCover, 1.05 - _CloudCover * 0.5, n) * smoothstep(0.02, 0.25, d.y);
        sky = mix(sky, _CloudColor.rgb, cloud * 0.85);
    }
    o_Color = vec4(sky, 1.0);
}
