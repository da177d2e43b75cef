// Unlit vertex stage: position, UV and vertex colour.
out vec2 v_UV;
out vec4 v_Color;

void main() {
    vec3 p = a_Position;
    vec3 n = a_Normal;
    Engine_Skin(p, n);
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProjection * (u_Model * vec4(p, 1.0));
}
