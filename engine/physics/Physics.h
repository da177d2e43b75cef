#pragma once
// The 3D simulation's global settings, queries and step.
//
// There is one simulation for the process. Components enter it when they are
// enabled on an active object and leave it when disabled or destroyed. The
// application's physics subsystem calls Simulate(fixed step) once per fixed step;
// tests and tools may call it themselves (no application needed).
//
// One Simulate(dt): bring bodies in line with transforms that were changed from
// outside (teleports), apply kinematic moves, joint springs and pending forces; one
// solver step of exactly dt; write the bodies' poses to their transforms; then the
// reports: first the exits of colliders that left the simulation since the last
// step, then trigger reports, solid contact reports and joint breaks. Within a kind
// reports come in a fixed order (exits, then enters, then stays; each by the order
// in which the colliders entered the simulation), so the same input gives the same
// run.
//
// Who is told: trigger reports go to the components on the two colliders' objects
// (both sides, trigger against trigger included). Solid contact reports go to the
// components on each collider's object and, when the collider is part of a body on
// another object (a compound), also to the components on the body's object. Only
// enabled behaviours on active objects receive reports. A trigger pair is reported
// when at least one side belongs to a body (dynamic or kinematic); a solid pair when
// at least one side is a dynamic body. Stay is reported for every step after the
// enter step while the overlap lasts; solid contacts report no stay.
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace Engine {

// Where the time of the steps goes, for benchmarks and profilers: installed with
// Physics::SetStepProfile, added to by every Simulate until removed. Times are
// steady-clock seconds. `allocationCount`, when set, is read at the same points so
// that a counting allocator can tell the step's allocations from the rest.
struct PhysicsStepProfile {
    double simulate = 0;  // whole Simulate calls (all of the below included)
    double bullet = 0;    // inside the solver library's own step
    double delivery = 0;  // delivering the reports: the receivers' handlers and the calls to them
    long long steps = 0;
    long long (*allocationCount)() = nullptr;
    long long allocationsInStep = 0;      // during Simulate, delivery excluded
    long long allocationsInDelivery = 0;  // during the delivery (mostly the handlers')
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int IgnoreRaycastLayer = 1 << kIgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    // Every layer but "ignore ray cast" (layer 2).
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

    // m/s^2, (0, -9.81, 0) by default.
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // Whether queries with QueryTriggerInteraction::UseGlobal see triggers (true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool v);
    // Relative speed (m/s) below which contacts do not bounce (2 by default).
    static float bounceThreshold();
    static void SetBounceThreshold(float v);
    // Solver iterations per step (10 by default).
    static int defaultSolverIterations();
    static void SetDefaultSolverIterations(int n);
    // When false the physics subsystem stops stepping; Simulate still works.
    static bool autoSimulation();
    static void SetAutoSimulation(bool v);
    // Gravity, layer matrix and the settings above back to their defaults.
    static void ResetSettings();

    // Layers 0..31. Colliders on two ignored layers neither collide nor report.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Bit n set when `layer` collides with layer n.
    static int GetLayerCollisionMask(int layer);

    // The closest hit along the ray within maxDistance. The direction need not be unit.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders whose shape overlaps the sphere.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // One step of dt seconds and its reports (see above).
    static void Simulate(float dt);
    // Brings the simulation in line with transforms changed since the last step
    // (queries do this themselves).
    static void SyncTransforms();
    // Drops reports not yet delivered (the scene is going away).
    static void DiscardPendingReports();
    // Installs (or, with nullptr, removes) the profile the steps add their timings to.
    static void SetStepProfile(PhysicsStepProfile* profile);
    // Number of bodies and colliders in the simulation (for tests and tools).
    static int bodyCount();
    static int colliderCount();
    static int jointCount();
};

}  // namespace Engine
