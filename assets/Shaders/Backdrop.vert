// The backdrop behind a level: world position for the soft shapes.
out vec3 v_WorldPos;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    gl_Position = u_ViewProjection * world;
}
