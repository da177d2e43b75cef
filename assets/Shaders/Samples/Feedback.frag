// One step of a ping-pong feedback image: the previous image (_MainTex), turned
// a little about the centre and drawn in towards it, fades by _Decay; a soft
// round brush at _Brush.xy (radius _Brush.z, in UV units) adds its colour.
in vec2 v_UV;
in vec4 v_Color;

uniform sampler2D _MainTex;
uniform vec4 _Brush;
uniform vec4 _BrushColor;
uniform float _Decay;
uniform float _Swirl;
uniform float _Zoom;

out vec4 o_Color;

void main() {
    vec2 d = v_UV - 0.5;
    float s = sin(_Swirl), c = cos(_Swirl);
    vec2 src = vec2(c * d.x - s * d.y, s * d.x + c * d.y) * _Zoom + 0.5;
    vec3 previous = texture(_MainTex, src).rgb * _Decay;
    float brush = 1.0 - smoothstep(_Brush.z * 0.4, _Brush.z, length(v_UV - _Brush.xy));
    o_Color = vec4(max(previous, _BrushColor.rgb * brush), 1.0);
}
