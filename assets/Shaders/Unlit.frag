// Unlit fragment stage: base colour × base map × vertex colour, no lighting.
in vec2 v_UV;
in vec4 v_Color;

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;

out vec4 o_Color;

void main() {
    o_Color = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
}
