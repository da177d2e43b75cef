// The spline tools: the drawer's lines follow the spline and its rules' colours,
// and a scripted pointer drags a handle (the rule moves its partner) and a joint.
#include "SceneUiFixture.h"
#include "collections/BezierSpline.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "scene/SplineTools.h"

using namespace scenetest;
using Utilities::BezierControlPointMode;
using Utilities::BezierSpline;

namespace {

// Puts a camera ten units in front of a flat spline at z = 0, with the line drawer and the point
// dragger on the spline's own object. Tests either run a frame and read the lines, or play a
// pointer script whose positions At computes from world points, then read the control points.
struct SplineToolsTest : SceneUiFixture {
    void SetUp() override {
        // Must come first: it starts the application and resets the scene in which the objects
        // below are created.
        SceneUiFixture::SetUp();
        auto* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camera = camGo->AddComponent<Camera>();
        camGo->transform()->SetPosition({0, 0, -10});
        auto* go = GameObject::Create("Spline");
        // Kept inactive until the points, rules and _spline references are set, so the components
        // first become active with complete data.
        go->SetActive(false);
        spline = go->AddComponent<BezierSpline>();
        // Two cubic curves that share point 3: the joints are points 0, 3 and 6, with one mode
        // each. Handles 2 at (-1, 1) and 4 at (1, -1) already mirror each other about the middle
        // joint.
        spline->points = {{-3, 0, 0}, {-2, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {1, -1, 0}, {2, -1, 0}, {3, 0, 0}};
        spline->modes = {BezierControlPointMode::Free, BezierControlPointMode::Mirrored, BezierControlPointMode::Free};
        drawer = go->AddComponent<Utilities::SplineLineDrawer>();
        drawer->_spline = spline;
        dragger = go->AddComponent<Utilities::SplinePointDragger>();
        dragger->_spline = spline;
        go->SetActive(true);
    }
    // Gives the "x y" pixel text that a pointer script line expects, rounded to two decimals; this
    // is why dragged points are compared with a tolerance.
    std::string At(Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return Engine::Fixed(s.x, 2) + " " + Engine::Fixed(s.y, 2);
    }
    Camera* camera = nullptr;
    BezierSpline* spline = nullptr;
    Utilities::SplineLineDrawer* drawer = nullptr;
    Utilities::SplinePointDragger* dragger = nullptr;
};

TEST_F(SplineToolsTest, TheDrawerFollowsTheSplineWithTheRulesColours) {
    Frames();
    std::vector<LineRenderer*> lines = spline->gameObject()->GetComponentsInChildren<LineRenderer>();
    // The curve, one handle line per joint (3) and one diamond per point (7).
    ASSERT_EQ(lines.size(), 11u);
    LineRenderer* curve = lines[0];
    // Each curve has 32 segments and the shared joint is stored once, giving 65 positions; index
    // 32 is therefore point 3 and index 64 the last point.
    ASSERT_EQ(curve->positionCount(), 32 * 2 + 1);
    EXPECT_EQ(curve->GetPosition(0), Vector3(-3, 0, 0));
    EXPECT_EQ(curve->GetPosition(32), Vector3(0, 0, 0));
    EXPECT_EQ(curve->GetPosition(64), Vector3(3, 0, 0));
    // The handle lines follow the curve in joint order, so lines[2] belongs to joint 3 and runs
    // from handle 2 through the joint to handle 4.
    LineRenderer* middle = lines[2];
    ASSERT_EQ(middle->positionCount(), 3);
    EXPECT_EQ(middle->GetPosition(0), Vector3(-1, 1, 0));
    EXPECT_EQ(middle->startColor, drawer->_mirroredColor);
    EXPECT_EQ(lines[1]->positionCount(), 2) << "an end joint has one handle";
    EXPECT_EQ(lines[1]->startColor, drawer->_freeColor);
    // A curve added later gets its lines.
    spline->AddCurve();
    // The new curve brings three points and one joint, so the next frame must bring the total to
    // 15 lines.
    Frames();
    EXPECT_EQ(spline->gameObject()->GetComponentsInChildren<LineRenderer>().size(), 1u + 4u + 10u);
}

TEST_F(SplineToolsTest, DraggingAHandleOfAMirroredJointMirrorsItsPartner) {
    // Drag point 2 from (-1, 1) to (-2, 2); its partner (1, -1) goes to (2, -2).
    Play("1 pointer down " + At({-1, 1, 0}) + "\n2 pointer move " + At({-1.5f, 1.5f, 0}) + "\n3 pointer move " +
             At({-2, 2, 0}) + "\n4 pointer up " + At({-2, 2, 0}) + "\n",
         2);
    // Only two of the four scripted frames have run, so the pointer is still held; the next three
    // include the release.
    EXPECT_EQ(dragger->DraggedIndex(), 2);
    Frames(3);
    EXPECT_EQ(dragger->DraggedIndex(), -1);
    EXPECT_LE((spline->GetControlPoint(2) - Vector3(-2, 2, 0)).Magnitude(), 0.02f);
    EXPECT_LE((spline->GetControlPoint(4) - Vector3(2, -2, 0)).Magnitude(), 0.02f);
    EXPECT_EQ(spline->GetControlPoint(3), Vector3(0, 0, 0));
    EXPECT_NEAR(spline->GetControlPoint(2).z, 0.0f, 1e-4f) << "on the plane through the point facing the camera";
}

TEST_F(SplineToolsTest, DraggingAJointCarriesItsHandlesAndAMissDragsNothing) {
    // One script with two gestures: frames 1 to 4 drag the joint, frames 10 to 13 press and move
    // at (0, 3). By then the nearest control point is point 1 at (-2, 1), about 2.8 units away.
    Play("1 pointer down " + At({0, 0, 0}) + "\n3 pointer move " + At({0, -1, 0}) + "\n4 pointer up " +
             At({0, -1, 0}) + "\n10 pointer down " + At({0, 3, 0}) + "\n12 pointer move " + At({1, 3, 0}) +
             "\n13 pointer up " + At({1, 3, 0}) + "\n",
         14);
    EXPECT_LE((spline->GetControlPoint(3) - Vector3(0, -1, 0)).Magnitude(), 0.02f);
    // The joint moved by (0, -1) and both handles must move by the same amount: (-1, 1) becomes
    // (-1, 0) and (1, -1) becomes (1, -2).
    EXPECT_LE((spline->GetControlPoint(2) - Vector3(-1, 0, 0)).Magnitude(), 0.02f);
    EXPECT_LE((spline->GetControlPoint(4) - Vector3(1, -2, 0)).Magnitude(), 0.02f);
    EXPECT_EQ(spline->GetControlPoint(0), Vector3(-3, 0, 0)) << "the press far from every point took none";
}

}  // namespace
