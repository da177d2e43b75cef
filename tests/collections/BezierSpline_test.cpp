// Bezier formulas against their closed forms, the spline's locating of t over its
// curves, each handle rule after a move of a joint and of a handle (open and
// looping), adding curves, repairing bad data, and the decorator and walker.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "collections/Bezier.h"
#include "collections/BezierSpline.h"
#include "engine/assets/Template.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {

using Engine::Vector3;
using Utilities::Bezier;
using Utilities::BezierControlPointMode;
using Utilities::BezierSpline;
using Mode = BezierControlPointMode;

#define EXPECT_VEC_NEAR(a, b, eps)                                                          \
    do {                                                                                    \
        const Vector3 va_ = (a), vb_ = (b);                                                 \
        EXPECT_LE((va_ - vb_).Magnitude(), (eps))                                           \
            << Engine::ToString(va_, 5) << " vs " << Engine::ToString(vb_, 5);              \
    } while (0)

TEST(BezierTest, CubicPointsAndDerivativesMatchTheClosedForms) {
    // x(t) = t^3 - 3t^2 + 3t (from 0, 1, 1, 1), y(t) = 3t - 3t^2 ... checked by a second
    // independent form: the de Casteljau construction and its derivative by differences.
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 2);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        const Vector3 a = Vector3::Lerp(p0, p1, t), b = Vector3::Lerp(p1, p2, t), c = Vector3::Lerp(p2, p3, t);
        const Vector3 ab = Vector3::Lerp(a, b, t), bc = Vector3::Lerp(b, c, t);
        EXPECT_VEC_NEAR(Bezier::GetPoint(p0, p1, p2, p3, t), Vector3::Lerp(ab, bc, t), 1e-5f);
        // The derivative of a cubic is 3 (bc - ab) at the de Casteljau step.
        EXPECT_VEC_NEAR(Bezier::GetFirstDerivative(p0, p1, p2, p3, t), 3.0f * (bc - ab), 1e-4f);
    }
    // Ends: the end points and the handle directions times three.
    EXPECT_VEC_NEAR(Bezier::GetFirstDerivative(p0, p1, p2, p3, 0), 3.0f * (p1 - p0), 1e-6f);
    EXPECT_VEC_NEAR(Bezier::GetFirstDerivative(p0, p1, p2, p3, 1), 3.0f * (p3 - p2), 1e-6f);
    // t is clamped for both cubic forms.
    EXPECT_VEC_NEAR(Bezier::GetPoint(p0, p1, p2, p3, -1), p0, 0);
    EXPECT_VEC_NEAR(Bezier::GetPoint(p0, p1, p2, p3, 2), p3, 0);
    EXPECT_VEC_NEAR(Bezier::GetFirstDerivative(p0, p1, p2, p3, 2), 3.0f * (p3 - p2), 1e-6f);
}

TEST(BezierTest, QuadraticPointClampsAndItsDerivativeDoesNot) {
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(2, 0, 0);
    // y(t) = 4t - 4t^2: top 1 at t = 0.5, slope 4 at 0.
    EXPECT_VEC_NEAR(Bezier::GetPoint(p0, p1, p2, 0.5f), Vector3(1, 1, 0), 1e-6f);
    EXPECT_VEC_NEAR(Bezier::GetPoint(p0, p1, p2, 1.5f), p2, 0);
    EXPECT_VEC_NEAR(Bezier::GetFirstDerivative(p0, p1, p2, 0), Vector3(2, 4, 0), 1e-6f);
    EXPECT_VEC_NEAR(Bezier::GetFirstDerivative(p0, p1, p2, 2), Vector3(2, -12, 0), 1e-5f);  // not clamped
}

TEST(BezierTest, LengthIsTheMeanOfChordAndControlPolygon) {
    EXPECT_FLOAT_EQ(Bezier::GetLength({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 3.0f);
    // Chord 1, polygon 1 + 1 + 1: (1 + 3) / 2.
    EXPECT_FLOAT_EQ(Bezier::GetLength({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}), 2.0f);
}

struct SplineTest : ::testing::Test {
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Scene::SetActive(&scene);
        go = scene.CreateGameObject("Spline");
        spline = go->AddComponent<BezierSpline>();
    }
    void TearDown() override { Engine::Scene::SetActive(nullptr); }
    // Three curves along a zig-zag: joints 0, 3, 6, 9.
    void ThreeCurves() {
        spline->points = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, -1, 0}, {5, -1, 0}, {6, 0, 0},
                          {7, 1, 0}, {8, 1, 0}, {9, 0, 0}};
        spline->modes = {Mode::Free, Mode::Free, Mode::Free, Mode::Free};
    }
    Vector3 P(int i) const { return spline->GetControlPoint(i); }

    Engine::Scene scene{"SplineTest"};
    Engine::GameObject* go = nullptr;
    BezierSpline* spline = nullptr;
};

TEST_F(SplineTest, ACurveComponentIsTheCubicInWorldSpace) {
    auto* curveGo = scene.CreateGameObject("Curve");
    auto* curve = curveGo->AddComponent<Utilities::BezierCurve>();
    EXPECT_EQ(curve->points[0], Vector3(1, 0, 0));
    EXPECT_EQ(curve->points[3], Vector3(4, 0, 0));
    curve->points = {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0)};
    curveGo->transform()->SetPosition({0, 0, 5});
    curveGo->transform()->SetLocalScale({2, 2, 2});
    // Symmetric arch: top (0.5, 0.75) at t = 0.5, moving along +x there.
    EXPECT_VEC_NEAR(curve->GetPoint(0.5f), Vector3(1, 1.5f, 5), 1e-5f);
    EXPECT_VEC_NEAR(curve->GetVelocity(0.5f), Vector3(3, 0, 0), 1e-5f);  // 1.5 per unit, scaled by 2
    EXPECT_VEC_NEAR(curve->GetDirection(0), Vector3(0, 1, 0), 1e-6f);
    curve->points = {Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1)};
    EXPECT_VEC_NEAR(curve->GetDirection(0.3f), Vector3::zero, 0);  // no motion, no direction
    curve->Reset();
    EXPECT_EQ(curve->points[1], Vector3(2, 0, 0));
}

TEST_F(SplineTest, ResetAndAddCurve) {
    EXPECT_EQ(spline->ControlPointCount(), 4);
    spline->AddCurve();
    EXPECT_EQ(spline->ControlPointCount(), 7);
    EXPECT_EQ(spline->CurveCount(), 2);
    EXPECT_EQ(P(6), Vector3(7, 0, 0));
    ASSERT_EQ(spline->modes.size(), 3u);
    for (Mode m : spline->modes) EXPECT_EQ(m, Mode::Free);
    // The new joint takes the last joint's rule and enforces it around the old end.
    spline->modes.back() = Mode::Mirrored;
    spline->SetControlPoint(5, {6, 2, 0});
    spline->AddCurve();
    EXPECT_EQ(spline->modes.back(), Mode::Mirrored);
}

TEST_F(SplineTest, LocatingTOverTheCurves) {
    spline->AddCurve();  // (1..4) then (4..7) along x
    EXPECT_VEC_NEAR(spline->GetPoint(0), Vector3(1, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(spline->GetPoint(0.5f), Vector3(4, 0, 0), 1e-6f);  // the start of the second curve
    EXPECT_VEC_NEAR(spline->GetPoint(1), Vector3(7, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(spline->GetPoint(2), Vector3(7, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(spline->GetPoint(-1), Vector3(1, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(spline->GetPoint(0.25f), Vector3(2.5f, 0, 0), 1e-6f);
    // Evenly spaced points along a line: velocity 3 units per curve, direction +x.
    EXPECT_VEC_NEAR(spline->GetVelocity(0.75f), Vector3(3, 0, 0), 1e-5f);
    EXPECT_VEC_NEAR(spline->GetDirection(0.99f), Vector3(1, 0, 0), 1e-6f);
    EXPECT_FLOAT_EQ(spline->GetLength(), 6.0f);
}

TEST_F(SplineTest, WorldSpaceFollowsTheTransform) {
    go->transform()->SetPosition({10, 0, 0});
    go->transform()->SetEulerAngles({0, 0, 90});  // +x turns to +y
    EXPECT_VEC_NEAR(spline->GetPoint(0), Vector3(10, 1, 0), 1e-5f);
    EXPECT_VEC_NEAR(spline->GetVelocity(0.5f), Vector3(0, 3, 0), 1e-4f);
    EXPECT_VEC_NEAR(spline->GetDirection(0.5f), Vector3(0, 1, 0), 1e-5f);
}

// Each rule, at the middle joint (3) of an open spline, after moving the joint,
// its left handle and its right handle.
struct RuleCase {
    const char* name;
    Mode mode;
    int moved;     // the point set
    Vector3 to;    // where it is set
    Vector3 p2, p3, p4;  // the joint's handles and the joint afterwards
};

class SplineRuleTest : public SplineTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SplineRuleTest, HandlesAfterAMove) {
    ThreeCurves();
    const RuleCase& c = GetParam();
    spline->modes[1] = c.mode;
    spline->SetControlPoint(c.moved, c.to);
    EXPECT_VEC_NEAR(P(2), c.p2, 1e-5f);
    EXPECT_VEC_NEAR(P(3), c.p3, 1e-5f);
    EXPECT_VEC_NEAR(P(4), c.p4, 1e-5f);
    // Points of the other joints never move.
    EXPECT_EQ(P(1), Vector3(1, 1, 0));
    EXPECT_EQ(P(5), Vector3(5, -1, 0));
}

// Joint (3, 0, 0) with handles (2, 1, 0) and (4, -1, 0): both sqrt(2) long and collinear.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplineRuleTest,
    ::testing::Values(
        // Moving the joint carries both handles by the same amount, whatever the rule.
        RuleCase{"FreeJoint", Mode::Free, 3, {3, 2, 0}, {2, 3, 0}, {3, 2, 0}, {4, 1, 0}},
        RuleCase{"MirroredJoint", Mode::Mirrored, 3, {3, 2, 0}, {2, 3, 0}, {3, 2, 0}, {4, 1, 0}},
        // Free: the other handle stays.
        RuleCase{"FreeHandle", Mode::Free, 2, {3, 4, 0}, {3, 4, 0}, {3, 0, 0}, {4, -1, 0}},
        // Mirrored: the other handle goes to the mirror point through the joint.
        RuleCase{"MirroredLeftHandle", Mode::Mirrored, 2, {3, 4, 0}, {3, 4, 0}, {3, 0, 0}, {3, -4, 0}},
        RuleCase{"MirroredRightHandle", Mode::Mirrored, 4, {5, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}},
        // Aligned: the other handle turns onto the line but keeps its length sqrt(2).
        RuleCase{"AlignedLeftHandle", Mode::Aligned, 2, {3, 4, 0}, {3, 4, 0}, {3, 0, 0}, {3, -std::sqrt(2.0f), 0}},
        RuleCase{"AlignedRightHandle", Mode::Aligned, 4, {6, 0, 0}, {3 - std::sqrt(2.0f), 0, 0}, {3, 0, 0}, {6, 0, 0}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(SplineTest, SettingAModeEnforcesItAtOnceMovingTheOtherHandle) {
    ThreeCurves();
    spline->SetControlPoint(2, {3, 3, 0});  // Free: handles (3, 3) and (4, -1)
    spline->SetControlPointMode(4, Mode::Mirrored);  // set through the right handle: the left one gives way
    EXPECT_EQ(spline->GetControlPointMode(2), Mode::Mirrored);
    EXPECT_EQ(spline->GetControlPointMode(3), Mode::Mirrored);
    EXPECT_EQ(spline->GetControlPointMode(4), Mode::Mirrored);
    EXPECT_VEC_NEAR(P(4), Vector3(4, -1, 0), 1e-6f);
    EXPECT_VEC_NEAR(P(2), Vector3(2, 1, 0), 1e-6f);
}

TEST_F(SplineTest, EndJointsOfAnOpenSplineAreNeverEnforced) {
    ThreeCurves();
    spline->SetControlPointMode(0, Mode::Mirrored);
    spline->SetControlPoint(1, {0, 5, 0});
    EXPECT_EQ(P(1), Vector3(0, 5, 0));
    EXPECT_EQ(spline->ControlPointCount(), 10);
    // Moving an end joint carries its single handle.
    spline->SetControlPoint(9, {9, 2, 0});
    EXPECT_EQ(P(8), Vector3(8, 3, 0));
}

TEST_F(SplineTest, ALoopingSplineTiesItsEndsAndWrapsTheRuleAroundJointZero) {
    ThreeCurves();
    spline->modes[0] = Mode::Mirrored;
    spline->SetLoop(true);
    EXPECT_TRUE(spline->Loop());
    EXPECT_EQ(spline->modes.back(), Mode::Mirrored);
    EXPECT_EQ(P(9), P(0)) << "the last point moves onto the first";
    // Joint 0's handles are point 1 and point 8 (the one before the last).
    spline->SetControlPoint(1, {0, 2, 0});
    EXPECT_VEC_NEAR(P(8), Vector3(0, -2, 0), 1e-6f);
    // Moving joint 0 takes both handles and the last point with it.
    spline->SetControlPoint(0, {1, 1, 0});
    EXPECT_VEC_NEAR(P(1), Vector3(1, 3, 0), 1e-6f);
    EXPECT_VEC_NEAR(P(8), Vector3(1, -1, 0), 1e-6f);
    EXPECT_VEC_NEAR(P(9), Vector3(1, 1, 0), 1e-6f);
    // Moving the last point moves joint 0.
    spline->SetControlPoint(9, {0, 0, 0});
    EXPECT_VEC_NEAR(P(0), Vector3(0, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(P(1), Vector3(0, 2, 0), 1e-6f);
    // The last mode and the first are one.
    spline->SetControlPointMode(9, Mode::Aligned);
    EXPECT_EQ(spline->modes[0], Mode::Aligned);
    // A curve added to a loop ends on point 0 again.
    spline->AddCurve();
    EXPECT_EQ(spline->ControlPointCount(), 13);
    EXPECT_EQ(P(12), P(0));
    EXPECT_EQ(spline->modes.back(), Mode::Aligned);
}

TEST_F(SplineTest, BadDataFromAFileIsRepairedWithAnError) {
    Engine::ScopedMemoryLog log;
    // The fields are set before Awake, as a template does: on an inactive object.
    auto* inactive = scene.CreateGameObject("Repaired");
    inactive->SetActive(false);
    auto* r = inactive->AddComponent<BezierSpline>();
    r->points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};  // 6 points
    r->modes = {Mode::Mirrored};
    inactive->SetActive(true);
    EXPECT_EQ(r->ControlPointCount(), 4);
    EXPECT_EQ(r->modes.size(), 2u);
    EXPECT_EQ(r->modes[0], Mode::Mirrored);
    EXPECT_TRUE(log->Contains("[BezierSpline] Repaired: 6 points are not 3n + 1; the last 2 are dropped"));
    EXPECT_TRUE(log->Contains("[BezierSpline] Repaired: 1 modes for 2 joints"));

    auto* few = scene.CreateGameObject("Few");
    few->SetActive(false);
    auto* f = few->AddComponent<BezierSpline>();
    f->points = {{0, 0, 0}};
    few->SetActive(true);
    EXPECT_EQ(f->ControlPointCount(), 4);
    EXPECT_TRUE(log->Contains("[BezierSpline] Few: 1 points are not a curve"));
}

TEST_F(SplineTest, DecoratorPlacesCopiesEvenlyAsChildren) {
    spline->AddCurve();  // 1..7 along x
    auto item = Engine::Template::FromJson(nlohmann::json{{"name", "Item"}}, "item");
    auto* holder = scene.CreateGameObject("Decorator");
    holder->SetActive(false);
    auto* d = holder->AddComponent<Utilities::SplineDecorator>();
    d->spline = spline;
    d->frequency = 2;
    d->lookForward = true;
    d->items = {item, item};
    holder->SetActive(true);
    // Four copies on an open spline: t = 0, 1/3, 2/3, 1.
    ASSERT_EQ(holder->transform()->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        Engine::Transform* c = holder->transform()->GetChild(i);
        EXPECT_VEC_NEAR(c->localPosition(), Vector3(1 + 2.0f * float(i), 0, 0), 1e-5f);
        EXPECT_VEC_NEAR(c->forward(), Vector3(1, 0, 0), 1e-5f);  // looks along the spline
    }
    // A looping spline does not put two copies on its shared end.
    auto* loopHolder = scene.CreateGameObject("LoopDecorator");
    loopHolder->SetActive(false);
    auto* ring = scene.CreateGameObject("Ring")->AddComponent<BezierSpline>();
    ring->points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 0, 0}};
    ring->modes = {Mode::Free, Mode::Free, Mode::Free};
    ring->loop = true;
    auto* ld = loopHolder->AddComponent<Utilities::SplineDecorator>();
    ld->spline = ring;
    ld->frequency = 4;
    ld->items = {item};
    loopHolder->SetActive(true);
    ASSERT_EQ(loopHolder->transform()->childCount(), 4);
    EXPECT_VEC_NEAR(loopHolder->transform()->GetChild(2)->localPosition(), Vector3(3, 0, 0), 1e-5f);
}

TEST_F(SplineTest, DecoratorCopiesLieOnTheSplineWhereverTheDecoratorStands) {
    spline->AddCurve();  // 1..7 along x
    go->transform()->SetPosition({0, 2, 0});
    auto item = Engine::Template::FromJson(nlohmann::json{{"name", "Item"}}, "item");
    auto* holder = scene.CreateGameObject("Decorator");
    holder->transform()->SetPosition({5, 0, 3});
    holder->transform()->SetEulerAngles({0, 90, 0});
    holder->SetActive(false);
    auto* d = holder->AddComponent<Utilities::SplineDecorator>();
    d->spline = spline;
    d->frequency = 3;
    d->lookForward = true;
    d->items = {item};
    holder->SetActive(true);
    ASSERT_EQ(holder->transform()->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Engine::Transform* c = holder->transform()->GetChild(i);
        const float t = 0.5f * float(i);
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_VEC_NEAR(c->position(), spline->GetPoint(t), 1e-4f);
        EXPECT_VEC_NEAR(c->forward(), spline->GetDirection(t), 1e-4f);
    }
}

TEST_F(SplineTest, WalkerModesOverTime) {
    spline->AddCurve();
    struct Case {
        Utilities::SplineWalkerMode mode;
        float seconds;
        float progress;
        bool forward;
    };
    using W = Utilities::SplineWalkerMode;
    const Case cases[] = {
        {W::Once, 1.0f, 0.5f, true},     {W::Once, 3.0f, 1.0f, true},     {W::Loop, 2.5f, 0.25f, true},
        {W::PingPong, 2.0f, 1.0f, true}, {W::PingPong, 3.0f, 0.5f, false}, {W::PingPong, 4.0f, 0.0f, false},
        {W::PingPong, 4.5f, 0.25f, true},
    };
    for (const auto& c : cases) {
        auto* w = scene.CreateGameObject("Walker")->AddComponent<Utilities::SplineWalker>();
        w->spline = spline;
        w->duration = 2;
        w->mode = c.mode;
        const int steps = int(std::lround(c.seconds / 0.125f));
        for (int i = 0; i < steps; ++i) w->Advance(0.125f);  // exact in binary
        EXPECT_FLOAT_EQ(w->progress, c.progress) << int(c.mode) << " after " << c.seconds << " s";
        EXPECT_EQ(w->goingForward, c.forward) << int(c.mode) << " after " << c.seconds << " s";
        EXPECT_VEC_NEAR(w->transform()->localPosition(), spline->GetPoint(c.progress), 1e-5f);
    }
}

}  // namespace
