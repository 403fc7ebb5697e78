#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorn::runtime {

// Task records; the timer owns them from their Add until they end or are deleted. Callbacks
// are fixed at construction (a replace makes a new record), so a tick may call them outside
// the timer's lock.
struct VornDTask {
    virtual ~VornDTask() = default;
    int tid = 0;
    bool RunMainThread = false;
};

struct VornDTimeTask : VornDTask {
    VornDTimeTask(int tid_, double destTime_, double delayTime_, int count_,
                  std::function<void()> callback_)
        : delayTime(delayTime_),
          callback(std::move(callback_)),
          destTime(destTime_),
          count(count_) {
        tid = tid_;
    }
    double delayTime;  // period in milliseconds
    std::function<void()> callback;
    double destTime;  // next due time, milliseconds on the timer's clock
    int count;        // 0 or negative: forever; 1: this due time is the last; n: n left
    // True while the task is in its timer's table; the timer keeps it under its lock.
    bool inTable = false;
};

struct VornDFrameTask : VornDTask {
    VornDFrameTask(int tid_, int destFrame_, int delay_, int count_,
                   std::function<void()> callback_)
        : delay(delay_), callback(std::move(callback_)), destFrame(destFrame_), count(count_) {
        tid = tid_;
    }
    int delay;  // period in ticks
    std::function<void()> callback;
    int destFrame;
    int count;
};

struct VornDCountdownTask : VornDTask {
    VornDCountdownTask(int tid_, int64_t totalTime_, std::function<void(int)> cb)
        : totalTime(totalTime_), intCallback(std::move(cb)) {
        tid = tid_;
    }
    VornDCountdownTask(int tid_, int64_t totalTime_, std::function<void(std::string)> cb)
        : totalTime(totalTime_), strCallback(std::move(cb)) {
        tid = tid_;
    }
    VornDCountdownTask(int tid_, int64_t totalTime_, std::function<void(int, std::string)> cb)
        : totalTime(totalTime_), secondAndTimeCallback(std::move(cb)) {
        tid = tid_;
    }
    double delayTime = 1000.0;  // the countdown step in milliseconds
    double destTime = 0;        // next check time
    // Remaining milliseconds; 64-bit so that long countdowns (beyond about 24.8 days) hold.
    int64_t totalTime;
    std::function<void(int)> intCallback;
    std::function<void(std::string)> strCallback;
    std::function<void(int, std::string)> secondAndTimeCallback;
};

// A payload of the typed timer that knows its task id.
class IVornDAction {
public:
    virtual ~IVornDAction() = default;
    virtual int TId() const = 0;
    virtual void TId(int tid) = 0;
};

// A time task of the typed timer: the plain callback and/or one that takes the payload.
template <class T>
struct VornDTimeTaskT : VornDTimeTask {
    VornDTimeTaskT(int tid_, double destTime_, double delayTime_, int count_,
                   std::function<void()> callback_)
        : VornDTimeTask(tid_, destTime_, delayTime_, count_, std::move(callback_)) {}
    VornDTimeTaskT(int tid_, double destTime_, double delayTime_, int count_,
                   std::function<void(std::shared_ptr<T>)> dActionCb_, std::shared_ptr<T> dAction_)
        : VornDTimeTask(tid_, destTime_, delayTime_, count_, nullptr),
          dActionCb(std::move(dActionCb_)),
          dAction(std::move(dAction_)) {}
    std::function<void(std::shared_ptr<T>)> dActionCb;
    std::shared_ptr<T> dAction;
};

}  // namespace vorn::runtime
