/*
 * Forwards the static physics calls to the one world that World::Get() returns, so settings,
 * queries and stepping all act on the same state and nothing is kept here. Most calls pass
 * straight through. The bounce threshold and solver iteration setters also clamp their value and
 * copy it into the Bullet solver when a dynamics world exists. The ray overloads all end in a
 * single World::Raycast, which takes either a list or a single hit to fill.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/physics/detail/World.h"

namespace Engine {

using PhysicsDetail::World;

Vector3 Physics::gravity() { return World::Get().gravity(); }
void Physics::SetGravity(Vector3 g) { World::Get().SetGravity(g); }
bool Physics::queriesHitTriggers() { return World::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool v) { World::Get().queriesHitTriggers = v; }
float Physics::bounceThreshold() { return World::Get().bounceThreshold; }
void Physics::SetBounceThreshold(float v) {
    World& w = World::Get();
    // Negative thresholds are stored as 0, so -2 becomes 0 while 0.5 stays 0.5.
    w.bounceThreshold = v < 0 ? 0 : v;
    // Bullet reads its own copy in the solver info, so an existing dynamics world would keep the
    // old threshold without this. With no dynamics world, only the stored setting changes.
    if (w.dynamics()) w.dynamics()->getSolverInfo().m_restitutionVelocityThreshold = w.bounceThreshold;
}
int Physics::defaultSolverIterations() { return World::Get().solverIterations; }
void Physics::SetDefaultSolverIterations(int n) {
    World& w = World::Get();
    // At least one iteration is kept: 0 or -3 becomes 1.
    w.solverIterations = n < 1 ? 1 : n;
    if (w.dynamics()) w.dynamics()->getSolverInfo().m_numIterations = w.solverIterations;
}
bool Physics::autoSimulation() { return World::Get().autoSimulation; }
void Physics::SetAutoSimulation(bool v) { World::Get().autoSimulation = v; }
void Physics::ResetSettings() { World::Get().ResetSettings(); }
// Only the pointer is handed over, so the caller must keep the profile alive while it is set.
void Physics::SetStepProfile(PhysicsStepProfile* profile) { World::Get().profile = profile; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { World::Get().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return World::Get().GetIgnoreLayerCollision(a, b); }
int Physics::GetLayerCollisionMask(int layer) {
    // A mask has one bit per layer, 0 to 31; a layer outside that range gets an empty mask.
    if (layer < 0 || layer > 31) return 0;
    return World::Get().LayerMask(layer);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return World::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &hit);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // Receives the hit details, which are dropped; the caller learns only whether something was
    // hit.
    RaycastHit hit;
    return World::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &hit);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    // Passing the list instead of a single hit asks for all hits; the list stays empty if nothing
    // is added.
    World::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hits, nullptr);
    return hits;
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    return World::Get().OverlapSphere(center, radius, layerMask, triggers);
}

void Physics::Simulate(float dt) { World::Get().Simulate(dt); }
void Physics::SyncTransforms() { World::Get().SyncTransforms(); }
void Physics::DiscardPendingReports() { World::Get().DiscardPendingReports(); }
int Physics::bodyCount() { return World::Get().bodyCount(); }
int Physics::colliderCount() { return World::Get().colliderCount(); }
int Physics::jointCount() { return World::Get().jointCount(); }

}  // namespace Engine
