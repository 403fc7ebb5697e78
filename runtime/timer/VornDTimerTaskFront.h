/*
 * Forwards each task call to whatever target the holder has at that moment, so callers need no
 * check of their own. The holder derives from this template with itself as the argument, and the
 * template asks it for the target anew on each call, so nothing is cached when the target is
 * replaced or dropped. The countdown calls, which differ only in their callback type, share two
 * private templates.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "runtime/timer/VornDTimeUnit.h"

namespace vorn::runtime {

// The timer's task API for a holder that passes it on to a target it may lack (not made yet,
// or gone): Holder::TaskTarget() answers a pointer (raw or shared) to an object with the same
// API, or null. Without a target the adds answer -1 and the deletes and replaces false.
template <class Holder>
class VornDTimerTaskFront {
public:
    int AddTimeTask(std::function<void()> callback, float delayTime,
                    VornDTimeUnit unit = VornDTimeUnit::Millisecond, int count = 1,
                    bool runMainThread = false) {
        // The local keeps a shared target alive until the call returns, even if the holder drops
        // its own reference meanwhile. A raw pointer gives no such hold, so there the holder
        // itself must outlive the call.
        auto target = Target();
        return target
                   ? target->AddTimeTask(std::move(callback), delayTime, unit, count, runMainThread)
                   : -1;
    }
    bool DeleteTimeTask(int tid) {
        auto target = Target();
        return target && target->DeleteTimeTask(tid);
    }
    bool ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                         VornDTimeUnit unit = VornDTimeUnit::Millisecond, int count = 1,
                         bool runMainThread = false) {
        auto target = Target();
        // False stands both for a missing target and for a target that answered false; the caller
        // cannot tell them apart.
        return target && target->ReplaceTimeTask(tid, std::move(callback), delayTime, unit, count,
                                                 runMainThread);
    }

    int AddFrameTask(std::function<void()> callback, int delayTime, int count = 1,
                     bool runMainThread = false) {
        auto target = Target();
        return target ? target->AddFrameTask(std::move(callback), delayTime, count, runMainThread)
                      : -1;
    }
    bool DeleteFrameTask(int tid) {
        auto target = Target();
        return target && target->DeleteFrameTask(tid);
    }
    bool ReplaceFrameTask(int tid, std::function<void()> callback, int delayTime, int count = 1,
                          bool runMainThread = false) {
        auto target = Target();
        return target &&
               target->ReplaceFrameTask(tid, std::move(callback), delayTime, count, runMainThread);
    }

    // The overloads are told apart by what the callback can be called with: a lambda taking an int
    // fits only this one. A generic lambda that accepts any arguments would be ambiguous.
    int AddCountdownTask(std::function<void(int)> callback, int totalTime,
                         bool runMainThread = false) {
        return AddCountdown(std::move(callback), totalTime, runMainThread);
    }
    int AddCountdownTask(std::function<void(std::string)> callback, int totalTime,
                         bool runMainThread = false) {
        return AddCountdown(std::move(callback), totalTime, runMainThread);
    }
    int AddCountdownTask(std::function<void(int, std::string)> callback, int totalTime,
                         bool runMainThread = false) {
        return AddCountdown(std::move(callback), totalTime, runMainThread);
    }
    bool DeleteCountdownTask(int tid) {
        auto target = Target();
        return target && target->DeleteCountdownTask(tid);
    }
    bool ReplaceCountdownTask(int tid, std::function<void(int)> callback, int totalTime,
                              bool runMainThread = false) {
        return ReplaceCountdown(tid, std::move(callback), totalTime, runMainThread);
    }
    bool ReplaceCountdownTask(int tid, std::function<void(std::string)> callback, int totalTime,
                              bool runMainThread = false) {
        return ReplaceCountdown(tid, std::move(callback), totalTime, runMainThread);
    }
    bool ReplaceCountdownTask(int tid, std::function<void(int, std::string)> callback,
                              int totalTime, bool runMainThread = false) {
        return ReplaceCountdown(tid, std::move(callback), totalTime, runMainThread);
    }

protected:
    VornDTimerTaskFront() = default;
    // Protected and not virtual: a holder cannot be deleted through a pointer to this base.
    ~VornDTimerTaskFront() = default;

private:
    // The deduced return type lets one holder answer a raw pointer and another a shared one.
    // TaskTarget may be private if the holder befriends this template.
    auto Target() { return static_cast<Holder*>(this)->TaskTarget(); }

    // Callback stays the exact std::function type, so the target's own overloads pick the matching
    // countdown.
    template <class Callback>
    int AddCountdown(Callback callback, int totalTime, bool runMainThread) {
        auto target = Target();
        return target ? target->AddCountdownTask(std::move(callback), totalTime, runMainThread)
                      : -1;
    }
    template <class Callback>
    bool ReplaceCountdown(int tid, Callback callback, int totalTime, bool runMainThread) {
        auto target = Target();
        return target &&
               target->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
    }
};

}  // namespace vorn::runtime
