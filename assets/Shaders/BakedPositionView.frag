// Shows a baked position map: each texel's world position, scaled and offset
// into 0..1, as colour (x red, y green, z blue).
in vec2 v_UV;
in vec4 v_Color;

uniform sampler2D _BaseMap;
uniform vec4 _PositionScale;
uniform vec4 _PositionOffset;

out vec4 o_Color;

void main() {
    vec3 p = texture(_BaseMap, v_UV).xyz;
    o_Color = vec4(clamp(p * _PositionScale.xyz + _PositionOffset.xyz, 0.0, 1.0), 1.0);
}
