#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "runtime/collections/SwapList.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::runtime {

struct ThreadActionWorkerExit;

enum class WorkerStatus { Null = 0, Running = 1, Release = 2, GameQuit = 3 };

// A job and the name of the code that queued it (shown when it fails).
struct ThreadJob {
    std::function<void()> action;
    std::string methodName;
};

// The one SDK worker thread. Any thread adds jobs; the worker runs them one at a time in the
// order added, polling every 12 ms while work remains and 20 ms when idle. The component is
// only the holder that ties the thread to the engine's lifecycle: destroying it releases the
// worker (queued jobs are dropped); application quit stops and joins it and runs the leftover
// jobs on the main thread, each exactly once.
class ThreadActionWorker final : public engine::Component {
public:
    // Creates the holder and starts the thread; called off the main thread, the creation is
    // posted to it (the holder is a scene object).
    static void Init();
    // A null action is ignored. Once the holder exists, any thread. A job that must restart a
    // released worker from another thread has the start posted to the main thread; a job added
    // after application quit is reported on the console and not run.
    static void Add(std::function<void()> action,
                    std::source_location where = std::source_location::current());
    static void Add(std::function<void()> action, std::string methodName);

    static WorkerStatus Status() { return s_enum.load(); }
    // The run flag the worker reads at the top of every cycle.
    static bool IsRun() { return s_isrun.load(); }
    static bool IsWorkerThread();
    static int PendingCount();

    static constexpr int kBusyPollMs = 12;
    static constexpr int kIdlePollMs = 20;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    friend class engine::SceneObject;
    friend struct ThreadActionWorkerExit;
    ThreadActionWorker() = default;

    static void AddJob(ThreadJob job);
    static void CreateObject();
    static void Create();
    static void Run();
    static void StopThread();

    // Producers append under the list's lock; the worker swaps and owns the waiting side.
    static SwapList<ThreadJob> m_swaqList;
    static std::thread s_thread;                     // main thread only
    static std::atomic<std::thread::id> s_threadId;  // id of s_thread, for IsWorkerThread
    static std::atomic<bool> s_isrun;
    static std::shared_ptr<ThreadActionWorker> s_worker;  // main thread only
    static std::atomic<WorkerStatus> s_enum;
    // The engine run that quit; a later engine is a new run of the application.
    static std::atomic<uint64_t> s_quitRunId;
};

// "void ns::Class::Method(args)" -> "ns::Class::Method".
std::string ShortFunctionName(const char* functionName);

}  // namespace vorn::runtime
