// The backdrop of a level: a vertical gradient fixed to the screen (top colour
// at the top of the view, bottom colour at its foot), with soft round shapes laid
// out in world space on the backdrop's plane, so that a far backdrop moves slower
// than the stage as the camera follows the liquid (parallax). Unlit: the sky
// neither takes the stage's light nor casts shadows.
in vec3 v_WorldPos;

uniform vec4 _TopColor;
uniform vec4 _BottomColor;
uniform vec4 _ShapeColor;
uniform float _ShapeScale;  // cell size of the shape grid, world units
uniform float _ShapeDrift;  // sideways drift of the shapes, cells per second

out vec4 o_Color;

float Backdrop_Hash(vec2 p) { return fract(sin(dot(p, vec2(41.3, 289.1))) * 45758.5453); }

void main() {
    float y = clamp(gl_FragCoord.y * u_ScreenParams.w, 0.0, 1.0);
    vec3 c = mix(_BottomColor.rgb, _TopColor.rgb, smoothstep(0.0, 1.0, y));
    // One soft disc per cell of a grid, of random size and place. A disc's centre
    // lies 0.2 to 0.8 into its cell and its radius is below 0.7, so it reaches at
    // most half a cell past its cell's border: on each axis only this cell and the
    // neighbour on the side of the nearer border can cover the point (2 x 2 cells).
    float scale = max(_ShapeScale, 0.1);
    vec2 p = v_WorldPos.xy / scale + vec2(u_Time.x * _ShapeDrift, 0.0);
    vec2 first = floor(p - 0.5);
    float cover = 0.0;
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i) {
            vec2 k = first + vec2(i, j);
            float h = Backdrop_Hash(k);
            vec2 centre = k + vec2(0.2 + 0.6 * fract(h * 13.7), 0.2 + 0.6 * fract(h * 7.3));
            float radius = 0.25 + 0.45 * fract(h * 3.1);
            float d = length(p - centre);
            float disc = 1.0 - smoothstep(radius * 0.55, radius, d);
            cover = max(cover, disc * (0.45 + 0.55 * fract(h * 5.9)));
        }
    c = mix(c, _ShapeColor.rgb, cover * _ShapeColor.a);
    o_Color = vec4(c, 1.0);
}
