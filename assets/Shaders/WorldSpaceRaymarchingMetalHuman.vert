// The metal human's proxies: the cover mesh (a box around the whole figure) and
// each body part's own mesh, pushed out by _ProxyMargin so that the melted surface,
// which bulges past the parts where they merge, stays inside them.
uniform float _ProxyMargin;  // world units

out vec3 v_WorldPos;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    vec3 centre = u_Model[3].xyz;
    vec3 d = world.xyz - centre;
    float len = length(d);
    if (len > 1e-6) world.xyz += d / len * _ProxyMargin;
    v_WorldPos = world.xyz;
    gl_Position = u_ViewProjection * world;
}
