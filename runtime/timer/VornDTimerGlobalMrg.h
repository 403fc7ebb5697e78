#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <thread>

#include "engine/core/ThreadSafety.h"
#include "runtime/threading/MainThreadQueue.h"
#include "runtime/timer/VornDTimeUnit.h"
#include "runtime/timer/VornDTimerGlobalCtrl.h"
#include "runtime/timer/VornDTimerSingleton.h"
#include "runtime/timer/VornDTimerTaskFront.h"

namespace vorn::runtime {

// The process-wide timer service: one timer that ticks itself once per frame on the main
// thread (through the component on the scene object "VornDTimerGlobalCtrl"), and a small
// main-thread queue through which the timer's frame and countdown tasks reach the main thread.
// Per frame the component drains that queue, then ticks the timer. The task API
// (VornDTimerTaskFront) goes to the component; after Dispose the adds answer -1 and deletes
// and replaces false.
class VornDTimerGlobalMrg : public VornDTimerSingleton<VornDTimerGlobalMrg>,
                            public VornDTimerTaskFront<VornDTimerGlobalMrg> {
public:
    ~VornDTimerGlobalMrg();

    // With IsDebug the service's timer (and the voice controller's) log their tasks.
    static bool IsDebug() { return s_isDebug.load(); }
    static void IsDebug(bool on) { s_isDebug = on; }
    // With IsUnitTestMode the service's scene object does not survive scene loads.
    static bool IsUnitTestMode() { return s_isUnitTestMode.load(); }
    static void IsUnitTestMode(bool on) { s_isUnitTestMode = on; }

    void InitMainThread() { _mainThreadID = std::this_thread::get_id(); }
    std::thread::id mainThreadID() const { return _mainThreadID.load(); }

    // Destroys the component (not its scene object); the timer and its tasks go with it.
    void Dispose();
    bool IsDisposed() const;

    // To the SDK worker thread (ThreadActionWorker::Add).
    static void RunAsync(std::function<void()> action,
                         std::source_location where = std::source_location::current());
    static void RunAsync(std::function<void()> action, std::string methodName);
    // Delay in seconds of engine frame time; 0 runs at the service's next drain. Creates the
    // service if there is none (main thread). An action for a disposed service is reported.
    static void QueueOnMainThread(std::function<void()> action, float time = 0.0f);
    // The drain, run by the component before each tick.
    void OnUpdateEvent();

    // The live component, or null once disposed or destroyed.
    std::shared_ptr<VornDTimerGlobalCtrl> controller() const;

private:
    friend class VornDTimerSingleton<VornDTimerGlobalMrg>;
    friend class VornDTimerTaskFront<VornDTimerGlobalMrg>;
    std::shared_ptr<VornDTimerGlobalCtrl> TaskTarget() const { return controller(); }
    VornDTimerGlobalMrg();
    static void Drain(MainThreadQueue& queues);

    static std::atomic<bool> s_isDebug;
    static std::atomic<bool> s_isUnitTestMode;

    mutable vorn::Mutex controllerMutex_;
    std::shared_ptr<VornDTimerGlobalCtrl> _controller GUARDED_BY(controllerMutex_);
    int updateHandlerId_ = 0;
    std::atomic<std::thread::id> _mainThreadID{};
    // _actions and _delayed, each with its own lock. Shared with the component's update
    // handler, so an action that releases the service while the drain runs it does not pull
    // the queue out from under that drain.
    std::shared_ptr<MainThreadQueue> queues_ = std::make_shared<MainThreadQueue>();
};

}  // namespace vorn::runtime
