#pragma once
// A group setting for a UI element and everything under it: opacity (multiplied
// into every graphic's colour), interactable (buttons and sliders respond) and
// blocks raycasts (graphics can be hit by the pointer). Nested groups multiply
// their opacity and combine their switches, up to a group that ignores its parents.
#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Engine {

class GameObject;

class CanvasGroup : public Behaviour {
    ENGINE_REFLECTED(CanvasGroup)
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    // What the enabled groups at and above an object say about it.
    static float EffectiveAlpha(const GameObject* go);
    static bool IsInteractable(const GameObject* go);
    static bool BlocksRaycasts(const GameObject* go);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace Engine
