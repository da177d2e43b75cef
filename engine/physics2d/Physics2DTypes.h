#pragma once
// Value types of the 2D simulation (the x-y plane; angles in degrees, positive
// counter-clockwise). Report and query records are transient: their pointers are
// valid for the length of the call only.
#include <vector>

#include "engine/core/Vector.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class Transform;
class GameObject;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };
// Bits: FreezePositionX 1, FreezePositionY 2, FreezeRotation 4.
enum class RigidbodyConstraints2D : int {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return RigidbodyConstraints2D(int(a) | int(b));
}

struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;  // unit, pointing from the other collider towards this one
    float separation = 0;
    float normalImpulse = 0;
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // this collider
};

// A solid contact report (OnCollisionEnter2D/Exit2D), seen from one side.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider (nullptr once destroyed)
    Collider2D* thisCollider = nullptr;   // the collider receiving the report
    Rigidbody2D* rigidbody = nullptr;     // the other collider's body
    GameObject* gameObject = nullptr;     // the other collider's object
    Transform* transform = nullptr;
    // Velocity of this body relative to the other's, taken before the step.
    Vector2 relativeVelocity;
    std::vector<ContactPoint2D> contacts;  // empty on exit
    int contactCount() const { return int(contacts.size()); }
    const ContactPoint2D& GetContact(int i) const { return contacts[size_t(i)]; }
};

struct RaycastHit2D {
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    float fraction = 0;
    Collider2D* collider = nullptr;
    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

}  // namespace Engine
