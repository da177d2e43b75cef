// Type names and serialized fields of the 2D physics components.
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Engine {

ENGINE_REGISTER_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static);
ENGINE_REGISTER_ENUM(ForceMode2D, Force, Impulse);
ENGINE_REGISTER_ENUM(CollisionDetectionMode2D, Discrete, Continuous);
// The values are given outright because this enum is a set of bits: FreezePosition is 1 | 2 = 3
// and FreezeAll is 1 | 2 | 4 = 7. Other mixes, such as 1 | 4 = 5, have no name in this list. The
// numbers must agree with the enum in Physics2DTypes.h.
ENGINE_REGISTER_ENUM_VALUES(RigidbodyConstraints2D, {"None", 0}, {"FreezePositionX", 1}, {"FreezePositionY", 2},
                            {"FreezePosition", 3}, {"FreezeRotation", 4}, {"FreezeAll", 7});

ENGINE_REGISTER_COMPONENT(Rigidbody2D);
void Rigidbody2D::Reflect(Reflection::TypeBuilder<Rigidbody2D>& b) {
    // Each property pairs a getter with a setter, so a value set by name takes the same path as a
    // call from code. Position and velocity are not listed, being state of the running simulation.
    b.Property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::SetBodyType)
        .Property("mass", &Rigidbody2D::mass, &Rigidbody2D::SetMass)
        .Property("drag", &Rigidbody2D::drag, &Rigidbody2D::SetDrag)
        .Property("angularDrag", &Rigidbody2D::angularDrag, &Rigidbody2D::SetAngularDrag)
        .Property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::SetGravityScale)
        .Property("constraints", &Rigidbody2D::constraints, &Rigidbody2D::SetConstraints)
        .Property("collisionDetectionMode", &Rigidbody2D::collisionDetectionMode,
                  &Rigidbody2D::SetCollisionDetectionMode);
}

// Holds what the three collider shapes share. Each of them pulls it in through Base<Collider2D>(),
// so a property added here reaches them all.
void Collider2D::Reflect(Reflection::TypeBuilder<Collider2D>& b) {
    b.Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger)
        .Property("offset", &Collider2D::offset, &Collider2D::SetOffset)
        .Property("friction", &Collider2D::friction, &Collider2D::SetFriction)
        .Property("bounciness", &Collider2D::bounciness, &Collider2D::SetBounciness);
}

ENGINE_REGISTER_COMPONENT(BoxCollider2D);
void BoxCollider2D::Reflect(Reflection::TypeBuilder<BoxCollider2D>& b) {
    b.Base<Collider2D>().Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
}

ENGINE_REGISTER_COMPONENT(CircleCollider2D);
void CircleCollider2D::Reflect(Reflection::TypeBuilder<CircleCollider2D>& b) {
    b.Base<Collider2D>().Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius);
}

ENGINE_REGISTER_COMPONENT(PolygonCollider2D);
void PolygonCollider2D::Reflect(Reflection::TypeBuilder<PolygonCollider2D>& b) {
    // The getter returns a reference to the stored points, while SetPoints takes its own copy of
    // the list.
    b.Base<Collider2D>().Property("points", &PolygonCollider2D::points, &PolygonCollider2D::SetPoints);
}

}  // namespace Engine
