// Low-polygon sea: the surface is lifted by a few travelling waves in world
// space, so a sea that moves along with its target keeps its waves in place.
out vec3 v_WorldPos;

uniform float _WaveHeight;
uniform float _WaveLength;
uniform float _WaveSpeed;

float SeaHeight(vec2 p, float t) {
    float k = 6.2831853 / max(_WaveLength, 0.001);
    float h = sin(p.x * k * 0.8 + t * 1.1 * _WaveSpeed);
    h += 0.7 * cos(p.y * k * 0.6 - t * 0.8 * _WaveSpeed);
    h += 0.35 * sin((p.x + p.y) * k * 1.7 + t * 1.9 * _WaveSpeed);
    return h * _WaveHeight * 0.5;
}

void main() {
    vec3 p = a_Position;
    vec3 n = a_Normal;
    Engine_Skin(p, n);
    vec4 world = u_Model * vec4(p, 1.0);
    world.y += SeaHeight(world.xz, u_Time.x);
    v_WorldPos = world.xyz;
    gl_Position = u_ViewProjection * world;
}
