// Position baker: each vertex lands at its texture coordinate (UV 0..1 covers the
// whole target) and carries its world position to the fragment stage, so the
// triangles fill the target in the mesh's UV layout. The view and projection
// are ignored: the baker draws with identity matrices anyway.
out vec3 v_WorldPosition;

void main() {
    vec3 p = a_Position;
    vec3 n = a_Normal;
    Engine_Skin(p, n);
    v_WorldPosition = (u_Model * vec4(p, 1.0)).xyz;
    gl_Position = vec4(a_UV * 2.0 - 1.0, 0.0, 1.0);
}
