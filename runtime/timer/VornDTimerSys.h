#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "runtime/timer/VornDTimer.h"

namespace vorn::runtime {

// A timer that its owner ticks itself (the timer service's component, the voice controller).
class VornDTimerSys {
public:
    VornDTimerSys() = default;
    ~VornDTimerSys();
    VornDTimerSys(const VornDTimerSys&) = delete;
    VornDTimerSys& operator=(const VornDTimerSys&) = delete;

    // The most recently initialised one, or null once it is gone.
    static VornDTimerSys* Instance() { return s_instance.load(); }

    // Makes the timer, bound to that thread; with isDebug its task log goes to the console.
    void InitSys(std::thread::id mainTreadId, bool isDebug,
                 std::shared_ptr<engine::Clock> clock = nullptr);
    // One tick of the timer on the calling thread.
    void OnLifecycleUpdate();
    VornDTimer* timer() const { return timer_.get(); }

    // The timer's task API; before InitSys the adds answer -1 and the rest false.
    int AddTimeTask(std::function<void()> callback, float delayTime,
                    VornDTimeUnit unit = VornDTimeUnit::Millisecond, int count = 1,
                    bool runMainThread = false);
    bool DeleteTimeTask(int tid);
    bool ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                         VornDTimeUnit unit = VornDTimeUnit::Millisecond, int count = 1,
                         bool runMainThread = false);
    int AddFrameTask(std::function<void()> callback, int delayTime, int count = 1,
                     bool runMainThread = false);
    bool DeleteFrameTask(int tid);
    bool ReplaceFrameTask(int tid, std::function<void()> callback, int delayTime, int count = 1,
                          bool runMainThread = false);
    int AddCountdownTask(std::function<void(int)> callback, int totalTime,
                         bool runMainThread = false);
    int AddCountdownTask(std::function<void(std::string)> callback, int totalTime,
                         bool runMainThread = false);
    int AddCountdownTask(std::function<void(int, std::string)> callback, int totalTime,
                         bool runMainThread = false);
    bool DeleteCountdownTask(int tid);
    bool ReplaceCountdownTask(int tid, std::function<void(int)> callback, int totalTime,
                              bool runMainThread = false);
    bool ReplaceCountdownTask(int tid, std::function<void(std::string)> callback, int totalTime,
                              bool runMainThread = false);
    bool ReplaceCountdownTask(int tid, std::function<void(int, std::string)> callback,
                              int totalTime, bool runMainThread = false);

private:
    static std::atomic<VornDTimerSys*> s_instance;
    // Set once by InitSys before the owner shares the holder with other threads.
    std::unique_ptr<VornDTimer> timer_;
};

}  // namespace vorn::runtime
