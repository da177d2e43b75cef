// Unlit vertex stage: position, UV and vertex colour.
out vec2 v_UV;
out vec4 v_Color;

// Moves the depth (not the position on screen) this many world units towards the
// camera: a face drawn on the liquid stays in front of the liquid's bulge.
uniform float _DepthPull;

void main() {
    vec3 p = a_Position;
    vec3 n = a_Normal;
    Engine_Skin(p, n);
    v_UV = a_UV;
    v_Color = a_Color;
    vec4 world = u_Model * vec4(p, 1.0);
    gl_Position = u_ViewProjection * world;
    if (_DepthPull > 0.0) {
        vec4 pulled = u_ViewProjection * vec4(world.xyz + normalize(u_CameraPosition - world.xyz) * _DepthPull, 1.0);
        gl_Position.z = pulled.z / pulled.w * gl_Position.w;
    }
}
