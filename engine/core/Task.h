#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"

namespace vorn::engine {

// The result of an asynchronous main-thread step that answers a value: it completes once,
// with a value or with the failure that ended the step. Awaiting it in a Coroutine gives the
// value (or rethrows the failure), without losing a frame when it is already complete.
// Main thread only, like the coroutines that fill and await it.
template <class T>
class AsyncResult : public LoadOperation {
public:
    void Resolve(T value) {
        if (isDone()) return;
        value_ = std::move(value);
        Complete();
    }
    void Fail(std::exception_ptr failure) {
        if (isDone()) return;
        failure_ = std::move(failure);
        Complete();
    }
    bool failed() const { return failure_ != nullptr; }
    std::exception_ptr failure() const { return failure_; }
    // Only once done: the value, or the failure rethrown.
    const T& value() const {
        if (failure_) std::rethrow_exception(failure_);
        if (!value_) throw std::logic_error("AsyncResult read before it completed");
        return *value_;
    }

private:
    std::optional<T> value_;
    std::exception_ptr failure_;
};

template <>
class AsyncResult<void> : public LoadOperation {
public:
    void Resolve() {
        if (!isDone()) Complete();
    }
    void Fail(std::exception_ptr failure) {
        if (isDone()) return;
        failure_ = std::move(failure);
        Complete();
    }
    bool failed() const { return failure_ != nullptr; }
    std::exception_ptr failure() const { return failure_; }
    void value() const {
        if (failure_) std::rethrow_exception(failure_);
        if (!isDone()) throw std::logic_error("AsyncResult read before it completed");
    }

private:
    std::exception_ptr failure_;
};

template <class T>
using Task = std::shared_ptr<AsyncResult<T>>;

template <class T>
struct TaskAwaiter {
    Task<T> task;
    bool await_ready() const { return task->isDone(); }
    void await_suspend(Coroutine::Handle h) const {
        detail::Suspend(h, [t = task] { return t->isDone(); });
    }
    decltype(auto) await_resume() const { return task->value(); }
};

template <class T>
TaskAwaiter<T> operator co_await(const Task<T>& task) {
    return TaskAwaiter<T>{task};
}

namespace detail {
// Fails the result when its step is dropped before answering (owner destroyed, engine gone).
template <class T>
struct AbandonGuard {
    Task<T> result;
    ~AbandonGuard() {
        if (!result->isDone())
            result->Fail(std::make_exception_ptr(std::runtime_error("the step was stopped")));
    }
};

template <class T>
Coroutine RunTask(Coroutine body, Task<T> result) {
    AbandonGuard<T> guard{result};
    std::exception_ptr failure;
    try {
        co_await std::move(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        result->Fail(failure);
    else if (!result->isDone())
        result->Fail(std::make_exception_ptr(std::logic_error("the step ended without a result")));
}
}  // namespace detail

// Starts make(result) (a Coroutine that resolves the result) on the current engine at once,
// owned by `owner` (null: stopped only with the engine). A failure thrown by the step fails
// the result; a step stopped before it answered fails it too, so nobody waits for ever.
template <class T, class Make>
Task<T> StartTask(Component* owner, Make&& make) {
    auto result = std::make_shared<AsyncResult<T>>();
    Coroutine body = std::forward<Make>(make)(result);
    auto* engine = Engine::Current();
    if (!engine) {
        result->Fail(std::make_exception_ptr(std::logic_error("no engine to run the step")));
        return result;
    }
    engine->StartRoutine(owner, detail::RunTask<T>(std::move(body), result));
    return result;
}

// A result that is already there.
template <class T>
Task<T> CompletedTask(T value) {
    auto result = std::make_shared<AsyncResult<T>>();
    result->Resolve(std::move(value));
    return result;
}

}  // namespace vorn::engine
