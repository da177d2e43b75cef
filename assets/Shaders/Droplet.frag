// A droplet or a mote: a round, softly edged dot on a particle's quad, with a
// bright spot towards its upper left like a tiny bead of metal.
in vec2 v_UV;
in vec4 v_Color;

uniform vec4 _BaseColor;

out vec4 o_Color;

void main() {
    vec2 d = v_UV - vec2(0.5);
    float r = length(d);
    float a = 1.0 - smoothstep(0.32, 0.5, r);
    if (a <= 0.0) discard;
    float spot = 1.0 - smoothstep(0.0, 0.22, length(d - vec2(-0.14, 0.14)));
    vec3 c = (_BaseColor.rgb * v_Color.rgb) * (0.75 + 0.25 * (1.0 - r * 2.0)) + vec3(spot * 0.6);
    o_Color = vec4(c, a * _BaseColor.a * v_Color.a);
}
