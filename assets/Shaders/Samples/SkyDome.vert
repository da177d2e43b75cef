// Sky dome: a large sphere seen from inside; the fragment stage colours it by
// the direction from the dome's centre.
out vec3 v_Direction;

void main() {
    vec3 p = a_Position;
    vec3 n = a_Normal;
    Engine_Skin(p, n);
    v_Direction = mat3(u_Model) * p;
    gl_Position = u_ViewProjection * (u_Model * vec4(p, 1.0));
}
