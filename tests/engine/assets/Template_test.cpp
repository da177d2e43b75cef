// Templates: the write/instantiate round trip, wiring and Awake inside the call,
// nested templates with overrides, live clones, and scene assets (the application
// running one: tests/engine/app).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "tests/engine/assets/TestTypes.h"

using namespace Engine;
using namespace AssetTest;
using nlohmann::json;

namespace {

using TemplateTest = AssetFixture;

// A small tree whose root probe has a value in every field, references to objects
// and components of the tree, an asset and a nested struct list.
GameObject* BuildSample() {
    // The tree is Root > A > B, with one probe on Root and another on B, so references can run
    // both down the tree and back to its root.
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetLocalPosition({1, 2, 3});
    root->transform()->SetLocalEulerAngles({0, 90, 0});
    GameObject* a = GameObject::Create("A");
    a->transform()->SetParent(root->transform(), false);
    a->SetTag("Player");
    a->SetLayer(5);
    a->transform()->SetLocalScale({2, 2, 2});
    GameObject* b = GameObject::Create("B");
    b->transform()->SetParent(a->transform(), false);
    // B is inactive and its probe is also disabled. These are separate flags, and the round trip
    // checks each of them.
    b->SetActive(false);
    auto* other = b->AddComponent<Probe>();
    other->_int = 99;
    other->SetEnabled(false);

    auto* p = root->AddComponent<Probe>();
    // This field is declared in ProbeBase, so it also exercises the fields inherited from a base
    // class.
    p->_baseValue = 0.25f;
    p->_bool = true;
    p->_int = -7;
    // The cast comes before the shift because shifting a 32-bit int by 40 is undefined. The
    // result, 1099511627776, would be lost if the value passed through 32 bits.
    p->_int64 = int64_t(1) << 40;
    // Above 2147483647, so it would turn negative if it were handled as a signed int.
    p->_uint = 4000000000u;
    p->_byte = 200;
    // Neither 0.1f nor the third below has a short exact decimal form, so writing too few digits
    // would break the exact comparisons made later.
    p->_float = 0.1f;
    p->_double = 1.0 / 3.0;
    p->_string = "text";
    p->_mode = Mode::Fast;
    // High has the value 10 but is the second name in its enum, so mixing up value and position
    // would show.
    p->_level = Level::High;
    p->_vector2 = {1, 2};
    p->_vector3 = {3, 4, 5};
    p->_vector4 = {6, 7, 8, 9};
    p->_vector2Int = {10, -11};
    p->_rotation = Quaternion::Euler(30, 45, 60);
    p->_color = Color(0.5f, 0.25f, 1, 0.75f);
    p->_curve = AnimationCurve::EaseInOut(0, 0, 2, 1);
    p->_gradient.SetKeys({{Color::red, 0}, {Color::blue, 1}}, {{1, 0}, {0.5f, 1}});
    p->_bounds = Bounds({1, 1, 1}, {2, 4, 6});
    p->_floats = {1.5f, -2.5f};
    p->_points = {{1, 0, 0}, {0, 1, 0}};
    p->_object = a;
    p->_transform = b->transform();
    p->_probe = other;
    // The null in the middle must keep its place in the list. The last entry points back to the
    // root, which is why the root gets an id in the written file.
    p->_transforms = {a->transform(), nullptr, root->transform()};
    p->_settings = Assets::Load<TestSettings>("Settings/Shared");
    p->_template = Assets::Load<Template>("Prefabs/Wall");
    p->_surface.factor = 4;
    p->_surfaces = {Surface{Color::green, 2, {1, 2}}, Surface{Color::red, 3, {}}};
    // The mass is private and goes through its setter, unlike the public fields above.
    p->SetMass(6);
    return root;
}

// The tree is written to JSON, read back as a template, instantiated and written again. Equal JSON
// covers everything that is written, but a value lost on writing would be missing from both sides,
// so single fields are checked as well.
TEST_F(TemplateTest, WrittenTreeInstantiatesToTheSameTree) {
    GameObject* original = BuildSample();
    json written = Templates::Write(original);
    ASSERT_TRUE(written.is_object());
    EXPECT_TRUE(Errors().empty());

    auto tmpl = Template::FromJson(written, "written");
    GameObject* copy = Instantiate(*tmpl);
    ASSERT_NE(copy, nullptr) << (Errors().empty() ? "" : Errors().front());
    // Ids are part of the comparison, so writing the copy must number its objects just as writing
    // the original did.
    EXPECT_EQ(Templates::Write(copy), written);

    auto* p = copy->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    GameObject* a = copy->transform()->Find("A")->gameObject();
    GameObject* b = copy->transform()->Find("A/B")->gameObject();
    // References point to the copies, not to the original tree.
    EXPECT_EQ(p->_object.Get(), a);
    EXPECT_EQ(p->_transform.Get(), b->transform());
    EXPECT_EQ(p->_probe.Get(), b->GetComponent<Probe>());
    ASSERT_EQ(p->_transforms.size(), 3u);
    EXPECT_EQ(p->_transforms[0].Get(), a->transform());
    EXPECT_EQ(p->_transforms[1].Get(), nullptr);
    EXPECT_EQ(p->_transforms[2].Get(), copy->transform());
    // Values survive exactly where they can, and assets are the shared ones.
    EXPECT_EQ(p->_float, 0.1f);
    EXPECT_EQ(p->_double, 1.0 / 3.0);
    EXPECT_EQ(p->_uint, 4000000000u);
    EXPECT_EQ(p->mass(), 6.0f);
    // Rotations are compared by angle here because the text form need not restore every bit. Live
    // clones are held to exact equality in a later test.
    EXPECT_LT(Quaternion::Angle(p->_rotation, Quaternion::Euler(30, 45, 60)), 0.01f);
    // This compares pointers: the copy must hold the same loaded asset, not an equal second one.
    EXPECT_EQ(p->_settings, Assets::Load<TestSettings>("Settings/Shared"));
    EXPECT_EQ(p->_surfaces[0].tags, (std::vector<int>{1, 2}));
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 5);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(b->GetComponent<Probe>()->enabled());
    EXPECT_TRUE(Vector3::ExactlyEqual(copy->transform()->localPosition(), {1, 2, 3}));
    // Only referenced objects carry ids in the written file.
    EXPECT_TRUE(written.contains("id"));
    // The root's probe is its first component. The _probe field points to the one on B instead, so
    // nothing refers to this one.
    EXPECT_FALSE(written["components"][0].contains("id"));
}

TEST_F(TemplateTest, AwakeRunsInsideInstantiateAfterAllFieldsAreSet) {
    // The reader comes first and refers forward to a probe built after it.
    auto tmpl = Template::FromJson(json::parse(R"({
        "name": "Root",
        "components": [{"type": "Reader", "fields": {"_source": {"ref": 5}}}],
        "children": [{"name": "Source", "components": [{"type": "Probe", "id": 5, "fields": {"_int": 42}}]}]
    })"), "inline");
    // Instantiating one template twice shows that it keeps no pointers into the first copy.
    GameObject* first = Instantiate(*tmpl);
    GameObject* second = Instantiate(*tmpl);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* r1 = first->GetComponent<Reader>();
    auto* r2 = second->GetComponent<Reader>();
    EXPECT_EQ(r1->seenInAwake, 42);
    EXPECT_FALSE(r1->sourceAwakeBefore);  // woken in build order: the reader first
    // There is one entry for each copy, so Awake ran once per instance, and both ran before
    // Instantiate returned.
    EXPECT_EQ(Reader::Journal(), (std::vector<std::string>{"Reader.Awake Root", "Reader.Awake Root"}));
    // Each copy is wired to its own probe.
    EXPECT_EQ(r1->_source.Get(), first->transform()->Find("Source")->gameObject()->GetComponent<Probe>());
    EXPECT_EQ(r2->_source.Get(), second->transform()->Find("Source")->gameObject()->GetComponent<Probe>());
    EXPECT_NE(r1->_source.Get(), r2->_source.Get());
}

// An inactive root delays Awake but not the wiring. Reading 3 instead of the initial -1 after
// activation shows that the field and the reference were already in place.
TEST_F(TemplateTest, InactiveObjectsWakeWhenActivated) {
    auto tmpl = Template::FromJson(json::parse(R"({
        "name": "Root", "active": false,
        "components": [{"type": "Reader", "fields": {"_source": {"ref": 1}}}, {"type": "Probe", "id": 1, "fields": {"_int": 3}}]
    })"), "inline");
    GameObject* go = Instantiate(*tmpl);
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->GetComponent<Reader>()->awoken());
    go->SetActive(true);
    EXPECT_EQ(go->GetComponent<Reader>()->seenInAwake, 3);
}

TEST_F(TemplateTest, InstantiateUnderAParentUsesLocalValuesOrKeepsTheWorldPose) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    auto tmpl = Template::FromJson(json::parse(R"({"name": "T", "transform": {"position": [1, 0, 0]}})"), "inline");
    // With the parent at x = 10, the template position x = 1 counts as local and gives 11. Passing
    // true on the next line treats it as a world position, so the object stays at 1.
    GameObject* local = Instantiate(*tmpl, parent->transform());
    GameObject* world = Instantiate(*tmpl, parent->transform(), true);
    // The position given here replaces the template's own and is a world position, so the parent's
    // offset of 10 is not added.
    GameObject* posed = Instantiate(*tmpl, Vector3{0, 5, 0}, Quaternion::identity, parent->transform());
    ASSERT_TRUE(local && world && posed);
    EXPECT_EQ(local->transform()->parent(), parent->transform());
    EXPECT_TRUE(local->transform()->position() == Vector3(11, 0, 0));
    EXPECT_TRUE(world->transform()->position() == Vector3(1, 0, 0));
    EXPECT_TRUE(posed->transform()->position() == Vector3(0, 5, 0));
}

// Ids are scoped to the file they are written in. The room uses the wall template for both Left
// and Right, and the checks below tell the wall's own references from those set by the room.
TEST_F(TemplateTest, NestedTemplatesKeepTheirIdsAndTakeOverrides) {
    GameObject* room = Instantiate("Prefabs/Room");
    ASSERT_NE(room, nullptr) << (Errors().empty() ? "" : Errors().front());
    Transform* left = room->transform()->Find("Left");
    Transform* right = room->transform()->Find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->localPosition() == Vector3(-2, 0, 0));

    // Ids inside the wall name the wall's own objects, not the room's id 1.
    auto* leftPanel = left->Find("Panel")->gameObject()->GetComponent<Probe>();
    EXPECT_EQ(leftPanel->_int, 2);
    EXPECT_EQ(leftPanel->_object.Get(), left->gameObject());
    EXPECT_EQ(leftPanel->_probe.Get(), left->gameObject()->GetComponent<Probe>());

    // Overrides: values of the outer file, ids of the outer file.
    GameObject* rightPanel = right->Find("Panel")->gameObject();
    auto* rp = rightPanel->GetComponent<Probe>();
    // The left panel reads 2 and this one 7, so an override changes one use of the template and
    // leaves the shared template alone.
    EXPECT_EQ(rp->_int, 7);
    EXPECT_EQ(rp->_object.Get(), room->transform()->Find("Anchor")->gameObject());
    // A reference that still points into this wall, although _object beside it was redirected to
    // the room's Anchor.
    EXPECT_EQ(rp->_probe.Get(), right->gameObject()->GetComponent<Probe>());
    EXPECT_EQ(right->gameObject()->GetComponent<Probe>()->_string, "overridden");
    EXPECT_FALSE(rightPanel->activeSelf());
    // The id beside "template" names the nested root in the outer file.
    auto* watcher = room->transform()->Find("Watcher")->gameObject()->GetComponent<Probe>();
    EXPECT_EQ(watcher->_object.Get(), left->gameObject());
}

// Cloning works on live objects instead of a file. A reference to something inside the copied
// subtree must move to its copy, while one to anything else must keep its target.
TEST_F(TemplateTest, CloneRemapsInsideReferencesAndKeepsOutsideOnes) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = GameObject::Create("Original");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(original->transform(), false);
    auto* p = original->AddComponent<Probe>();
    auto* cp = child->AddComponent<Probe>();
    // This type has no reflection entry, so it cannot be copied. The clone must leave it out, log
    // one error and still copy the rest.
    original->AddComponent<Unregistered>();
    p->_object = outside;
    p->_probe = cp;
    p->_transforms = {child->transform(), outside->transform()};
    p->_settings = Assets::Load<TestSettings>("Settings/Shared");
    // The odd angles and axes give components that are not round numbers, so a detour through
    // Euler angles or shortened text would change their bits.
    p->_rotation = Quaternion::AngleAxis(33.3f, Vector3(0.3f, 0.5f, 0.8f).Normalized());
    original->transform()->SetLocalRotation(Quaternion::AngleAxis(71.7f, Vector3(0.9f, 0.1f, 0.4f).Normalized()));
    // An asset made in code has no path; the copy still shares it.
    cp->_settings = std::make_shared<TestSettings>();
    cp->_int = 5;
    cp->_object = original;

    GameObject* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    auto* q = copy->GetComponent<Probe>();
    auto* qc = copy->transform()->Find("Child")->gameObject()->GetComponent<Probe>();
    EXPECT_EQ(q->_object.Get(), outside);
    EXPECT_EQ(q->_probe.Get(), qc);
    EXPECT_EQ(q->_transforms[0].Get(), qc->transform());
    EXPECT_EQ(q->_transforms[1].Get(), outside->transform());
    // A reference from the child back up to the root of the copied tree, which must be remapped
    // too.
    EXPECT_EQ(qc->_object.Get(), copy);
    EXPECT_EQ(qc->_int, 5);
    EXPECT_EQ(q->_settings, p->_settings);
    EXPECT_EQ(qc->_settings, cp->_settings);
    // Rotations are copied bit for bit (fields and transforms).
    EXPECT_TRUE(Quaternion::ExactlyEqual(q->_rotation, p->_rotation));
    EXPECT_TRUE(Quaternion::ExactlyEqual(copy->transform()->localRotation(), original->transform()->localRotation()));
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Unregistered is not registered"), std::string::npos) << Errors()[0];
    // The original is untouched.
    EXPECT_EQ(p->_probe.Get(), cp);

    // Cloning through a component returns the copy's matching component.
    Probe* childCopy = Instantiate(cp);
    ASSERT_NE(childCopy, nullptr);
    EXPECT_NE(childCopy, cp);
    EXPECT_EQ(childCopy->_int, 5);
    EXPECT_EQ(childCopy->_object.Get(), original);  // outside the copied subtree: kept
}

// The original stands at (1, 10, 0) in the world: the holder's y = 10 plus the local x = 1. By
// default the local x is added to the target's 5, giving (6, 0, 0); with true the world position
// is kept under the new parent.
TEST_F(TemplateTest, CloneKeepsTheWorldPoseWhenAsked) {
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 10, 0});
    GameObject* original = GameObject::Create("Original");
    original->transform()->SetParent(holder->transform(), false);
    original->transform()->SetLocalPosition({1, 0, 0});
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({5, 0, 0});
    GameObject* local = Instantiate(original, target->transform());
    GameObject* world = Instantiate(original, target->transform(), true);
    EXPECT_TRUE(local->transform()->position() == Vector3(6, 0, 0));
    EXPECT_TRUE(world->transform()->position() == Vector3(1, 10, 0));
    EXPECT_EQ(world->transform()->parent(), target->transform());
}

TEST_F(TemplateTest, ScenesBuildTheirRootsInOrderAndWakeThem) {
    std::string error;
    ASSERT_TRUE(Templates::LoadScene("Small", scene, error)) << error;
    // The roots are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(scene.roots().size(), 3u);
    EXPECT_EQ(scene.roots()[0]->name(), "A");
    EXPECT_EQ(scene.roots()[2]->name(), "C");
    EXPECT_EQ(scene.roots()[1]->GetComponent<Reader>()->seenInAwake, 5);
    // The third root refers to the first, so ids reach across all roots of a scene file and not
    // just within one tree.
    EXPECT_EQ(scene.roots()[2]->GetComponent<Probe>()->_object.Get(), scene.roots()[0]);

    // A second scene, separate from the active one, shows that a failed load leaves nothing in the
    // scene it was given.
    Scene other("Other");
    EXPECT_FALSE(Templates::LoadScene("Broken", other, error));
    EXPECT_EQ(error, "data/Scenes/Broken.json: /objects/1/components/0/fields/_object/ref: "
                     "no object or component has the id 4 in this file");
    // The fault is in the second object, so whatever was built for the first must have been
    // removed again.
    EXPECT_TRUE(other.roots().empty());
    // The same string is passed again, and the check below looks for the new message in it.
    EXPECT_FALSE(Templates::LoadScene("Nope", other, error));
    EXPECT_NE(error.find("data/Scenes/Nope.json: no such asset file"), std::string::npos) << error;
}

}  // namespace
