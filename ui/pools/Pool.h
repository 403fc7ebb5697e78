#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Result.h"

namespace vorn::ui {

// Recycles elements of type T (made with T's parameterless constructor). The pool owns every
// element it made; Get lends one out and Recycle takes it back. An element is taken back only
// while it is out on loan from this pool: recycling it again (even after others were recycled
// in between), recycling one the pool never lent, or one lent before the last Clear is refused
// with an error, so an element is never lent to two borrowers and activeCount never goes
// below 0. An element lent before a Clear is released when it comes back. Not thread-safe: one
// owning thread.
template <class T>
class Pool {
public:
    using Action = std::function<void(T&)>;
    enum Code { kAlreadyReleased = 1, kNotLent = 2 };
    static constexpr const char* kAlreadyReleasedText =
        "Internal error. Trying to destroy object that is already released to pool.";
    static constexpr const char* kNotLentText =
        "Internal error. Trying to release an object that this pool has not lent out.";

    explicit Pool(Action actionOnGet = nullptr, Action actionOnRecycle = nullptr)
        : actionOnGet_(std::move(actionOnGet)), actionOnRecycle_(std::move(actionOnRecycle)) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // An idle element, or a new one (counted); the get action runs on it first.
    T* Get() {
        std::unique_ptr<T> element;
        if (stack_.empty()) {
            element = std::make_unique<T>();
            ++count_;
        } else {
            element = std::move(stack_.back());
            stack_.pop_back();
        }
        T* lent = element.get();
        lent_.emplace(lent, std::move(element));
        if (actionOnGet_) actionOnGet_(*lent);
        return lent;
    }

    // Runs the recycle action and keeps the element for the next Get.
    Result<void> Recycle(T* element) {
        if (auto it = lent_.find(element); it != lent_.end()) {
            std::unique_ptr<T> owned = std::move(it->second);
            lent_.erase(it);
            if (actionOnRecycle_) actionOnRecycle_(*owned);
            stack_.push_back(std::move(owned));
            return Ok();
        }
        for (auto& idle : stack_)
            if (idle.get() == element) return Refuse(kAlreadyReleased, kAlreadyReleasedText);
        foreign_.erase(element);  // lent before a Clear: released now
        return Refuse(kNotLent, kNotLentText);
    }

    // Forgets the idle elements and restarts the count; elements out on loan stay valid for
    // their borrowers but are foreign to the pool from now on.
    void Clear() {
        stack_.clear();
        for (auto& [ptr, owned] : lent_) foreign_.emplace(ptr, std::move(owned));
        lent_.clear();
        count_ = 0;
    }

    // Elements made since the last Clear.
    int count() const { return count_; }
    int activeCount() const { return count_ - inactiveCount(); }
    int inactiveCount() const { return static_cast<int>(stack_.size()); }

private:
    static Result<void> Refuse(int code, const char* text) {
        engine::Debug::LogError(text);
        return Result<void>::Fail(code, text);
    }

    Action actionOnGet_;
    Action actionOnRecycle_;
    std::vector<std::unique_ptr<T>> stack_;
    std::unordered_map<T*, std::unique_ptr<T>> lent_;
    std::unordered_map<T*, std::unique_ptr<T>> foreign_;
    int count_ = 0;
};

}  // namespace vorn::ui
