// Trigger and solid contact reports: counts, both sides, exits of colliders that
// leave the simulation, compounds, layers, and continuous collision detection.
#include "PhysicsTestContext.h"

namespace PhysicsTest {
namespace {

using ContactTest = Context;

// A ball of radius 0.5 moves along x at 5 m/s (0.1 per step) from x = 0.05 through a
// trigger box of size 2 at x = 5. It overlaps while its centre lies in (3.5, 6.5):
// at the starts of 30 consecutive steps (3.55 .. 6.45).
struct PassCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and made of
    // characters that googletest accepts.
    const char* name;
    bool ballIsTrigger;
};

class PassThrough : public ContactTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassThrough, ReportsEnterStaysAndExitOnBothSides) {
    Physics::SetGravity(Vector3::zero);
    GameObject* zone = CreateBox("zone", Vector3(5, 0, 0), Vector3(2, 2, 2), Kind::Static);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* ball = CreateSphere("ball", Vector3(0.05f, 0, 0), 0.5f, Kind::Dynamic);
    // A pair reports as a trigger as soon as one side is one, so both cases expect the same
    // counts; the collision count of 0 below would catch a solid ball that also reported a
    // collision.
    ball->GetComponent<SphereCollider>()->SetIsTrigger(GetParam().ballIsTrigger);
    Body(ball)->SetVelocity(Vector3(5, 0, 0));
    auto* zoneLog = zone->AddComponent<Recorder>();
    auto* ballLog = ball->AddComponent<Recorder>();
    // 100 steps carry the ball to x = 10.05, well past 6.5, so the exit falls inside the run.
    Simulate(100);
    for (Recorder* r : {zoneLog, ballLog}) {
        EXPECT_EQ(r->triggerEnter, 1);
        // The 30 overlapping steps split into one enter and 29 stays; a step that reported both
        // would give 30 here.
        EXPECT_EQ(r->triggerStay, 29);
        EXPECT_EQ(r->triggerExit, 1);
        EXPECT_EQ(r->collisionEnter, 0);
        // An exact match: it fixes the order and also fails on a second enter or exit.
        EXPECT_EQ(r->journal, (std::vector<std::string>{"enter", "exit"}));
    }
    for (Collider* c : zoneLog->others) EXPECT_EQ(c, ball->GetComponent<Collider>());
    for (Collider* c : ballLog->others) EXPECT_EQ(c, zone->GetComponent<Collider>());
    // The trigger did not slow the ball.
    EXPECT_NEAR(Body(ball)->velocity().x, 5.0f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PassThrough,
                         ::testing::Values(PassCase{"SolidBall", false}, PassCase{"TriggerBall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, StaticTriggersDoNotReportStaticColliders) {
    GameObject* zone = CreateBox("zone", Vector3::zero, Vector3(2, 2, 2), Kind::Static);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // The wall lies wholly inside the zone, so the missing report comes from both being static and
    // not from a lack of overlap.
    CreateBox("wall", Vector3::zero, Vector3::one, Kind::Static);
    auto* log = zone->AddComponent<Recorder>();
    Simulate(5);
    EXPECT_EQ(log->triggerEnter, 0);
}

struct LeaveCase {
    const char* name;
    // Selects the branch in ProducesItsExit; the checks there compare against these numbers, so a
    // new way needs a branch and its own expectations.
    int how;  // 0 destroy the object now, 1 disable the collider, 2 deactivate the object, 3 destroy at frame end
};

class LeavingCollider : public ContactTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingCollider, ProducesItsExit) {
    // Without gravity the ball rests at the centre of the zone, so only its removal can end the
    // contact.
    Physics::SetGravity(Vector3::zero);
    GameObject* zone = CreateBox("zone", Vector3::zero, Vector3(4, 4, 4), Kind::Static);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* ball = CreateSphere("ball", Vector3::zero, 0.5f, Kind::Dynamic);
    auto* ballLog = ball->AddComponent<Recorder>();
    // Fetched while the ball is alive. Later code uses this pointer and ballLog only in the
    // disable case, because in both destroy cases they are gone with the ball.
    Collider* ballCollider = ball->GetComponent<Collider>();
    Simulate(3);
    ASSERT_EQ(zoneLog->triggerEnter, 1);
    // Three steps give one enter and two stays. ASSERT ends the test here if the overlap never
    // began, since the exit checks would mean nothing then.
    ASSERT_EQ(zoneLog->triggerStay, 2);
    const int how = GetParam().how;
    if (how == 0) Object::DestroyImmediate(ball);
    if (how == 1) ballCollider->SetEnabled(false);
    if (how == 2) ball->SetActive(false);
    if (how == 3) {
        Object::Destroy(ball);
        Simulate(1);  // still there until the end of the frame
        EXPECT_EQ(zoneLog->triggerStay, 3);
        // Plays the end of the frame, where the destruction requested above is carried out.
        // Without it the ball would go on overlapping and no exit would come.
        scene->FlushDestroys();
    }
    // More steps than the exit needs, so an exit repeated on a later step would show up in the
    // count.
    Simulate(3);
    EXPECT_EQ(zoneLog->triggerExit, 1);
    EXPECT_EQ(zoneLog->triggerEnter, 1);
    // The other side is named while it exists.
    if (how == 1) {
        EXPECT_EQ(zoneLog->others.back(), ballCollider);
        EXPECT_EQ(ballLog->triggerExit, 1);  // its behaviours still run
    } else if (how == 0 || how == 3) {
        // The exit still arrives after the ball is gone, so a handler must be ready for a null
        // collider.
        EXPECT_EQ(zoneLog->others.back(), nullptr);
    }
    if (how == 1) {
        // Switched on again it enters again.
        ballCollider->SetEnabled(true);
        // Disabling has ended the old pair, so a single step yields a new enter and not another
        // stay.
        Simulate(1);
        EXPECT_EQ(zoneLog->triggerEnter, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingCollider,
                         ::testing::Values(LeaveCase{"DestroyImmediate", 0}, LeaveCase{"Disable", 1},
                                           LeaveCase{"Deactivate", 2}, LeaveCase{"DestroyAtFrameEnd", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, DestroyInsideAReportIsSafe) {
    Physics::SetGravity(Vector3::zero);
    GameObject* zone = CreateBox("zone", Vector3::zero, Vector3(4, 4, 4), Kind::Static);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* log = zone->AddComponent<Recorder>();
    std::vector<GameObject*> balls;
    // The balls sit at x = -0.5, 0 and 0.5. With radius 0.2 they leave gaps of 0.1 between them,
    // so each touches the zone and none touches another ball.
    for (int i = 0; i < 3; ++i) balls.push_back(CreateSphere("ball", Vector3(float(i) * 0.5f - 0.5f, 0, 0), 0.2f, Kind::Dynamic));
    // The first report destroys every ball at once, the reports still queued included.
    log->onTriggerEnter = [&](Collider*) {
        for (GameObject* b : balls)
            if (b) Object::DestroyImmediate(b);
        // The lambda holds the vector by reference. Clearing its entries lets a further report
        // pass over them instead of destroying dead objects again.
        balls.assign(3, nullptr);
    };
    Simulate(3);
    // Three balls entered in the same step, but the two reports still waiting are dropped once
    // their balls are destroyed.
    EXPECT_EQ(log->triggerEnter, 1);
    // The exits are counted per pair: all three arrive, even for the two balls whose enter was
    // never delivered.
    EXPECT_EQ(log->triggerExit, 3);
    // The zone is still there, so the zero also shows that a static collider does not count as a
    // body.
    EXPECT_EQ(Physics::bodyCount(), 0);
}

TEST_F(ContactTest, TriggerToggledAtRunTimeChangesTheReports) {
    GameObject* ground = CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), Kind::Static);
    // The centre is one radius above the ground's top at y = 0, so the ball starts in contact and
    // does not have to fall first.
    GameObject* ball = CreateSphere("ball", Vector3(0, 0.5f, 0), 0.5f, Kind::Dynamic);
    auto* log = ball->AddComponent<Recorder>();
    Simulate(10);
    EXPECT_EQ(log->collisionEnter, 1);
    EXPECT_EQ(log->triggerEnter, 0);
    ground->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // The boxes still overlap, but the kind of contact has changed: the solid one ends with its
    // exit and a trigger one begins with its enter.
    Simulate(2);
    EXPECT_EQ(log->collisionExit, 1);
    EXPECT_EQ(log->triggerEnter, 1);
    Simulate(60);
    EXPECT_LT(ball->transform()->position().y, -1.0f);  // it fell through
}

TEST_F(ContactTest, SolidContactReportsEnterWithItsRecordAndExit) {
    CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), Kind::Static);
    GameObject* ball = CreateSphere("ball", Vector3(0, 2.0f, 0), 0.5f, Kind::Dynamic);
    auto* log = ball->AddComponent<Recorder>();
    // Falling from centre height 2 to 0.5 takes about 0.55 s, or 28 steps. The rest of the 60 lets
    // the ball settle, so a bounce that broke the contact would raise the counts.
    Simulate(60);
    ASSERT_EQ(log->collisionEnter, 1);
    const Collision& c = log->lastEnter;
    EXPECT_EQ(c.gameObject->name(), "ground");
    // The ground has a collider but no Rigidbody, so the record names its object and leaves the
    // body null.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.thisCollider, ball->GetComponent<Collider>());
    ASSERT_GE(c.contactCount(), 1);
    // The record is seen from the ball: the normal points from the ground towards it, straight up.
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3);
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.05f);
    // Fell 1.5 m: it approached at about sqrt(2 g h) = 5.4 m/s and was stopped.
    EXPECT_NEAR(c.relativeVelocity.y, -std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    // Most of its momentum went in that step (the rest closes the last gap).
    EXPECT_GT(c.impulse.y, 0.7f * std::sqrt(2 * 9.81f * 1.5f));
    // An impulse is compared with a speed here, which fits a ball of mass 1: the two bounds are
    // about 3.8 and 6.0 for an approach at 5.4 m/s. Another mass would need a factor in both.
    EXPECT_LT(c.impulse.y, 1.1f * std::sqrt(2 * 9.81f * 1.5f));
    EXPECT_EQ(log->collisionExit, 0);
    // At 8 m/s the ball rises about 0.75 m in the five steps, so it leaves the ground and cannot
    // land again before the check.
    Body(ball)->SetVelocity(Vector3(0, 8, 0));
    Simulate(5);
    EXPECT_EQ(log->collisionExit, 1);
}

// Collision reports of a child collider also reach the body's object; trigger
// reports stay on the collider's object.
TEST_F(ContactTest, CompoundReportsReachTheBodyObject) {
    CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), Kind::Static);
    GameObject* zone = CreateBox("zone", Vector3(0, 2, 0), Vector3(4, 1, 4), Kind::Static);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* body = Create("body", Vector3(0, 4, 0), Kind::Dynamic);
    GameObject* child = scene->CreateGameObject("child");
    child->transform()->SetParent(body->transform(), false);
    // The sphere hangs below the body's origin, so its centre starts at y = 3.5. It must cross the
    // zone, which spans y = 1.5 to 2.5, before it lands.
    child->transform()->SetLocalPosition(Vector3(0, -0.5f, 0));
    child->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* bodyLog = body->AddComponent<Recorder>();
    auto* childLog = child->AddComponent<Recorder>();
    Simulate(150);
    EXPECT_EQ(childLog->collisionEnter, 1);
    EXPECT_EQ(bodyLog->collisionEnter, 1);
    // The body's report names the child's collider, which lets a handler on the body tell which
    // part was hit.
    EXPECT_EQ(bodyLog->lastEnter.thisCollider, child->GetComponent<Collider>());
    EXPECT_EQ(childLog->triggerEnter, 1);
    // At rest the sphere reaches up to y = 1, below the zone's lower face at 1.5, so the exit has
    // come by the end of the run.
    EXPECT_EQ(childLog->triggerExit, 1);
    EXPECT_EQ(bodyLog->triggerEnter, 0);
    // The child has no Rigidbody of its own; its collider belongs to the one on its parent.
    EXPECT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), Body(body));
    // The body rests on its child's sphere.
    EXPECT_NEAR(body->transform()->position().y, 1.0f, 0.03f);
}

// The reports of one step come pair by pair in the order the colliders entered the
// simulation (the earlier collider's side first, each object's behaviours in their
// order), whatever order the pairs began touching in: here the balls enter the zone
// in a shuffled order, so the solver's own list of pairs runs in neither order.
struct OrderCase {
    const char* name;
    int balls;
    bool zoneFirst;    // the zone's collider is made before the balls' (else after)
    int zoneJournals;  // behaviours on the zone
    friend std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.name; }
};

// "receiver<other", one line of the journal.
std::string JournalLine(const std::string& receiver, const std::string& other) {
    std::string line = receiver;
    line += '<';
    line += other;
    return line;
}

// The name under which the zone's k-th behaviour writes.
std::string ZoneTag(int k) {
    std::string tag = "zone";
    if (k > 0) tag += std::to_string(k);
    return tag;
}

// Writes a line for every trigger stay into a list shared by all.
class StayJournal : public Behaviour {
public:
    std::vector<std::string>* into = nullptr;
    std::string tag;
    void OnTriggerStay(Collider* other) override { into->push_back(JournalLine(tag, other->gameObject()->name())); }
};

class ReportOrder : public ContactTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ReportOrder, FollowsThePairsNotTheOrderTheyBegan) {
    const OrderCase& p = GetParam();
    Physics::SetGravity(Vector3::zero);
    std::vector<std::string> journal;
    GameObject* zone = nullptr;
    auto makeZone = [&] {
        zone = CreateBox("zone", Vector3::zero, Vector3(40, 2, 2), Kind::Static);
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    };
    if (p.zoneFirst) makeZone();
    std::vector<GameObject*> balls;
    for (int i = 0; i < p.balls; ++i) {
        // The zone's side is at x = -20; ball i is the (3i mod n)-th to enter.
        const int rank = (3 * i) % p.balls;
        std::string name = "b";
        name += std::to_string(i);
        GameObject* ball = CreateSphere(name, Vector3(-20.5f - 0.6f * float(rank), 0, 0), 0.2f, Kind::Dynamic);
        Body(ball)->SetVelocity(Vector3(5, 0, 0));
        auto* j = ball->AddComponent<StayJournal>();
        j->into = &journal;
        j->tag = ball->name();
        balls.push_back(ball);
    }
    if (!p.zoneFirst) makeZone();
    for (int k = 0; k < p.zoneJournals; ++k) {
        auto* j = zone->AddComponent<StayJournal>();
        j->into = &journal;
        j->tag = ZoneTag(k);
    }
    Simulate(150);  // every ball is inside, none has left
    for (GameObject* b : balls) {
        const float x = b->transform()->position().x;
        ASSERT_TRUE(x > -19.5f && x < 19.5f) << b->name() << " at " << x;
    }
    journal.clear();
    Simulate(1);
    std::vector<std::string> expected;
    for (GameObject* b : balls) {
        std::vector<std::string> zoneSide;
        for (int k = 0; k < p.zoneJournals; ++k) zoneSide.push_back(JournalLine(ZoneTag(k), b->name()));
        const std::string ballSide = JournalLine(b->name(), "zone");
        if (p.zoneFirst) {
            expected.insert(expected.end(), zoneSide.begin(), zoneSide.end());
            expected.push_back(ballSide);
        } else {
            expected.push_back(ballSide);
            expected.insert(expected.end(), zoneSide.begin(), zoneSide.end());
        }
    }
    EXPECT_EQ(journal, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportOrder,
                         ::testing::Values(OrderCase{"FewZoneFirst", 5, true, 1}, OrderCase{"FewZoneLast", 5, false, 1},
                                           OrderCase{"ManyZoneFirst", 20, true, 2},
                                           OrderCase{"ManyZoneLast", 20, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayerCase {
    bool ignore;
    bool fallsThrough;
};

class LayerMatrix : public ContactTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrix, FiltersCollisionsAndReports) {
    GameObject* ground = CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), Kind::Static);
    // Ground and zone share layer 9, so one entry of the matrix decides both the solid contact and
    // the trigger report.
    ground->SetLayer(9);
    GameObject* zone = CreateBox("zone", Vector3(0, 3, 0), Vector3(4, 1, 4), Kind::Static);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    zone->SetLayer(9);
    GameObject* ball = CreateSphere("ball", Vector3(0, 5, 0), 0.5f, Kind::Dynamic);
    ball->SetLayer(8);
    auto* log = ball->AddComponent<Recorder>();
    Physics::IgnoreLayerCollision(8, 9, GetParam().ignore);
    // Asked with the layers swapped: the matrix is symmetric, and an entry set for (8, 9) must
    // read the same for (9, 8).
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 8), GetParam().ignore);
    // Bit n of a layer's mask is set while the layer collides with layer n, so ignoring the pair
    // clears bit 9 of layer 8's mask.
    EXPECT_EQ((Physics::GetLayerCollisionMask(8) >> 9) & 1, GetParam().ignore ? 0 : 1);
    // Three seconds. The ball needs about one to come from y = 5 to rest at 0.5; with the pair
    // ignored it is far below -1 by then.
    Simulate(150);
    EXPECT_EQ(ball->transform()->position().y < -1.0f, GetParam().fallsThrough);
    EXPECT_EQ(log->triggerEnter, GetParam().ignore ? 0 : 1);
    EXPECT_EQ(log->collisionEnter, GetParam().ignore ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Matrix, LayerMatrix, ::testing::Values(LayerCase{false, false}, LayerCase{true, true}));

TEST_F(ContactTest, LayerChangesTakeEffectAtRunTime) {
    Physics::IgnoreLayerCollision(8, 9);
    GameObject* ground = CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), Kind::Static);
    ground->SetLayer(9);
    // The ball starts 5 cm inside the ground. A colliding pair would push it up to 0.5, while an
    // ignored one lets it sink below 0.4.
    GameObject* ball = CreateSphere("ball", Vector3(0, 0.45f, 0), 0.5f, Kind::Dynamic);
    ball->SetLayer(8);
    Simulate(5);
    EXPECT_LT(ball->transform()->position().y, 0.4f);
    ball->SetLayer(0);
    // The ball has sunk into the ground by now, so it is lifted clear and its fall speed cleared;
    // the next check then sees an ordinary landing.
    Body(ball)->SetPosition(Vector3(0, 2, 0));
    Body(ball)->SetVelocity(Vector3::zero);
    Simulate(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
    // Restoring the pair in the matrix lets the ignored layers collide again.
    Physics::IgnoreLayerCollision(8, 9, false);
    ball->SetLayer(8);
    // The ball already stands on the ground when its layer changes, and must stay there. If the
    // pair were still ignored, one second would drop it by almost 5 m.
    Simulate(50);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
}

struct CcdCase {
    CollisionDetectionMode mode;
    bool stopsAtWall;
};

class FastSphere : public ContactTest, public ::testing::WithParamInterface<CcdCase> {};

// A 0.1 m sphere at 150 m/s moves 3 m per step; a 5 cm wall lies between two of its
// steps. The discrete mode steps over it, the continuous modes stop at it.
TEST_P(FastSphere, MeetsAThinWallUnlessDiscrete) {
    Physics::SetGravity(Vector3::zero);
    // The wall spans x = 4.975 to 5.025. The ball's steps end at x = 3 and then 6, and with a
    // radius of 0.1 it touches the wall at neither.
    CreateBox("wall", Vector3(5, 0, 0), Vector3(0.05f, 4, 4), Kind::Static);
    GameObject* ball = CreateSphere("ball", Vector3(0, 0, 0), 0.1f, Kind::Dynamic);
    Body(ball)->SetCollisionDetectionMode(GetParam().mode);
    Body(ball)->SetVelocity(Vector3(150, 0, 0));
    // Unhindered the ball would reach x = 15, so the comparison with 5 separates passing from
    // stopping by a wide margin.
    Simulate(5);
    const float x = ball->transform()->position().x;
    if (GetParam().stopsAtWall) EXPECT_LT(x, 5.0f);
    else EXPECT_GT(x, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, FastSphere,
                         ::testing::Values(CcdCase{CollisionDetectionMode::Discrete, false},
                                           CcdCase{CollisionDetectionMode::Continuous, true},
                                           CcdCase{CollisionDetectionMode::ContinuousDynamic, true},
                                           CcdCase{CollisionDetectionMode::ContinuousSpeculative, true}));

TEST_F(ContactTest, MaterialsCombineBounciness) {
    auto bouncy = std::make_shared<PhysicMaterial>(0.6f, 0.6f, 1.0f);
    // Maximum takes the larger value of the two colliders, so the ball's bounciness counts in full
    // against a ground with no material set.
    bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
    CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), Kind::Static);
    GameObject* ball = CreateSphere("ball", Vector3(0, 3, 0), 0.5f, Kind::Dynamic);
    GameObject* dull = CreateSphere("dull", Vector3(3, 3, 0), 0.5f, Kind::Dynamic);
    ball->GetComponent<Collider>()->SetSharedMaterial(bouncy);
    float highest = 0, highestDull = 0;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        // Stepped one at a time, because the heights have to be sampled between steps.
        Physics::Simulate(0.02f);
        // The first upward speed marks the bounce. Heights before it are skipped, as the starting
        // height of 3 would pass for the highest point of the rebound.
        if (Body(ball)->velocity().y > 0) landed = true;
        if (landed) highest = std::max(highest, ball->transform()->position().y);
        // The dull ball falls from the same height at the same time, so the bouncing ball's flag
        // marks its landing too.
        if (landed) highestDull = std::max(highestDull, dull->transform()->position().y);
    }
    EXPECT_GT(highest, 2.5f);     // back up near its start
    EXPECT_LT(highestDull, 0.6f);  // never left the ground
    // With two different modes one takes precedence: Minimum beats Average, giving min(0.2, 0.6) =
    // 0.2 where the average would be 0.4.
    EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Minimum),
                    0.2f);
    // Multiply beats Average in the same way: 0.2 * 0.5 = 0.1 and not 0.35. The stronger mode
    // stands first here and second above, so the order of the arguments does not decide it.
    EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Multiply, 0.5f, PhysicMaterialCombine::Average),
                    0.1f);
}

}  // namespace
}  // namespace PhysicsTest
