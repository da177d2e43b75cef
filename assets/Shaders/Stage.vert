// Stage pieces: the lit vertex stage plus the object-space position and the
// object's axes and scale, from which the fragment stage rounds the box's edges.
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec3 v_Local;  // object-space position times the object's scale (world units)
flat out vec3 v_Scale;
flat out mat3 v_Axes;  // the object's unit axes in world space

void main() {
    vec3 p = a_Position;
    vec3 n = a_Normal;
    vec4 world = u_Model * vec4(p, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = normalize(u_NormalMatrix * n);
    vec3 sx = u_Model[0].xyz, sy = u_Model[1].xyz, sz = u_Model[2].xyz;
    v_Scale = vec3(length(sx), length(sy), length(sz));
    v_Axes = mat3(sx / max(v_Scale.x, 1e-6), sy / max(v_Scale.y, 1e-6), sz / max(v_Scale.z, 1e-6));
    v_Local = p * v_Scale;
    gl_Position = u_ViewProjection * world;
}
