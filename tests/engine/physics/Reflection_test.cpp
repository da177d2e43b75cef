// The physics types as templates see them: registered names, fields read into live
// components (settings applied through their setters), materials as assets.
#include <nlohmann/json.hpp>

#include "PhysicsTestContext.h"
#include "engine/assets/Assets.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace PhysicsTest {
namespace {

using ReflectionTest = Context;

TEST_F(ReflectionTest, EveryPhysicsTypeIsRegisteredWithItsFields) {
    // A lower bound, not a full list: extra fields pass, a missing or renamed one fails. Fields
    // common to several colliders, such as isTrigger, must be found through the concrete type's
    // name.
    const std::vector<std::pair<const char*, std::vector<const char*>>> types = {
        {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints",
                       "collisionDetectionMode", "maxAngularVelocity"}},
        {"BoxCollider", {"isTrigger", "sharedMaterial", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"radius", "height", "direction"}},
        {"MeshCollider", {"convex", "vertices", "indices"}},
        {"SpringJoint", {"spring", "damper", "minDistance", "maxDistance", "tolerance", "breakForce", "breakTorque",
                         "enableCollision", "massScale", "connectedMassScale", "anchor", "connectedAnchor",
                         "autoConfigureConnectedAnchor", "connectedBody"}},
        {"FixedJoint", {"connectedBody", "breakForce"}},
        {"ConfigurableJoint", {"axis", "secondaryAxis", "configuredInWorldSpace", "xMotion", "angularXMotion",
                               "targetRotation", "angularXDrive", "angularYZDrive", "slerpDrive", "breakTorque"}},
        {"PhysicMaterial", {"dynamicFriction", "staticFriction", "bounciness", "frictionCombine", "bounceCombine"}},
        {"Rigidbody2D", {"bodyType", "mass", "gravityScale", "constraints"}},
        {"CircleCollider2D", {"isTrigger", "offset", "radius"}},
        {"BoxCollider2D", {"size"}},
        {"PolygonCollider2D", {"points"}},
    };
    for (auto& [name, fields] : types) {
        const Reflection::TypeInfo* t = Reflection::FindType(name);
        // ASSERT, because t is dereferenced next; the fields use EXPECT, so one run reports every
        // missing field of a type.
        ASSERT_NE(t, nullptr) << name;
        for (const char* f : fields) EXPECT_NE(t->FindField(f), nullptr) << name << "." << f;
    }
}

TEST_F(ReflectionTest, FieldsReachTheSimulation) {
    GameObject* go = scene->CreateGameObject("ball");
    std::string error;
    // The component is made by name and belongs to no game object yet. The move below hands over
    // ownership and leaves rbOwned empty, so later code has to use rb. The static_cast holds
    // because the name asked for is "Rigidbody".
    auto rbOwned = Reflection::CreateComponent("Rigidbody", error);
    ASSERT_TRUE(rbOwned) << error;
    auto* rb = static_cast<Rigidbody*>(go->AddComponent(std::move(rbOwned)));
    go->AddComponent<SphereCollider>();
    // Enum fields take the enumerator's name as text; the getters below confirm that the value
    // reached the component.
    ASSERT_TRUE(Reflection::SetField(rb, "constraints", "FreezePositionY", error)) << error;
    ASSERT_TRUE(Reflection::SetField(rb, "collisionDetectionMode", "ContinuousDynamic", error)) << error;
    ASSERT_TRUE(Reflection::SetField(rb, "mass", 2.5, error)) << error;
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionY);
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
    // Combined constraint bits are read by number.
    ASSERT_TRUE(Reflection::SetField(rb, "constraints", 80, error)) << error;
    EXPECT_EQ(int(rb->constraints()), 80);
    // Needed before stepping: 80 freezes two rotation axes and no position, so the ball would drop
    // about 0.82 in the 20 steps (9.81 * 0.02^2 * 20 * 21 / 2).
    ASSERT_TRUE(Reflection::SetField(rb, "constraints", "FreezePositionY", error));
    // The body is in the simulation and keeps to its frozen axis.
    Simulate(20);
    EXPECT_FLOAT_EQ(go->transform()->position().y, 0.0f);
    // Bad values name the field.
    EXPECT_FALSE(Reflection::SetField(rb, "collisionDetectionMode", "Sometimes", error));
    EXPECT_NE(error.find("collisionDetectionMode"), std::string::npos) << error;
    EXPECT_FALSE(Reflection::SetField(rb, "weight", 1, error));
}

TEST_F(ReflectionTest, SpringSettingsCopyLikeTheMercuryDoes) {
    GameObject* a = CreateSphere("a", Vector3::zero, 0.2f, Kind::Dynamic);
    GameObject* b = CreateSphere("b", Vector3(1, 0, 0), 0.2f, Kind::Dynamic);
    auto* joint = a->AddComponent<SpringJoint>();
    std::string error;
    // The numbers are deliberately mixed, since whole ones such as 90 are stored as JSON integers
    // and must still fill float fields. The doubled braces around "ref" make an object with one
    // key; a single pair would become an array of two values.
    const nlohmann::json settings = {{"spring", 90},     {"damper", 5},       {"maxDistance", 0.45},
                                     {"breakForce", 600}, {"breakTorque", 1e30}, {"connectedMassScale", 2},
                                     {"connectedBody", {{"ref", Body(b)->GetInstanceID()}}}};
    // A json object iterates its keys in sorted order, not as written above, so breakForce is set
    // first and spring last. The settings must therefore work in an order the caller does not
    // choose.
    for (auto& [k, v] : settings.items()) ASSERT_TRUE(Reflection::SetField(joint, k, v, error)) << k << ": " << error;
    EXPECT_FLOAT_EQ(joint->spring(), 90.0f);
    EXPECT_FLOAT_EQ(joint->maxDistance(), 0.45f);
    EXPECT_FLOAT_EQ(joint->connectedMassScale(), 2.0f);
    // The reference was given as an instance id and has to resolve to the very same live
    // component.
    EXPECT_EQ(joint->connectedBody(), Body(b));
    nlohmann::json out;
    // The way back: the field is read out as JSON, so a value set by name can also be saved by
    // name.
    ASSERT_TRUE(Reflection::GetField(joint, "breakForce", out, error));
    EXPECT_EQ(out.get<float>(), 600.0f);
}

TEST_F(ReflectionTest, MaterialsLoadAsSharedAssets) {
    std::string error;
    auto boulder = Assets::TryLoad<PhysicMaterial>("Prefabs/PhysicMaterials/Boulder", error);
    ASSERT_TRUE(boulder) << error;
    // The expected number comes from the asset's own data, so editing that material means updating
    // this test.
    EXPECT_FLOAT_EQ(boulder->bounciness, 0.05f);
    // Loading the same path again must give the same object, not an equal copy; whoever changes it
    // changes it for all its users.
    EXPECT_EQ(Assets::TryLoad<PhysicMaterial>("Prefabs/PhysicMaterials/Boulder", error), boulder);
    GameObject* go = CreateBox("crate", Vector3::zero, Vector3::one, Kind::Static);
    auto* box = go->GetComponent<BoxCollider>();
    // A material field is set by asset path and goes through the same sharing, which the
    // comparison with boulder confirms.
    ASSERT_TRUE(Reflection::SetField(box, "sharedMaterial", "Prefabs/PhysicMaterials/Boulder", error)) << error;
    EXPECT_EQ(box->sharedMaterial(), boulder);
    EXPECT_FLOAT_EQ(box->material().bounciness, 0.05f);
    // A missing asset gives an empty result and a message that names the path, without ending the
    // test.
    EXPECT_FALSE(Assets::TryLoad<PhysicMaterial>("Prefabs/PhysicMaterials/NoSuchMaterial", error));
    EXPECT_NE(error.find("NoSuchMaterial"), std::string::npos) << error;
}

}  // namespace
}  // namespace PhysicsTest
