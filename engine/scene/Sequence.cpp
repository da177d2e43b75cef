/*
 * Runs coroutines in steps: a co_await writes a Wait record into the suspended coroutine's
 * promise, and Advance later tests that record and resumes the coroutine once it is met. An
 * awaited sequence hangs from its caller's record, so one handle leads to a chain of frames that
 * is advanced innermost first and destroyed together. Timed waits end only in the frame pass,
 * fixed-step waits only in the fixed pass.
 */
#include "engine/scene/Sequence.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

void Sequence::promise_type::unhandled_exception() {
    // Returning from here leads to the final suspend point, so the sequence counts as done and a
    // caller awaiting it goes on; the exception does not reach that caller.
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A waiting sequence ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A waiting sequence ended with an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) DestroyTree(handle_);
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) DestroyTree(handle_);
}

void Sequence::DestroyTree(Handle h) {
    if (!h) return;
    // The child handle lives in the promise, so it must be read before destroy() frees the frame.
    Handle child = h.promise().wait.child;
    h.promise().wait.child = {};
    if (child) DestroyTree(child);
    h.destroy();
}

bool Sequence::await_suspend(Handle caller) {
    // Releasing takes the frame from the awaited Sequence object, whose destructor would otherwise
    // destroy it while the wait still refers to it.
    Handle child = Release();
    child.resume();  // the awaited sequence starts at once
    if (child.done()) {
        DestroyTree(child);
        return false;  // the caller goes on without waiting
    }
    Wait& w = caller.promise().wait;
    w = Wait{};
    w.kind = Wait::Kind::Child;
    w.child = child;
    return true;
}

namespace {
void Mark(Sequence::Wait& w, Sequence::Wait::Kind kind) {
    // Clears the whole record, so callers must set until or predicate after this call.
    w = Sequence::Wait{};
    w.kind = kind;
    w.frame = Time::frameCount();
    w.inFixed = Time::inFixedTimeStep();
    w.fixedStep = Time::fixedStepCount();
}

// A frame-pass wait resumes no earlier than the frame after it was made, except
// that a wait made inside a fixed step may resume in the same frame's pass (the
// fixed steps of a frame run before its updates).
bool FramePassed(const Sequence::Wait& w) {
    return Time::frameCount() > w.frame || (w.inFixed && Time::frameCount() == w.frame);
}
}  // namespace

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
    auto& w = h.promise().wait;
    Mark(w, Sequence::Wait::Kind::Seconds);
    // Zero seconds still suspends, because Advance also asks for FramePassed.
    w.until = double(Time::time()) + seconds;
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const {
    auto& w = h.promise().wait;
    Mark(w, Sequence::Wait::Kind::Realtime);
    w.until = Time::realtimeSinceStartup() + seconds;
}

void NextFrame::await_suspend(Sequence::Handle h) const { Mark(h.promise().wait, Sequence::Wait::Kind::NextFrame); }

void WaitForFixedUpdate::await_suspend(Sequence::Handle h) const {
    Mark(h.promise().wait, Sequence::Wait::Kind::FixedStep);
}

void WaitUntil::await_suspend(Sequence::Handle h) {
    auto& w = h.promise().wait;
    Mark(w, Sequence::Wait::Kind::Until);
    w.predicate = std::move(predicate);
}

void WaitWhile::await_suspend(Sequence::Handle h) {
    auto& w = h.promise().wait;
    Mark(w, Sequence::Wait::Kind::Until);
    // The lambda owns the predicate, since the wait record must not depend on the awaiter. It
    // cannot be empty here: await_ready skips the wait in that case.
    auto p = std::move(predicate);
    w.predicate = [p = std::move(p)] { return !p(); };
}

bool Sequence::Advance(Handle h, bool fixedPass) {
    if (h.done()) return true;
    Wait& w = h.promise().wait;
    bool resume = false;
    switch (w.kind) {
        case Wait::Kind::None:
            // A sequence that has not been started yet has this kind and starts in a frame pass.
            resume = !fixedPass;
            break;
        case Wait::Kind::Child: {
            // When the child finishes, its caller resumes in the same pass, so a chain of endings
            // can unwind in one call.
            if (Advance(w.child, fixedPass)) {
                Handle c = w.child;
                w.child = {};
                DestroyTree(c);
                resume = true;
            }
            break;
        }
        case Wait::Kind::FixedStep:
            resume = fixedPass && Time::fixedStepCount() > w.fixedStep;
            break;
        case Wait::Kind::NextFrame:
            resume = !fixedPass && FramePassed(w);
            break;
        case Wait::Kind::Seconds:
            // The small tolerance absorbs rounding: with until at 2.5, a time of 2.4999995 is
            // enough.
            resume = !fixedPass && FramePassed(w) && double(Time::time()) >= w.until - 1e-6;
            break;
        case Wait::Kind::Realtime:
            resume = !fixedPass && FramePassed(w) && Time::realtimeSinceStartup() >= w.until - 1e-9;
            break;
        case Wait::Kind::Until:
            resume = !fixedPass && (!w.predicate || w.predicate());
            break;
    }
    if (!resume) return false;
    // Must be cleared before resume(), because the body may reach another co_await that fills this
    // same record.
    w.kind = Wait::Kind::None;
    w.predicate = nullptr;
    h.resume();
    return h.done();
}

}  // namespace Engine
