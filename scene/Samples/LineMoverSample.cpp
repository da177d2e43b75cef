/*
 * Lets the user draw a path on the ground with the left mouse button and sends a rolling follower
 * along it. Update turns press, hold and release into clearing, extending and starting the mover,
 * and tints the follower by state. LateUpdate then places the follower from the mover's state,
 * after that frame's input has been handled. The mover does the stepping itself; this code only
 * starts it and reads the result.
 */
#include "scene/Samples/LineMoverSample.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "scene/LineMover.h"
#include "scene/Samples/SampleUtilities.h"

namespace Utilities::Samples {

ENGINE_REGISTER_COMPONENT(LineMoverSample);

void LineMoverSample::Reflect(Engine::Reflection::TypeBuilder<LineMoverSample>& b) {
    b.Field("_mover", &LineMoverSample::_mover)
        .Field("_follower", &LineMoverSample::_follower)
        .Field("_followerRenderer", &LineMoverSample::_followerRenderer)
        .Field("_drawHeight", &LineMoverSample::_drawHeight)
        .Field("_followerLift", &LineMoverSample::_followerLift)
        .Field("_idleColor", &LineMoverSample::_idleColor)
        .Field("_movingColor", &LineMoverSample::_movingColor)
        .Field("_arrivedColor", &LineMoverSample::_arrivedColor);
}

void LineMoverSample::Update() {
    LineMover* mover = _mover.Get();
    if (!mover) return;
    const Engine::Vector3 mouse = Engine::Input::mousePosition();
    Engine::Vector3 ground;
    const bool onGround = ScreenToGround(Engine::Camera::main(), {mouse.x, mouse.y}, _drawHeight, ground);
    // A press also cancels a run in progress, because Clear resets the mover's flags along with
    // the line. Resetting _wasArrived lets the next arrival be reported.
    if (Engine::Input::GetMouseButtonDown(0)) {
        mover->Clear();
        _drawing = true;
        _wasArrived = false;
        Tint(_idleColor);
    }
    // Runs after the press test and before the release test, so the points under the cursor in
    // both the first and the last frame of a stroke are offered to the line.
    if (_drawing && onGround) mover->AddPosition(ground);
    if (_drawing && Engine::Input::GetMouseButtonUp(0)) {
        _drawing = false;
        mover->StartMove(0);
        if (mover->IsMoving()) Tint(_movingColor);
    }
    // IsArrived stays true after the end is reached, so comparing it with the previous frame's
    // value logs and tints once per arrival.
    if (mover->IsArrived() && !_wasArrived) {
        Engine::Log::Info("[LineMoverSample] arrived at " + Engine::ToString(mover->CurrentMovedPosition()));
        Tint(_arrivedColor);
    }
    _wasArrived = mover->IsArrived();
}

void LineMoverSample::LateUpdate() {
    LineMover* mover = _mover.Get();
    Engine::Transform* follower = _follower.Get();
    // HasPosition also guarantees a line with a first point, which the TargetLine and
    // GetPosition(0) calls below rely on.
    if (!mover || !follower || !mover->HasPosition()) return;
    if (!mover->IsMoving() && !mover->IsArrived()) {
        // Waiting at the start of a fresh path.
        follower->SetPosition(mover->TargetLine()->GetPosition(0) + Engine::Vector3(0, _followerLift, 0));
        return;
    }
    // Read before the move, because the roll below needs the distance covered this frame.
    const Engine::Vector3 before = follower->position();
    const Engine::Vector3 target = mover->CurrentMovedPosition() + Engine::Vector3(0, _followerLift, 0);
    follower->SetPosition(target);
    const Engine::Vector3 dir = mover->CurrentMovedDirection();
    // A zero direction gives no heading, so the follower moves but keeps its rotation.
    if (dir.SqrMagnitude() > 0) {
        // Rolls without slipping: the turn about its side axis matches the distance covered.
        _rolled += (target - before).Magnitude() / _followerLift * 57.29578f;
        // The heading ignores height so that slopes do not tilt the roll axis; a purely vertical
        // direction falls back to forward. The roll is the right-hand factor, so it turns about
        // the follower's own side axis after the heading is applied.
        follower->SetRotation(Engine::Quaternion::LookRotation(Engine::Vector3(dir.x, 0, dir.z).SqrMagnitude() > 0
                                                                   ? Engine::Vector3(dir.x, 0, dir.z)
                                                                   : Engine::Vector3::forward) *
                              Engine::Quaternion::Euler(_rolled, 0, 0));
    }
}

void LineMoverSample::Tint(Engine::Color c) {
    Engine::MeshRenderer* r = _followerRenderer.Get();
    if (!r) return;
    Engine::MaterialPropertyBlock block;
    // Starts from the renderer's present values so that only the colour changes.
    r->GetPropertyBlock(block);
    block.SetColor("_BaseColor", c);
    r->SetPropertyBlock(block);
}

}  // namespace Utilities::Samples
