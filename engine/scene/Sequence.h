#pragma once
// Waiting sequences: C++20 coroutines owned by a behaviour and resumed by the
// engine between frames. Starting one runs its body at once, up to its first wait.
//
//   Engine::Sequence Blink() {
//       co_await Engine::WaitForSeconds(0.5f);     // game time
//       co_await Engine::NextFrame();
//       co_await OtherSequence();                  // runs it and waits for its end
//   }
//   uint64_t id = StartSequence(Blink());
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace Engine {

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a suspended sequence waits for.
    struct Wait {
        enum class Kind { None, Seconds, Realtime, NextFrame, FixedStep, Until, Child };
        Kind kind = Kind::None;
        double until = 0;             // game time or real time at which to resume
        int64_t frame = 0;            // frame of suspension
        bool inFixed = false;         // suspended inside a fixed step
        int64_t fixedStep = 0;        // fixed step of suspension
        std::function<bool()> predicate;  // Until: resume when it returns true
        Handle child;                 // Child: resume when it is done
    };

    struct promise_type {
        Wait wait;
        bool failed = false;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    ~Sequence();

    bool valid() const { return bool(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // co_await another sequence: it starts at once and the caller waits for its end.
    bool await_ready() const noexcept { return !handle_; }
    bool await_suspend(Handle caller);
    void await_resume() const noexcept {}

    // Advances a suspended sequence if what it waits for has come (frame pass or
    // fixed pass). Returns true when the sequence has finished.
    static bool Advance(Handle h, bool fixedPass);
    // Destroys a sequence frame and any child it waits on.
    static void DestroyTree(Handle h);

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's sequence pass (or in this frame's, if suspended in a fixed step).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes at the end of the next fixed step, after its physics.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first frame pass in which the predicate holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate || !predicate(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace Engine
