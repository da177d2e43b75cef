// Position baker: the world position as colour (a half-float target keeps it
// unclamped, negative values included); alpha 1 marks covered texels.
in vec3 v_WorldPosition;

out vec4 o_Color;

void main() {
    o_Color = vec4(v_WorldPosition, 1.0);
}
