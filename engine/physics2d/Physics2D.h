#pragma once
// The 2D simulation's settings, queries and step; the twin of Physics (see
// engine/physics/Physics.h for the order and recipients of the reports, which are
// the same here with the ...2D callbacks). A pair is simulated, and reported, only
// when at least one side is a dynamic body; this holds for triggers too.
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/physics2d/Physics2DTypes.h"

namespace Engine {

class Physics2D {
public:
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << 2);

    // (0, -9.81) by default.
    static Vector2 gravity();
    static void SetGravity(Vector2 g);
    static int velocityIterations();
    static void SetVelocityIterations(int n);
    static int positionIterations();
    static void SetPositionIterations(int n);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool v);
    static bool autoSimulation();
    static void SetAutoSimulation(bool v);
    static void ResetSettings();

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // The first hit from origin along direction within distance (empty result: none).
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                int layerMask = DefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                                int layerMask = DefaultRaycastLayers);
    // A collider whose shape contains the point, or nullptr.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = AllLayers);

    static void Simulate(float dt);
    static void SyncTransforms();
    static void DiscardPendingReports();
    static int bodyCount();
    static int colliderCount();
};

}  // namespace Engine
