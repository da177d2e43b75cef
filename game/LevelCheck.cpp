/*
 * Turns a level file into a built object tree, measures that tree and collects findings as text,
 * without starting play. CheckLevel reads and parses the file, instantiates it, places orbiting
 * pieces, hands the tree to a short-lived Checker and destroys the tree afterwards. The Checker
 * first maps built objects back to their JSON pointers, then runs its checks in a fixed order,
 * because the stage box and the player's start found by earlier checks are used by later ones. A
 * load failure ends the work early with loadError set, while a problem found in the built tree is
 * appended and the remaining checks mostly go on. The command handler at the bottom prints the
 * result and turns it into an exit code.
 */
#include "game/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Bounds.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Files.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/Level.h"
#include "game/SphericalArrangement.h"
#include "game/TriggerBounds.h"
#include "liquid/MercurySpawner.h"

namespace Game {

namespace {

Engine::CommandLineOption optCheckLevel(
    "--check-level", "LEVEL",
    "check a level (Levels/NAME or a .json file) without playing it: print 'ok', or "
    "every problem with its file and field, and exit 0 or 2");

// Zones closer than this (metres) on every axis count as touching, not overlapping:
// generated zones meet edge to edge, and float rounding must not make that a fault.
constexpr float kOverlapSlack = 0.01f;
// The portrait reference screen (width / height) the camera's view is judged on: the
// narrowest shape the game is laid out for.
constexpr float kReferenceAspect = 540.0f / 960.0f;

using nlohmann::json;

// The world box around a collider's shape, from its own size and its transform, so
// the check needs no physics world (which builds shapes only when it steps).
Engine::Bounds WorldBounds(const Engine::Collider* c) {
    // Half extents in the collider's own space. A collider that is none of the three kinds below
    // is measured as a unit cube.
    Engine::Vector3 half(0.5f, 0.5f, 0.5f);
    if (auto* box = dynamic_cast<const Engine::BoxCollider*>(c)) half = box->size() * 0.5f;
    else if (auto* sphere = dynamic_cast<const Engine::SphereCollider*>(c))
        half = Engine::Vector3(sphere->radius(), sphere->radius(), sphere->radius());
    else if (auto* capsule = dynamic_cast<const Engine::CapsuleCollider*>(c)) {
        const float r = capsule->radius();
        half = Engine::Vector3(r, r, r);
        // The height spans the whole capsule, caps included, and cannot make it shorter than its
        // sphere. With radius 0.5, height 2 gives a half length of 1, while height 0.6 gives 0.3
        // and is raised to 0.5.
        const float along = std::max(r, capsule->height() * 0.5f);
        if (capsule->direction() == 0) half.x = along;
        else if (capsule->direction() == 1) half.y = along;
        else half.z = along;
    }
    const Engine::Transform* t = c->transform();
    Engine::Bounds b;
    bool first = true;
    // The three low bits of i pick the sign on x, y and z, so i = 5 (binary 101) is the corner +x,
    // -y, +z. Eight corners are needed because under rotation a different corner may be the
    // outermost one on each axis.
    for (int i = 0; i < 8; ++i) {
        const Engine::Vector3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        const Engine::Vector3 w = t->TransformPoint(c->center() + corner);
        // The first corner replaces the default box; encapsulating it instead would keep the
        // default box's own position in the result.
        if (first) b.SetMinMax(w, w);
        else b.Encapsulate(w);
        first = false;
    }
    return b;
}

// Where each built object came from in the file: its own object's pointer, or (for an
// object inside a nested template) the pointer of the nested template's node.
struct Origin {
    std::string pointer;
    const json* node = nullptr;  // the object's JSON (nullptr inside a nested template)
};

// Walks the JSON and the built tree side by side and records an Origin per object. Children are
// paired by index, so built children have to stand in the same order as the file's "children"
// array. The stored nodes point into j, which must outlive the map.
void MapOrigins(const json& j, Engine::GameObject* go, const std::string& ptr,
                std::map<const Engine::GameObject*, Origin>& out) {
    const bool nested = j.contains("template");
    out[go] = {ptr, nested ? nullptr : &j};
    Engine::Transform* t = go->transform();
    if (nested) {
        // The insides of a nested template have no JSON in this file, so the whole built subtree
        // is given the pointer of the node that names the template. An explicit stack does the
        // walk, since there is no JSON to recurse along with it.
        std::vector<Engine::Transform*> stack = {t};
        while (!stack.empty()) {
            Engine::Transform* c = stack.back();
            stack.pop_back();
            if (c != t) out[c->gameObject()] = {ptr, nullptr};
            for (int i = 0; i < c->childCount(); ++i) stack.push_back(c->GetChild(i));
        }
        return;
    }
    if (!j.contains("children") || !j["children"].is_array()) return;
    const json& kids = j["children"];
    // Stops at the shorter of the two lists, so neither the array nor the transform is indexed
    // past its end. The third child of the root gets "/children/2", and its own first child
    // "/children/2/children/0".
    for (size_t i = 0; i < kids.size() && int(i) < t->childCount(); ++i)
        MapOrigins(kids[i], t->GetChild(int(i))->gameObject(), ptr + "/children/" + std::to_string(i), out);
}

// Holds references to the result and the JSON and a plain pointer to the built root, owning none
// of them. The three must stay alive until Run returns.
class Checker {
public:
    Checker(LevelCheckResult& result, const json& file, Engine::GameObject* root)
        : result_(result), file_(file), root_(root) {
        MapOrigins(file, root, "", origins_);
    }

    void Run();

private:
    void Problem(std::string pointer, std::string message) {
        result_.problems.push_back({std::move(pointer), std::move(message)});
    }

    // An object missing from the map gives the empty pointer, which is also the root's own
    // pointer; Lines prints both as "(the level)".
    std::string PointerOf(const Engine::GameObject* go) const {
        auto it = origins_.find(go);
        return it == origins_.end() ? std::string() : it->second.pointer;
    }
    // The component's entry in the file ("/children/2/components/0"), or its object's
    // nested-template node when it comes from a nested template.
    std::string PointerOf(const Engine::Component* c) const {
        auto it = origins_.find(c->gameObject());
        if (it == origins_.end()) return "";
        const json* node = it->second.node;
        if (node && node->contains("components") && (*node)["components"].is_array()) {
            const json& comps = (*node)["components"];
            const std::string type = c->TypeName();
            // Matches by type name and takes the first entry that fits. The is_object test comes
            // first because value() throws on JSON that is not an object.
            for (size_t k = 0; k < comps.size(); ++k)
                if (comps[k].is_object() && comps[k].value("type", "") == type)
                    return it->second.pointer + "/components/" + std::to_string(k);
        }
        return it->second.pointer;
    }
    std::string Name(const Engine::GameObject* go) const { return "\"" + go->name() + "\""; }
    static std::string Point(Engine::Vector3 p) {
        return "(" + Engine::ToString(p.x) + ", " + Engine::ToString(p.y) + ")";
    }
    std::string StageText() const {
        const Engine::Vector3 lo = stage_.min(), hi = stage_.max();
        return "x " + Engine::ToString(lo.x) + " .. " + Engine::ToString(hi.x) + ", y " + Engine::ToString(lo.y) +
               " .. " + Engine::ToString(hi.y);
    }
    // Edges count as inside, and z is ignored: the stage is judged as a rectangle in x and y. The
    // answer means something only once hasStage_ is true, so callers test that first.
    bool InStage(Engine::Vector3 p) const {
        const Engine::Vector3 lo = stage_.min(), hi = stage_.max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
    }

    void FindStage();
    void CheckLevelFields(Level* level, const std::string& levelPtr);
    void CheckSpawners();
    void CheckZones();
    void CheckGoal(Level* level, const std::string& levelPtr);

    LevelCheckResult& result_;
    const json& file_;
    Engine::GameObject* root_;
    std::map<const Engine::GameObject*, Origin> origins_;
    // A non-trigger collider with its world box, computed once in FindStage and reused for each
    // spawner.
    struct Solid {
        Engine::Collider* collider;
        Engine::Bounds bounds;
    };
    std::vector<Solid> solids_;
    Engine::Bounds stage_;
    bool hasStage_ = false;
    Engine::Vector3 playerStart_;
    bool hasPlayerStart_ = false;
};

// Fills solids_ and stage_, which the later checks read. Triggers are skipped, so a zone reaching
// beyond the walls does not widen the stage.
void Checker::FindStage() {
    for (Engine::Collider* c : root_->GetComponentsInChildren<Engine::Collider>(true)) {
        if (c->isTrigger()) continue;
        const Engine::Bounds b = WorldBounds(c);
        solids_.push_back({c, b});
        if (!hasStage_) stage_ = b;
        else {
            // Both boxes are aligned to the axes, so taking in two opposite corners takes in the
            // whole box.
            stage_.Encapsulate(b.min());
            stage_.Encapsulate(b.max());
        }
        hasStage_ = true;
    }
    if (!hasStage_) Problem("", "the level has no solid piece (no collider that is not a trigger): there is no stage");
}

void Checker::CheckLevelFields(Level* level, const std::string& levelPtr) {
    // Written as a negated comparison so that NaN is reported too, which a plain "<= 0" would let
    // through.
    if (!(level->TimeLimit() > 0.0f))
        Problem(levelPtr + "/fields/_timeLimit",
                "the time limit must be above 0 seconds, not " + Engine::ToString(level->TimeLimit()));
    // A missing stage has been reported by FindStage already; testing hints against an unset box
    // would only add false findings.
    if (!hasStage_) return;
    const auto& hints = level->AutoplayHints();
    for (size_t i = 0; i < hints.size(); ++i) {
        // Hint positions are stored relative to the level object, while the stage box is in world
        // space.
        const Engine::Vector3 w = level->transform()->TransformPoint(hints[i]._position);
        if (!InStage(w))
            Problem(levelPtr + "/fields/_autoplayHints/" + std::to_string(i),
                    "hint for the built-in player at " + Point(w) + " lies outside the stage (" + StageText() + ")");
    }
}

// Checks each spawner's place and also records the first player spawner's position for CheckGoal.
// Further player spawners are reported but do not change that start.
void Checker::CheckSpawners() {
    int players = 0;
    for (Raymarching::MercurySpawner* s : root_->GetComponentsInChildren<Raymarching::MercurySpawner>(true)) {
        const Engine::Vector3 p = s->transform()->position();
        const std::string ptr = PointerOf(s);
        const std::string what = s->IsPlayer() ? "the player's spawner " : "blob spawner ";
        if (s->IsPlayer()) {
            if (++players == 1) {
                playerStart_ = p;
                hasPlayerStart_ = true;
            } else {
                Problem(ptr, "a second player spawner " + Name(s->gameObject()) + ": a level has exactly one");
            }
        }
        // Moves on to the next spawner instead of leaving the loop, so that player spawners are
        // still counted when there is no stage.
        if (!hasStage_) continue;
        if (!InStage(p)) {
            Problem(ptr,
                    what + Name(s->gameObject()) + " at " + Point(p) + " lies outside the stage (" + StageText() + ")");
            // The stage encloses the box of each solid, so a point outside it cannot lie in one
            // and the search below can be skipped.
            continue;
        }
        for (const Solid& solid : solids_)
            if (solid.bounds.Contains(p)) {
                Problem(ptr, what + Name(s->gameObject()) + " at " + Point(p) + " lies inside the solid " +
                                 Name(solid.collider->gameObject()) + " (" + PointerOf(solid.collider->gameObject()) +
                                 ")");
                // One solid is enough: a spawner where two pieces meet gives one problem, not two.
                break;
            }
    }
    if (players == 0) Problem("", "the level has no player spawner (a MercurySpawner with _isPlayer true)");
}

// Works in two passes: first each zone's trigger colliders are merged into one box, then the boxes
// are compared in pairs. A zone without a usable trigger is reported and left out of the second
// pass, so a lone goal zone in that state also leads to the missing goal message.
void Checker::CheckZones() {
    struct Zone {
        TriggerBounds* zone;
        Engine::Bounds bounds;
    };
    std::vector<Zone> zones;
    for (TriggerBounds* z : root_->GetComponentsInChildren<TriggerBounds>(true)) {
        bool found = false;
        Engine::Bounds box;
        for (Engine::Collider* c : z->gameObject()->GetComponentsInChildren<Engine::Collider>(true)) {
            if (!c->isTrigger() || !c->gameObject()->CompareTag(TriggerBounds::TAG_NAME)) continue;
            // The box nearest to this zone: a zone nested in another's subtree keeps its own.
            TriggerBounds* owner = nullptr;
            if (!TriggerBounds::TryGetComponent(c, owner) || owner != z) continue;
            const Engine::Bounds b = WorldBounds(c);
            if (!found) box = b;
            else {
                box.Encapsulate(b.min());
                box.Encapsulate(b.max());
            }
            found = true;
        }
        if (!found) {
            Problem(PointerOf(z), "the zone " + Name(z->gameObject()) + " has no trigger collider tagged \"" +
                                      TriggerBounds::TAG_NAME + "\": nothing can touch it");
            continue;
        }
        zones.push_back({z, box});
    }
    auto kind = [](TriggerBounds* z) -> std::string {
        switch (z->Type()) {
            case TriggerBoundsType::Goal: return "goal";
            case TriggerBoundsType::Restart: return "restart";
            case TriggerBoundsType::DivisionMercury: return "division";
        }
        // Reached only for a value outside the listed cases, so the message still has a readable
        // word.
        return "zone";
    };
    // Starting b after a visits each pair once. The problem is filed under the later zone and
    // names the earlier one in its text.
    for (size_t a = 0; a < zones.size(); ++a)
        for (size_t b = a + 1; b < zones.size(); ++b) {
            // Zones of one kind that overlap act as one larger zone (a strip of red
            // built from several boxes, the thorns of two rings crossing); only zones
            // of different kinds fight over what a blob inside both does.
            if (zones[a].zone->Type() == zones[b].zone->Type()) continue;
            // lo and hi span the shared box, and hi - lo is negative on an axis where the zones
            // are apart. Zones at x 0 .. 2 and 1.995 .. 4 share 0.005, which is within the slack
            // of 0.01, so they count as touching. A gap or mere touch on a single axis is enough
            // to rule out an overlap.
            const Engine::Vector3 lo = Engine::Vector3::Max(zones[a].bounds.min(), zones[b].bounds.min());
            const Engine::Vector3 hi = Engine::Vector3::Min(zones[a].bounds.max(), zones[b].bounds.max());
            if (hi.x - lo.x <= kOverlapSlack || hi.y - lo.y <= kOverlapSlack || hi.z - lo.z <= kOverlapSlack) continue;
            Problem(PointerOf(zones[b].zone), "the " + kind(zones[b].zone) + " zone " +
                                                  Name(zones[b].zone->gameObject()) + " overlaps the " +
                                                  kind(zones[a].zone) + " zone " + Name(zones[a].zone->gameObject()) +
                                                  " (" + PointerOf(zones[a].zone) + ")");
        }
    if (std::none_of(zones.begin(), zones.end(),
                     [](const Zone& z) { return z.zone->Type() == TriggerBoundsType::Goal; }))
        Problem("", "missing goal: the level has no goal zone (a GoalTriggerBounds with its trigger box)");
}

// Needs stage_ from FindStage and playerStart_ from CheckSpawners. A missing anchor or one outside
// the stage ends the check, as the camera test would say nothing more about it.
void Checker::CheckGoal(Level* level, const std::string& levelPtr) {
    Engine::Transform* anchor = level->GoalAnchor();
    const std::string ptr = levelPtr + "/fields/_goalAnchor";
    if (!anchor) {
        Problem(ptr,
                "missing goal: the level names no goal anchor (the point the progress bar and the built-in player head "
                "for)");
        return;
    }
    const Engine::Vector3 g = anchor->position();
    if (hasStage_ && !InStage(g)) {
        Problem(ptr, "goal anchor unreachable: " + Point(g) + " lies outside the stage (" + StageText() + ")");
        return;
    }
    // An anchor level with the start is reported as well, because the goal has to be strictly
    // lower. There is no return here, so the camera is still checked for the same anchor.
    if (hasPlayerStart_ && !(g.y < playerStart_.y))
        Problem(ptr, "the goal anchor at " + Point(g) + " is not below the player's start " + Point(playerStart_) +
                         ": the level would count as done before it began");
    std::vector<Engine::Camera*> cameras = root_->GetComponentsInChildren<Engine::Camera>(true);
    if (cameras.empty()) {
        Problem("", "the level has no camera (a Camera under a camera controller that follows the player)");
        return;
    }
    // The camera follows the player at its offset from its rig (with x locked to the
    // rig's, as the level's camera is): where it stands once the player is at the goal.
    Engine::Camera* camera = cameras.front();
    Engine::Transform* ct = camera->transform();
    const Engine::Vector3 offset = ct->localPosition();
    Engine::Vector3 at = g + offset;
    if (Engine::Transform* rig = ct->parent()) at.x = rig->position().x + offset.x;
    // Undoing the camera's rotation gives the goal in view space, with z as the depth ahead. For
    // an unrotated camera at offset (0, 2, -15), a rig at x 0 and a goal at (3, -20, 0), the
    // camera stands at (0, -18, -15) and local is (3, -2, 15).
    const Engine::Vector3 local = Engine::Quaternion::Inverse(ct->rotation()) * (g - at);
    // The field of view is the full vertical angle in degrees; half of it in radians gives the
    // slope of the upper and lower view edges.
    const float tanHalf = std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    const bool inFront = local.z > camera->nearClipPlane && local.z < camera->farClipPlane;
    // The visible half height grows with depth, and the half width is that times the aspect. At 60
    // degrees and depth 15 this is about 8.66 up and down but only 4.87 to each side, so a goal 3
    // to the side is seen and one 6 to the side is not.
    if (!inFront || std::fabs(local.y) > local.z * tanHalf || std::fabs(local.x) > local.z * tanHalf * kReferenceAspect)
        Problem(ptr, "goal anchor unreachable by the camera: following the player to " + Point(g) + ", the camera " +
                         Name(camera->gameObject()) + " (" + PointerOf(camera) + ") does not see it (" +
                         (inFront ? "outside its field of view" : "not between its clip planes") + ")");
}

// The order matters: FindStage comes first because the other checks use its box, and CheckSpawners
// comes before CheckGoal because it finds the player's start. Without a Level on the root there
// are no fields to judge, so nothing else is run.
void Checker::Run() {
    Level* level = root_->GetComponent<Level>();
    if (!level) {
        Problem("/components", "the root object has no Level component: this is not a level");
        return;
    }
    const std::string levelPtr = PointerOf(level);
    FindStage();
    CheckLevelFields(level, levelPtr);
    CheckSpawners();
    CheckZones();
    CheckGoal(level, levelPtr);
}

// A level file named on the command line is read as any outside file is: a regular
// file of a bounded size.
constexpr size_t kMaxLevelFileBytes = size_t(16) << 20;

// Returns the exit code: 0 for a clean result, 2 for a load error or at least one problem.
int CheckLevelCommand(Engine::Application&) {
    const std::string target = Engine::CommandLine::Get("--check-level", "");
    LevelCheckResult r = CheckLevel(target);
    if (r.ok()) {
        std::printf("%s: ok\n", r.display.c_str());
        return 0;
    }
    for (const std::string& line : r.Lines()) std::printf("%s\n", line.c_str());
    // Flushed before the summary is logged, so that "listed above" holds even when standard output
    // is buffered.
    std::fflush(stdout);
    // A load error counts as one problem, matching the single line that Lines gives it.
    const size_t count = r.problems.size() + (r.loadError.empty() ? 0 : 1);
    Engine::Log::UserError(r.display + ": " + std::to_string(count) + (count == 1 ? " problem" : " problems") +
                           " (listed above)");
    return 2;
}

// Initialising this constant registers the handler during static initialisation; its value is not
// used for anything else here.
const bool registered = [] {
    Engine::RegisterCommand("--check-level", &CheckLevelCommand);
    return true;
}();

}  // namespace

// The load error goes out without a prefix because it already names the file. A problem in the
// root's first component reads like "FILE: /components/0/fields/_timeLimit: message".
std::vector<std::string> LevelCheckResult::Lines() const {
    std::vector<std::string> out;
    if (!loadError.empty()) out.push_back(loadError);
    for (const LevelProblem& p : problems)
        out.push_back(display + ": " + (p.pointer.empty() ? std::string("(the level)") : p.pointer) + ": " + p.message);
    return out;
}

// Each early return carries a loadError and happens before a tree exists, so those paths have
// nothing to destroy.
LevelCheckResult CheckLevel(const std::string& target) {
    namespace fs = std::filesystem;
    LevelCheckResult r;
    r.display = target;
    std::string error, text;
    std::error_code ec;
    if (target.empty()) {
        r.loadError = "--check-level expects a level (Levels/NAME or a .json file)";
        return r;
    }
    // The error_code overload makes a failed file query return false instead of throwing. A .json
    // name that is not a regular file falls through to the resource branch and gets its error
    // there.
    if (fs::path(target).extension() == ".json" && fs::is_regular_file(target, ec)) {
        std::string problem;
        if (!Engine::ReadRegularFile(target, kMaxLevelFileBytes, text, problem)) {
            r.loadError = target + ": " + problem;
            return r;
        }
    } else {
        // A resource path stays under the asset root.
        if (target.find("..") != std::string::npos || fs::path(target).is_absolute()) {
            r.loadError =
                "--check-level: \"" + target + "\" is neither a .json file nor a resource path such as Levels/Level01";
            return r;
        }
        Engine::AssetPath located;
        if (!Engine::Assets::Locate(target, {".json"}, located, error)) {
            r.loadError = error;
            return r;
        }
        // From here on messages use the located file's display name instead of the target as
        // typed.
        r.display = located.display;
        if (!located.ReadBytes(text, error)) {
            r.loadError = error;
            return r;
        }
    }
    std::shared_ptr<Engine::Template> tmpl = Engine::Template::Parse(text, r.display, error);
    if (!tmpl) {
        r.loadError = error;
        return r;
    }
    Engine::InstantiateOptions options;
    // What the level's components say while they are built is not the checker's report.
    Engine::GameObject* root = nullptr;
    {
        // The log capture lasts only for this block, so messages logged after the build are
        // handled normally again.
        Engine::ScopedMemoryLog quiet;
        root = Engine::TryInstantiate(*tmpl, options, error);
    }
    if (!root) {
        r.loadError = error;
        return r;
    }
    // Orbiting pieces are put on their orbits when play starts; the check looks at
    // them where play starts them, not all at their hub.
    for (Utilities::SphericalArrangementController* orbit :
         root->GetComponentsInChildren<Utilities::SphericalArrangementController>(true))
        orbit->PlaceTarget();
    // The Checker refers to r, to the JSON held by tmpl and to objects under root, so it must
    // finish before the tree is destroyed. What it leaves in r is plain text, which stays valid
    // afterwards.
    Checker(r, tmpl->json(), root).Run();
    Engine::Object::DestroyImmediate(root);
    return r;
}

}  // namespace Game
