// The drawn line grows with evenly spaced points; the mover steps along it once
// per fixed step, ramps its speed, reports position and direction, and arrives.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "scene/LineMover.h"
#include "scene/LineRendererController.h"
#include "tests/scene/SceneTestScene.h"

namespace SceneTest {
namespace {

using Engine::Vector3;
using Utilities::LineMover;
using Utilities::LineRendererController;

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    // The distance between the points is compared, not each coordinate, so the tolerance is the
    // radius of a ball around b. A difference equal to the tolerance still passes.
    if ((a - b).Magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Each test gets a fresh line and a mover that refers to it, on two separate objects. Both
// pointers are plain references to components that live on those objects, and they are null until
// SetUp has run.
struct LineTest : SceneFixture {
    LineRendererController* line = nullptr;
    LineMover* mover = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        Engine::GameObject* go = Make("Path");
        auto* renderer = go->AddComponent<Engine::LineRenderer>();
        line = go->AddComponent<LineRendererController>();
        line->SetLineRenderer(renderer);
        mover = Make("Mover")->AddComponent<LineMover>();
        mover->SetLineRendererController(line);
        // With the automatic update off, the mover advances through Step() alone, so a test can
        // count its steps exactly. The last test of the file turns it on again.
        mover->SetEnabledAutoUpdate(false);
    }
    // Writes the points straight to the renderer, past the controller's AddPosition. Neither the
    // spacing nor the global offset applies, so the path has exactly the corners given here,
    // repeated points included.
    void SetLine(const std::vector<Vector3>& points) { line->LineRenderer()->SetPositions(points); }
    // One fixed step of the fixed-step clock with the mover's per-step work.
    void Step() {
        Engine::TimeDriver::BeginFixedStep();
        mover->ManualFixedUpdate();
        Engine::TimeDriver::EndFixedStep();
    }
};

// One drag sequence and the points it must leave behind. The name becomes the suffix of the test
// name, so it has to be unique and made of letters and digits.
struct GrowCase {
    std::string name;
    float spacing;
    Vector3 offset;
    std::vector<Vector3> drags;     // AddPosition calls in order
    std::vector<Vector3> expected;  // the stored points
};
class LineGrowth : public LineTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(LineGrowth, FillsTheGapWithEvenlySpacedPoints) {
    const GrowCase& c = GetParam();
    // Spacing and offset are set before the first drag because the points are stored during
    // AddPosition.
    line->SetAllowAddPointDistance(c.spacing);
    line->SetGlobalOffset(c.offset);
    for (Vector3 p : c.drags) line->AddPosition(p);
    const auto points = line->GetLinePositions();
    // The sizes have to match before the loop runs, or it would index past the end of the expected
    // points.
    ASSERT_EQ(points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(Near(points[i], c.expected[i])) << i;
    EXPECT_TRUE(NoWarnings());
}
// Points go in at whole multiples of the spacing, measured from the last stored point and not from
// the last drag. A drag to 3.5 with spacing 1 stores 1, 2 and 3 and drops the last 0.5. A drag to
// 0.6 stores nothing, and the next one to 1.2 is measured from 0 again and stores 1. With an
// offset of 5 in y the gap must be measured between shifted points, or the offset itself would
// count as distance.
INSTANTIATE_TEST_SUITE_P(
    Drags, LineGrowth,
    ::testing::Values(
        GrowCase{"ThreeAndAHalfAddsThree", 1, {}, {{0, 0, 0}, {3.5f, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        GrowCase{"RemainderWaitsForTheNextDrag", 1, {}, {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
        GrowCase{"DiagonalSpacing", 0.5f, {}, {{0, 0, 0}, {0, 0.9f, 1.2f}}, {{0, 0, 0}, {0, 0.3f, 0.4f}, {0, 0.6f, 0.8f}}},
        GrowCase{"TurnsAtTheLastPoint", 1, {}, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2.2f}},
                 {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}}},
        GrowCase{"OffsetShiftsEveryPoint", 1, {0, 5, 0}, {{0, 0, 0}, {2, 0, 0}}, {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}},
        GrowCase{"FirstPointIsStoredAsGiven", 1, {}, {{4, 4, 4}}, {{4, 4, 4}}}),
    [](const auto& info) { return info.param.name; });

// The first point has no gap to fill, so it is stored even with a spacing of 0. The second would
// need endless points to fill its gap, so it is refused with a warning and the count stays at 1.
TEST_F(LineTest, AZeroSpacingIsRefusedInsteadOfAddingForever) {
    line->SetAllowAddPointDistance(0);
    line->AddPosition({0, 0, 0});
    line->AddPosition({3, 0, 0});
    EXPECT_EQ(line->PositionCount(), 1);
    EXPECT_TRUE(log->Contains("_allowAddPointDistance must be greater than 0"));
}

// The limit is compared with the count before a call and does not cut the call short. The spacing
// keeps its default, and the counts fit a value of 1: the drag to 1.5 stores 0 and 1, the drag to
// 5 starts at 2 of 3 points and adds 2, 3, 4 and 5. With 6 stored, the drag to 9 adds nothing.
TEST_F(LineTest, MoverAddsOnlyBelowItsPointLimit) {
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(mover, "_maxPositionCount", nlohmann::json(3), error)) << error;
    mover->AddPosition({0, 0, 0});
    mover->AddPosition({1.5f, 0, 0});
    EXPECT_EQ(line->PositionCount(), 2);
    mover->AddPosition({5, 0, 0});  // below the limit: one call may still add several
    EXPECT_EQ(line->PositionCount(), 6);
    mover->AddPosition({9, 0, 0});
    EXPECT_EQ(line->PositionCount(), 6);
}

TEST_F(LineTest, StepsOfATenthAlongOneUnitThenArrives) {
    SetLine({{0, 0, 0}, {1, 0, 0}});
    mover->SetDeltaMoveDistance(0.1f, 0.1f);
    mover->StartMove(0);
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_TRUE(Near(mover->CurrentMovedDirection(), {1, 0, 0}));
    // The step whose carried distance passes 1 (in float arithmetic) leaves the point where it was.
    float carried = 0;
    // The number of the passing step is found by adding up the same floats, not written down as a
    // constant. In single precision ten additions of 0.1f give slightly more than 1, so the tenth
    // step passes the end, while exact tenths would pass it only on the eleventh.
    int passing = 0;
    for (int i = 1; passing == 0; ++i)
        if ((carried += 0.1f) > 1.0f) passing = i;
    for (int i = 1; i < passing; ++i) {
        Step();
        EXPECT_NEAR(mover->CurrentMovedPosition().x, 0.1f * float(i), 1e-4) << "step " << i;
        EXPECT_TRUE(Near(mover->CurrentMovedDirection(), {1, 0, 0}));
    }
    const Vector3 before = mover->CurrentMovedPosition();
    Step();
    EXPECT_EQ(mover->CurrentMovedPosition(), before) << "the passing step does not move the point";
    EXPECT_FALSE(mover->IsArrived());
    // Arrival takes one more step after the passing one. This step sets the flag, ends the
    // movement and puts the point exactly on the last position, which is why the comparison below
    // needs no tolerance.
    Step();
    EXPECT_TRUE(mover->IsArrived());
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(mover->CurrentMovedPosition(), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(mover->CurrentMovedRateBetweenPositions(), 1.0f);
    EXPECT_TRUE(Near(mover->CurrentMovedDirection(), {1, 0, 0})) << "the direction keeps its last value";
    Step();
    EXPECT_EQ(mover->CurrentMovedPosition(), Vector3(1, 0, 0));
}

// The distance left over at a corner is carried into the next segment. After four steps of 0.3 the
// mover has gone 1.2, which is 0.2 into the segment that starts at index 1. After seven steps it
// has gone 2.1, which is 0.1 into the one that starts at index 2. The index names the point where
// the current segment begins.
TEST_F(LineTest, StepsCarryOverCornersAlongThePath) {
    SetLine({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 3}});
    mover->SetDeltaMoveDistance(0.3f, 0.3f);
    mover->StartMove(0);
    struct Expect {
        int index;
        Vector3 position;
    };
    const std::vector<Expect> steps = {{0, {0.3f, 0, 0}}, {0, {0.6f, 0, 0}}, {0, {0.9f, 0, 0}}, {1, {1, 0, 0.2f}},
                                       {1, {1, 0, 0.5f}}, {1, {1, 0, 0.8f}}, {2, {1, 0, 1.1f}}};
    for (size_t i = 0; i < steps.size(); ++i) {
        Step();
        EXPECT_EQ(mover->CurrentMovePositionIndex(), steps[i].index) << i;
        EXPECT_TRUE(Near(mover->CurrentMovedPosition(), steps[i].position)) << i;
    }
    EXPECT_TRUE(Near(mover->CurrentMovedDirection(), {0, 0, 1}));
}

TEST_F(LineTest, SpeedRampsFromTheMinimumToTheMaximumOverTheSpeedUpTime) {
    // The line is far longer than twelve steps of at most 0.5 can cover, so arrival cannot end the
    // ramp early.
    SetLine({{0, 0, 0}, {100, 0, 0}});
    mover->SetDeltaMoveDistance(0.1f, 0.5f);
    mover->SetSpeedUpDuration(0.2f);  // ten fixed steps of 0.02 s
    mover->SetGainCurve(Engine::AnimationCurve::Linear(0, 0, 1, 1));
    mover->StartMove(0);
    std::vector<float> steps;
    for (int i = 0; i < 12; ++i) {
        Step();
        steps.push_back(mover->CurrentDeltaMoveDistance());
    }
    // The value read after a step already includes that step's time. After the first step 0.02 of
    // 0.2 s has passed, so the distance is 0.1 + 0.4 * 0.1 = 0.14. After the fifth it is 0.3, and
    // after the tenth the full 0.5.
    EXPECT_NEAR(steps[0], 0.1f + 0.4f * 0.1f, 1e-4) << "one step of the ramp";
    EXPECT_NEAR(steps[4], 0.1f + 0.4f * 0.5f, 1e-4);
    EXPECT_NEAR(steps[9], 0.5f, 1e-4);
    EXPECT_NEAR(steps[11], 0.5f, 1e-4) << "held at the maximum";
}

// The first segment has no length and so no direction. It has to give the zero vector, and the
// first step must cross it without using up distance: the full 0.25 lands on the second segment.
TEST_F(LineTest, RepeatedPointsGiveAZeroDirectionAndArePassedOver) {
    SetLine({{0, 0, 0}, {0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(mover->GetStartDirection(), Vector3::zero);
    mover->SetDeltaMoveDistance(0.25f, 0.25f);
    mover->StartMove(0);
    EXPECT_EQ(mover->CurrentMovedDirection(), Vector3::zero);
    Step();
    EXPECT_EQ(mover->CurrentMovePositionIndex(), 1);
    EXPECT_TRUE(Near(mover->CurrentMovedPosition(), {0, 0, 0.25f}));
    EXPECT_TRUE(Near(mover->CurrentMovedDirection(), {0, 0, 1}));
}

TEST_F(LineTest, ArrivalStaysThroughANewStartUntilCleared) {
    SetLine({{0, 0, 0}, {0.1f, 0, 0}});
    mover->SetDeltaMoveDistance(1, 1);
    mover->StartMove(0);
    Step();
    Step();
    ASSERT_TRUE(mover->IsArrived());
    // StartMove puts the mover back on the first point but leaves the arrival flag set, so
    // IsArrived and IsMoving are true together. Code that waits for a second arrival cannot rely
    // on the flag alone after a restart.
    mover->StartMove(-3);
    EXPECT_EQ(mover->CurrentMovePositionIndex(), 0) << "a negative index starts at the first point";
    EXPECT_EQ(mover->CurrentMovedPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(mover->IsArrived());
    EXPECT_TRUE(mover->IsMoving());
    mover->StopMove();
    Step();
    EXPECT_EQ(mover->CurrentMovedPosition(), Vector3(0, 0, 0)) << "stopped: no step";
    // Clear resets the flag and the movement and also empties the line itself, so new points are
    // needed before the next start.
    mover->Clear();
    EXPECT_FALSE(mover->IsArrived());
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(line->PositionCount(), 0);
    EXPECT_FALSE(mover->HasPosition());
}

TEST_F(LineTest, StartingOnTheLastPointArrivesOnTheNextStep) {
    SetLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // An index beyond the end is limited to the last point, here index 2. No segment is left to
    // travel, so a single step is enough to arrive.
    mover->StartMove(7);
    EXPECT_EQ(mover->CurrentMovedPosition(), Vector3(2, 0, 0));
    Step();
    EXPECT_TRUE(mover->IsArrived());
}

// A single point forms no segment, so StartMove has no effect. StartToEndDirection looks at the
// first and last point alone and has unit length: a gap of 4 along z gives (0, 0, 1), and a path
// that returns to its start gives zero although it has length.
TEST_F(LineTest, WithoutTwoPointsNothingMoves) {
    SetLine({{3, 0, 0}});
    mover->StartMove(0);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(mover->StartToEndDirection(), Vector3::zero);
    SetLine({{3, 0, 0}, {3, 0, 4}});
    EXPECT_TRUE(Near(mover->StartToEndDirection(), {0, 0, 1}));
    SetLine({{3, 0, 0}, {5, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(mover->StartToEndDirection(), Vector3::zero) << "coinciding ends";
}

// ManualFixedUpdate is not called here. The two steps of 0.1 have to come from the component's own
// fixed update, which puts the point at 0.2.
TEST_F(LineTest, TheFixedUpdateRunsTheStepWhenAutoUpdateIsOn) {
    SetLine({{0, 0, 0}, {1, 0, 0}});
    mover->SetEnabledAutoUpdate(true);
    mover->SetDeltaMoveDistance(0.1f, 0.1f);
    mover->StartMove(0);
    FixedStep();
    FixedStep();
    EXPECT_NEAR(mover->CurrentMovedPosition().x, 0.2f, 1e-4);
}

}  // namespace
}  // namespace SceneTest
