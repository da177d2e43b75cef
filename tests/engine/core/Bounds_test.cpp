/*
 * Checks axis-aligned boxes: conversion between centre and size and min and max, growing,
 * containment and overlap, closest point, and ray hits. Boxes are built from a centre and a full
 * size, while extents holds half of it. Results are compared through Near, with a small tolerance
 * on each component.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Bounds.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;
using Engine::Test::Near;

namespace {

TEST(Bounds, CenterSizeMinMax) {
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_TRUE(Near(b.extents, {1, 2, 3}));
    EXPECT_TRUE(Near(b.size(), {2, 4, 6}));
    EXPECT_TRUE(Near(b.min(), {0, 0, 0}));
    EXPECT_TRUE(Near(b.max(), {2, 4, 6}));
    b.SetMinMax({-1, -1, -1}, {3, 1, 5});
    EXPECT_TRUE(Near(b.center, {1, 0, 2}));
    EXPECT_TRUE(Near(b.extents, {2, 1, 3}));
    // Expand adds to the full size, so each face moves out by half the amount: (4, 2, 6) becomes
    // (6, 4, 8) around the same centre.
    b.Expand(2.0f);
    EXPECT_TRUE(Near(b.size(), {6, 4, 8}));
    b.Expand({0, 2, 0});
    EXPECT_TRUE(Near(b.size(), {6, 6, 8}));
    EXPECT_TRUE(Near(b.center, {1, 0, 2}));
}

TEST(Bounds, EncapsulateGrowsOnlyAsNeeded) {
    Bounds b(Vector3::zero, Vector3::one);
    b.Encapsulate(Vector3{0.2f, 0.1f, 0});  // inside: unchanged
    EXPECT_TRUE(Near(b.min(), {-0.5f, -0.5f, -0.5f}));
    EXPECT_TRUE(Near(b.max(), {0.5f, 0.5f, 0.5f}));
    b.Encapsulate(Vector3{3, -1, 0});
    EXPECT_TRUE(Near(b.min(), {-0.5f, -1, -0.5f}));
    EXPECT_TRUE(Near(b.max(), {3, 0.5f, 0.5f}));
    // The added box spans (-1, -1, 9) to (1, 1, 11), so it moves min.x, max.y and max.z and leaves
    // the other limits alone.
    b.Encapsulate(Bounds({0, 0, 10}, {2, 2, 2}));
    EXPECT_TRUE(Near(b.min(), {-1, -1, -0.5f}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 11}));
}

TEST(Bounds, ContainsIntersectsClosestPoint) {
    const Bounds b(Vector3::zero, {2, 2, 2});
    EXPECT_TRUE(b.Contains({0, 0, 0}));
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // surface counts
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
    EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(b.Intersects(Bounds({0, 0, 0}, {0.1f, 0.1f, 0.1f})));  // nested

    // The box spans -1 to 1 on each axis, and the closest point is the query clamped to it. For
    // (-2, -3, 5) the offsets are 1, 2 and 4, so the squared distance is 21; inside it is 0.
    struct Case { Vector3 p, closest; float sqr; };
    const std::vector<Case> cases = {{{0.5f, 0, 0}, {0.5f, 0, 0}, 0},
                                     {{3, 0, 0}, {1, 0, 0}, 4},
                                     {{3, 3, 0}, {1, 1, 0}, 8},
                                     {{-2, -3, 5}, {-1, -1, 1}, 1 + 4 + 16}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(b.ClosestPoint(c.p), c.closest));
        EXPECT_NEAR(b.SqrDistance(c.p), c.sqr, 1e-5f);
    }
}

TEST(Bounds, IntersectRay) {
    // Spans 4 to 6 along z, so a forward ray from the origin enters at distance 4.
    const Bounds b({0, 0, 5}, {2, 2, 2});
    struct Case { Vector3 origin, dir; bool hit; float distance; };
    const std::vector<Case> cases = {
        {{0, 0, 0}, Vector3::forward, true, 4},
        {{0, 0, 0}, {0, 0, 10}, true, 4},  // direction length does not matter
        {{0, 0, 5}, Vector3::up, true, 0},  // inside
        {{0, 0, 0}, Vector3::back, false, 0},
        {{0, 2, 0}, Vector3::forward, false, 0},  // parallel, outside the slab
        {{0, 1, 0}, Vector3::forward, true, 4},   // grazing the top face
        {{-3, 0, 5}, Vector3::right, true, 2},
        {{0, 0, 0}, Vector3::zero, false, 0},
        {{3, 3, 3}, Vector3{-1, -1, 1}.Normalized(), true, 3.4641016f},  // through the corner (2, 2, 4)
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so a hit that leaves the distance unwritten fails.
        float d = -1;
        EXPECT_EQ(b.IntersectRay(c.origin, c.dir, d), c.hit) << ToString(c.origin) << ToString(c.dir);
        if (c.hit) {
            // The distance is compared for hits only. The diagonal ray enters at (1, 1, 5), which
            // is 2 * sqrt(3) = 3.4641 from its origin.
            EXPECT_NEAR(d, c.distance, 1e-4f) << ToString(c.origin) << ToString(c.dir);
        }
    }
}

}  // namespace
