#pragma once
// The UI event system: turns the frame's pointers (each touch, or the mouse when
// there are no touches) into events for the topmost object under each pointer.
//
// Every frame, after input is sampled and before Update, for each pointer: ask
// every raycaster module for what lies under it and sort the results (topmost
// first); send exit/enter to the objects the pointer left or entered (each object
// up the hierarchy to the common parent); on a press send down to the first
// object up the hierarchy that handles it, on movement begin-drag/drag (a drag
// starts past a threshold of 10 pixels, unless the handler opts out), on release
// up to the pressed object, click when it is released over the object it was
// pressed on, and end-drag.
//
// Raycaster modules are Behaviours derived from BaseRaycaster: they take part
// while enabled (GraphicRaycaster hits a canvas's graphics; the game adds its own).
// A scene without an EventSystem object gets a built-in one.
#include <climits>
#include <map>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Engine {

class BaseRaycaster;
class Camera;

// One hit of a raycaster module.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0;
    float index = 0;        // order of the hit within its raycast
    int depth = 0;          // drawing depth: larger is on top
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;
    bool isValid() const { return gameObject && module; }
    void Clear() { *this = RaycastResult(); }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// The state of one pointer, handed to every event handler.
class PointerEventData {
public:
    int pointerId = -1;  // -1 the mouse; touches use their finger id
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    PointerButton button = PointerButton::Left;
    Ref<GameObject> pointerEnter;     // the object the pointer is over (the topmost hit)
    Ref<GameObject> pointerPress;     // the object that received the down event
    Ref<GameObject> rawPointerPress;  // the object hit at the press
    Ref<GameObject> pointerDrag;      // the object receiving drags
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool hasBeenProcessed = false;  // cast at least once (see EventSystem::ProcessPointer)
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;
    // Set by a handler to stop the event going further (not used by the built-in handlers).
    bool used = false;
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
};

// Handler interfaces, implemented by components.
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

namespace ExecuteEvents {
// Calls the handler on every running component of the object that implements it;
// false when none does. The handlers are gathered before the first is called (a
// handler may add components to the object), without a list on the heap for the
// few an object has.
template <class H>
bool Execute(GameObject* go, PointerEventData& data, void (H::*method)(PointerEventData&)) {
    if (!go) return false;
    struct Found {
        Ref<Component> component;
        H* handler = nullptr;
    };
    constexpr size_t kInline = 8;
    Found inline_[kInline];
    std::vector<Found> more;
    size_t n = 0;
    go->ForEachComponent([&](Component* c) {
        auto* h = dynamic_cast<H*>(c);
        if (!h) return;
        if (n < kInline) inline_[n] = {c, h};
        else more.push_back({c, h});
        ++n;
    });
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const Found& f = i < kInline ? inline_[i] : more[i - kInline];
        Component* c = f.component.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        (f.handler->*method)(data);
        any = true;
    }
    return any;
}
// The object itself or its nearest ancestor with a running component implementing H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* o = go; o; o = o->Parent()) {
        bool found = false;
        o->ForEachComponent([&](Component* c) { found = found || (dynamic_cast<H*>(c) && c->isActiveAndEnabled()); });
        if (found) return o;
    }
    return nullptr;
}
// Sends the event to GetEventHandler<H>(go); returns that object (or nullptr).
template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, void (H::*method)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, data, method);
    return target;
}
}  // namespace ExecuteEvents

// Base of raycaster modules. Subclasses that override OnEnable/OnDisable call the base.
class BaseRaycaster : public Behaviour {
public:
    // The camera whose view the raycaster works in (nullptr for screen space).
    virtual Camera* eventCamera() const { return nullptr; }
    // Appends what lies under the pointer.
    virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
    // Modules with a higher priority sort first.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Running modules in the order they were enabled.
    static std::vector<BaseRaycaster*> All();
    // Calls f on each of them, in the same order, without building a list.
    template <class F>
    static void ForEachRunning(F&& f);
};

namespace Detail {
std::vector<Ref<BaseRaycaster>>& Raycasters();
}

template <class F>
void BaseRaycaster::ForEachRunning(F&& f) {
    auto& all = Detail::Raycasters();
    // By index and count as it was: a module enabled by a cast waits for the next one.
    for (size_t i = 0, n = all.size(); i < n && i < all.size(); ++i)
        if (BaseRaycaster* r = all[i].Get(); r && r->isActiveAndEnabled()) f(r);
}

class EventSystem : public Behaviour {
    ENGINE_REFLECTED(EventSystem)
public:
    ~EventSystem() override;
    // The last enabled event system of the scene, or the built-in one.
    static EventSystem* current();

    int pixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int px) { dragThreshold_ = px; }

    // Every running raycaster module's hits, topmost first.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
    // Whether a screen position (pixels) lies over anything a raycaster hits.
    bool IsPointerOverUI(Vector2 position);
    // Whether the mouse (or any touch) is over a UI object this frame.
    bool IsPointerOverGameObject() const;
    // The state of a pointer (-1 mouse, finger ids for touches); nullptr when unknown.
    const PointerEventData* GetPointerData(int pointerId) const;

    // One frame of event processing (the UI subsystem calls it after input sampling).
    void Process();
    // Forgets every pointer (sending exit events), e.g. when the scene changes.
    void Reset();

    void OnEnable() override;
    void OnDisable() override;

    // The order of two hits (true when a sorts before b).
    static bool SortsBefore(const RaycastResult& a, const RaycastResult& b);

private:
    PointerEventData& Pointer(int id, bool& created);
    void ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void Press(PointerEventData& data, GameObject* over);
    void Release(PointerEventData& data, GameObject* over);
    void Drag(PointerEventData& data);

    int dragThreshold_ = 10;
    std::map<int, PointerEventData> pointers_;
    std::vector<RaycastResult> scratch_;
    std::vector<int> ended_;  // fingers lifted this frame (storage reused)
};

// Shorthand: EventSystem::current()->IsPointerOverUI(position).
bool IsPointerOverUI(Vector2 position);

}  // namespace Engine
