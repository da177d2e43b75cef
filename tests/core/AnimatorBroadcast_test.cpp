// The animator's IK pass and animation events reach the broadcaster on its object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AnimatorEventHandlersBroadcast.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using namespace Engine;

TEST(AnimatorBroadcast, IKPassesPerLayerAndEventsReachEverySubscriber) {
    Log::SetStderrEnabled(false);
    Scene scene("AnimatorBroadcast");
    Scene::SetActive(&scene);
    GameObject* rig = scene.CreateGameObject("Rig");
    GameObject* hips = scene.CreateGameObject("Hips");
    hips->transform()->SetParent(rig->transform(), false);
    auto* animator = rig->AddComponent<Animator>();
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName("Step");
    AnimationChannel c;
    c.path = "Hips";
    // Two equal keys hold the bone still; they are there to give the clip a length of one second,
    // so that the event has a timeline to sit on.
    c.times = {0, 1};
    c.values = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    clip->AddChannel(c);
    clip->AddEvent(0.5f, "FootDown");
    animator->AddClip(clip);
    AnimatorLayer base, second;
    base.ikPass = true;
    second.ikPass = true;
    second.weight = 0.5f;
    animator->SetLayers({base, second});
    auto* broadcast = rig->AddComponent<Utilities::AnimatorEventHandlersBroadcast>();
    std::vector<std::string> journal;
    broadcast->OnAnimatorIKHandler.Subscribe([&](int layer) { journal.push_back("ik " + std::to_string(layer)); });
    broadcast->OnAnimationEventHandler.Subscribe([&](const std::string& t) { journal.push_back("a " + t); });
    broadcast->OnAnimationEventHandler.Subscribe([&](const std::string& t) { journal.push_back("b " + t); });
    animator->Update(0.4f);
    animator->Update(0.4f);
    // The first frame covers 0 to 0.4 and the second 0.4 to 0.8, so the event at 0.5 belongs to
    // the second. Within a frame the IK calls come first, in layer order, then the event goes to
    // its subscribers in the order they subscribed.
    EXPECT_EQ(journal, (std::vector<std::string>{"ik 0", "ik 1", "ik 0", "ik 1", "a FootDown", "b FootDown"}));
    // A disabled broadcaster hears nothing.
    journal.clear();
    broadcast->SetEnabled(false);
    // This frame runs from 0.8 to 1.8 and passes the looped event at 1.5, so the silence comes
    // from the disabled component and not from a lack of events.
    animator->Update(1.0f);
    EXPECT_TRUE(journal.empty());
    scene.Clear();
    // The active scene is a plain pointer to a local object, so it is reset before that object
    // goes out of scope.
    Scene::SetActive(nullptr);
}

}  // namespace
