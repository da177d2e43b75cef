/*
 * Turns the frame's touches, or the mouse when there are none, into enter, exit, down, up, click
 * and drag calls on scene objects. Process finds or creates each pointer's stored state and hands
 * it to ProcessPointer, which casts through the enabled raycasters, keeps the topmost hit and then
 * runs Press, Release, HandleEnterExit and Drag as needed. Those steps share the one
 * PointerEventData, so their order matters: what Press records decides what Drag and Release send
 * later. Raycasters and event systems list themselves when enabled, and current() picks the system
 * from that list.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <memory>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(EventSystem);

void EventSystem::Reflect(Reflection::TypeBuilder<EventSystem>& b) {
    b.Field("pixelDragThreshold", &EventSystem::dragThreshold_);
}

namespace Detail {
// Held in enabling order, which is also the order the modules are cast in. The list is built on
// first use, so it doesn't depend on the initialisation order of other statics.
std::vector<Ref<BaseRaycaster>>& Raycasters() {
    static std::vector<Ref<BaseRaycaster>> r;
    return r;
}
}  // namespace Detail

using Detail::Raycasters;

namespace {

// Two presses of the same object within this many seconds count as a double click.
constexpr float kMultiClickTime = 0.3f;

std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> s;
    return s;
}

EventSystem* BuiltIn() {
    static std::unique_ptr<EventSystem> system(new EventSystem());
    return system.get();
}

// Compares squares, which saves a square root. With a threshold of 10, a move of (6, 8) gives 36 +
// 64 = 100 and starts the drag, while (6, 7) gives 85 and does not.
bool ShouldStartDrag(Vector2 press, Vector2 current, float threshold, bool useThreshold) {
    return !useThreshold || (press - current).SqrMagnitude() >= threshold * threshold;
}

// The nearest object at or above both, which may be a or b itself; null when either is null or
// they share no ancestor. For a button and its child label it is the button, so moving between
// them sends the button neither exit nor enter.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->Parent())
        for (GameObject* y = b; y; y = y->Parent())
            if (x == y) return x;
    return nullptr;
}

}  // namespace

// ---- BaseRaycaster ----

void BaseRaycaster::OnEnable() {
    auto& r = Raycasters();
    // Removing first keeps a module from being listed, and so cast, twice; enabling it again moves
    // it to the end.
    EraseRef(r, this);
    r.push_back(this);
}

void BaseRaycaster::OnDisable() {
    EraseRef(Raycasters(), this);
}

void BaseRaycaster::OnDestroy() { OnDisable(); }

std::vector<BaseRaycaster*> BaseRaycaster::All() {
    std::vector<BaseRaycaster*> out;
    for (auto& r : Raycasters())
        if (r && r->isActiveAndEnabled()) out.push_back(r.Get());
    return out;
}

// ---- EventSystem ----

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
    auto& s = Systems();
    // Drops systems that are gone or inactive, so the last entry left is the most recently enabled
    // one that still runs.
    std::erase_if(s, [](const Ref<EventSystem>& x) { return !x || !x->isActiveAndEnabled(); });
    return s.empty() ? BuiltIn() : s.back().Get();
}

void EventSystem::OnEnable() {
    auto& s = Systems();
    EraseRef(s, this);
    s.push_back(this);
}

void EventSystem::OnDisable() {
    EraseRef(Systems(), this);
    // Open drags are ended and hovered objects get their exit before this system stops.
    Reset();
}

bool EventSystem::SortsBefore(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    // Module priorities count only between hits of two different modules that both still exist.
    if (ma != mb && ma && mb) {
        if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depths are compared only within one module: there depth 7 beats depth 3 whatever their
    // distances.
    if (a.depth != b.depth && ma == mb) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
    // Raycasters append to the list, so hits of an earlier cast would otherwise stay in it.
    results.clear();
    BaseRaycaster::ForEachRunning([&](BaseRaycaster* r) { r->Raycast(data, results); });
    // A pointer is over a handful of hits: an insertion sort keeps equal ones in order
    // without the buffer a library stable sort takes; many hits go to the library.
    if (results.size() > 32) {
        std::stable_sort(results.begin(), results.end(), SortsBefore);
        return;
    }
    for (size_t i = 1; i < results.size(); ++i)
        for (size_t j = i; j > 0 && SortsBefore(results[j], results[j - 1]); --j) std::swap(results[j - 1], results[j]);
}

bool EventSystem::IsPointerOverUI(Vector2 position) {
    PointerEventData data;
    data.position = position;
    static std::vector<RaycastResult> results;  // reused (the UI runs on the main thread)
    RaycastAll(data, results);
    const bool over = !results.empty();
    // Lets go of the object references but keeps the storage for the next call.
    results.clear();
    return over;
}

bool EventSystem::IsPointerOverGameObject() const {
    for (auto& [id, p] : pointers_)
        if (p.pointerEnter) return true;
    return false;
}

const PointerEventData* EventSystem::GetPointerData(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

// A map keeps its entries in place, so the returned reference stays valid while other pointers are
// added.
PointerEventData& EventSystem::Pointer(int id, bool& created) {
    auto it = pointers_.find(id);
    created = it == pointers_.end();
    if (created) {
        it = pointers_.emplace(id, PointerEventData()).first;
        it->second.pointerId = id;
    }
    return it->second;
}

void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    GameObject* old = data.pointerEnter.Get();
    if (!newEnter || !old) {
        // Also taken when the old object has been destroyed: its surviving ancestors are still in
        // hovered and get their exit here.
        for (auto& h : data.hovered) ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
        data.hovered.clear();
        data.pointerEnter = nullptr;
        if (!newEnter) return;
    }
    if (data.pointerEnter.Get() == newEnter) return;
    GameObject* root = CommonRoot(data.pointerEnter.Get(), newEnter);
    for (GameObject* o = data.pointerEnter.Get(); o && o != root; o = o->Parent()) {
        ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
        EraseRef(data.hovered, o);
    }
    data.pointerEnter = newEnter;
    for (GameObject* o = newEnter; o && o != root; o = o->Parent()) {
        ExecuteEvents::Execute(o, data, &IPointerEnterHandler::OnPointerEnter);
        data.hovered.push_back(o);
    }
}

void EventSystem::Press(PointerEventData& data, GameObject* over) {
    data.eligibleForClick = true;
    // With no delta, the Drag call later in the same frame returns at once, so a press never
    // begins a drag in its own frame.
    data.delta = Vector2::zero;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    HandleEnterExit(data, over);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data, &IPointerDownHandler::OnPointerDown);
    // With no down handler, the nearest click handler counts as pressed, so an object that only
    // handles clicks can still match in Release.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    const float now = Time::unscaledTime();
    if (pressed && pressed == data.pointerPress.Get() && now - data.clickTime < kMultiClickTime) ++data.clickCount;
    else data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = over;
    // May be another object than the pressed one, such as a list around a button; Drag then
    // cancels the press once the drag starts.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    // Sent before any threshold test, so the handler can still clear useDragThreshold, which was
    // set again above.
    if (GameObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Release(PointerEventData& data, GameObject* over) {
    // The pressed object gets its up even when the pointer has since moved off it.
    if (GameObject* p = data.pointerPress.Get()) ExecuteEvents::Execute(p, data, &IPointerUpHandler::OnPointerUp);
    // Looked up from the object under the pointer now, so pressing a button's label and releasing
    // on its background still clicks the button.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (data.pointerPress && data.pointerPress.Get() == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute(clickHandler, data, &IPointerClickHandler::OnPointerClick);
    if (GameObject* d = data.pointerDrag.Get(); d && data.dragging)
        ExecuteEvents::Execute(d, data, &IEndDragHandler::OnEndDrag);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.dragging = false;
    data.pointerDrag = nullptr;
}

void EventSystem::Drag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!drag || !data.IsPointerMoving()) return;
    if (!data.dragging &&
        ShouldStartDrag(data.pressPosition, data.position, float(dragThreshold_), data.useDragThreshold)) {
        // The handler sees dragging still false; the first OnDrag follows in the same call.
        ExecuteEvents::Execute(drag, data, &IBeginDragHandler::OnBeginDrag);
        data.dragging = true;
    }
    if (!data.dragging) return;
    // A drag of another object than the pressed one cancels the press.
    if (data.pointerPress && data.pointerPress.Get() != drag) {
        ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(drag, data, &IDragHandler::OnDrag);
}

void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released) {
    // Must come before position is overwritten, or the delta would be zero.
    data.delta = position - data.position;
    data.position = position;
    // A pointer that neither moved nor pressed nor released is over what it was over
    // last frame, as long as that is still shown: the graphics are not cast again.
    // (Something that appears under a resting pointer is entered when it next moves.)
    GameObject* last = data.pointerCurrentRaycast.gameObject.Get();
    // A zero handle index means the last cast hit nothing, which may be reused. A nonzero one
    // whose object is gone or inactive forces a new cast.
    const bool still = data.hasBeenProcessed && !pressed && !released && data.delta == Vector2::zero &&
                       (!data.pointerCurrentRaycast.gameObject.handle().index || (last && last->activeInHierarchy()));
    if (!still) {
        RaycastAll(data, scratch_);
        data.pointerCurrentRaycast = scratch_.empty() ? RaycastResult() : scratch_.front();
    }
    data.hasBeenProcessed = true;
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    // Press comes before Release, so a tap that begins and ends within one frame still gets down,
    // up and click.
    if (pressed) Press(data, over);
    if (released) {
        Release(data, over);
        return;
    }
    HandleEnterExit(data, over);
    Drag(data);
}

void EventSystem::Process() {
    const auto& touches = Input::touches();
    if (!touches.empty()) {
        std::vector<int>& ended = ended_;
        ended.clear();
        for (const Touch& t : touches) {
            bool created = false;
            PointerEventData& data = Pointer(t.fingerId, created);
            // Starts a new pointer where it is, so its first delta is zero and not a jump from the
            // default position.
            if (created) data.position = t.position;
            const bool pressed = t.phase == TouchPhase::Began;
            const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(data, t.position, pressed, released);
            if (released) {
                // A lifted finger leaves whatever it was over.
                HandleEnterExit(data, nullptr);
                ended.push_back(t.fingerId);
            }
        }
        // Erased after the loop, once their up, click and exit events have gone out.
        for (int id : ended) pointers_.erase(id);
        return;
    }
    // Touches that vanished without an end (a reset input) are dropped.
    std::erase_if(pointers_, [](const auto& p) { return p.first >= 0; });
    if (!Input::mousePresent()) return;
    bool created = false;
    // The id -1 keeps the mouse apart from finger ids, so its state survives the removal of ids
    // from 0 up.
    PointerEventData& mouse = Pointer(-1, created);
    const Vector2 pos(Input::mousePosition());
    if (created) mouse.position = pos;
    ProcessPointer(mouse, pos, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
}

void EventSystem::Reset() {
    for (auto& [id, data] : pointers_) {
        // Only drags that passed the threshold get an end, matching the begin they were sent.
        if (GameObject* d = data.pointerDrag.Get(); d && data.dragging)
            ExecuteEvents::Execute(d, data, &IEndDragHandler::OnEndDrag);
        HandleEnterExit(data, nullptr);
    }
    pointers_.clear();
}

bool IsPointerOverUI(Vector2 position) { return EventSystem::current()->IsPointerOverUI(position); }

}  // namespace Engine
