#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace vorn::engine {

// A main-thread asynchronous step sequence, written as a C++20 coroutine:
//
//   Coroutine Boot() { co_await WaitSeconds{1}; co_await LoadConfig(); ... }
//
// It runs its first step when started (Component::StartRoutine or Engine::StartRoutine)
// and each later step when the frame loop finds what it awaits ready. Awaiting another
// Coroutine runs that one to its end inside this one. Destroying the owner cancels it.
class Coroutine {
public:
    struct promise_type {
        // What the coroutine waits for; polled once per frame after the frame it suspended in.
        std::function<bool()> ready;
        int suspendedFrame = -1;
        std::exception_ptr failure;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Coroutine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    std::exception_ptr failure() const { return handle_ ? handle_.promise().failure : nullptr; }

    // Runs the first step. True once the coroutine has finished.
    bool Begin();
    // Resumes if what it waits for is ready (at most once per frame). True once finished.
    bool Step(int frame);

    // Awaiting a coroutine runs it to its end inside the awaiting one.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct Coroutine::ChildAwaiter {
    Coroutine child;
    bool await_ready() { return child.done(); }
    bool await_suspend(Handle parent);
    void await_resume() {
        if (auto f = child.failure()) std::rethrow_exception(f);
    }
};

inline Coroutine::ChildAwaiter Coroutine::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

namespace detail {
// Suspends the awaiting coroutine until `ready` answers true on a later frame.
void Suspend(Coroutine::Handle h, std::function<bool()> ready);
}  // namespace detail

struct WaitBase {
    bool await_ready() const { return false; }
    void await_resume() const {}
};

// Resumes on the next frame.
struct NextFrame : WaitBase {
    void await_suspend(Coroutine::Handle h) const;
};

// Resumes after the next fixed step has run (on a later frame).
struct WaitFixedStep : WaitBase {
    void await_suspend(Coroutine::Handle h) const;
};

// Resumes on the first frame whose (scaled) frame time is at least `seconds` later.
struct WaitSeconds : WaitBase {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    void await_suspend(Coroutine::Handle h) const;
};

// As WaitSeconds but on real time since start-up, unaffected by the time scale.
struct WaitRealSeconds : WaitBase {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    void await_suspend(Coroutine::Handle h) const;
};

// Resumes on the first later frame on which the predicate answers true.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return false; }
    void await_suspend(Coroutine::Handle h) const { detail::Suspend(h, predicate); }
    void await_resume() const {}
};

// An operation that completes later (a scene load, a download, a request); awaitable.
class LoadOperation {
public:
    virtual ~LoadOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    void SetProgress(float p) { progress_ = p; }
    void Complete() {
        progress_ = 1.0f;
        done_ = true;
    }

private:
    // Atomic: work on other threads may report progress and completion.
    std::atomic<bool> done_{false};
    std::atomic<float> progress_{0.0f};
};

inline WaitUntil operator co_await(const std::shared_ptr<LoadOperation>& op) {
    return WaitUntil([op] { return op->isDone(); });
}

}  // namespace vorn::engine
