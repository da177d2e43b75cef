// Glowing particles: the texture times the colour, weighted by its alpha, added
// onto what lies behind (additive blending ignores alpha by itself).
in vec2 v_UV;
in vec4 v_Color;

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;

out vec4 o_Color;

void main() {
    vec4 c = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
    o_Color = vec4(c.rgb * c.a, c.a);
}
