#pragma once
// Value types shared by the 3D physics components and queries: force modes,
// collision detection modes, the constraint bit set, contact and ray-cast records.
// Records handed to reports and queries are transient: they hold raw pointers that
// are valid for the length of the call only.
#include <limits>
#include <vector>

#include "engine/core/Vector.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

// How AddForce and AddTorque interpret their vector.
enum class ForceMode {
    Force = 0,           // newtons, spread over the next step (uses the mass)
    Acceleration = 1,    // m/s^2 over the next step (ignores the mass)
    Impulse = 2,         // N*s, changes the velocity at once (uses the mass)
    VelocityChange = 3,  // m/s, changes the velocity at once (ignores the mass)
};

// Continuous modes sweep the body's inscribed sphere along its motion each step,
// so that a fast body stops at a thin obstacle instead of passing through it.
enum class CollisionDetectionMode {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3,
};

// Axes a body may not move along or turn about (world axes). The values are bits
// and combine: FreezeRotationX | FreezeRotationZ is 80.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) | int(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) & int(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) { return RigidbodyConstraints(~int(a) & 126); }
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) { return (int(set) & int(flag)) != 0; }

// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// A ray: origin and unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;
    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// One point of a solid contact, seen from the collider that receives the report.
struct ContactPoint {
    Vector3 point;          // world position of the contact
    Vector3 normal;         // unit normal pointing from the other collider towards this one
    float separation = 0;   // signed distance (negative when penetrating)
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A solid contact report (OnCollisionEnter/Exit), seen from one side.
struct Collision {
    Collider* collider = nullptr;    // the other collider (nullptr once destroyed)
    Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;
    Collider* thisCollider = nullptr;  // the collider receiving the report
    // Velocity of this collider's body relative to the other's at the contact, taken
    // before the step that produced the contact (the approach velocity on enter).
    Vector3 relativeVelocity;
    // Total impulse the contact applied to this collider's body in the step (N*s).
    Vector3 impulse;
    std::vector<ContactPoint> contacts;  // empty on exit
    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
};

// A ray-cast result.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    int triangleIndex = -1;  // for triangle-mesh colliders, else -1
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

}  // namespace Engine
