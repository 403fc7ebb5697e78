#include "runtime/threading/ThreadActionWorker.h"

#include <chrono>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/MainThreadQueue.h"

namespace vorn::runtime {

using engine::Debug;
using engine::Engine;

SwapList<ThreadJob> ThreadActionWorker::m_swaqList;
std::thread ThreadActionWorker::s_thread;
std::atomic<std::thread::id> ThreadActionWorker::s_threadId{};
std::atomic<bool> ThreadActionWorker::s_isrun{false};
std::shared_ptr<ThreadActionWorker> ThreadActionWorker::s_worker;
std::atomic<WorkerStatus> ThreadActionWorker::s_enum{WorkerStatus::Null};
std::atomic<uint64_t> ThreadActionWorker::s_quitRunId{0};

namespace {
// Makes "check the state, then append" and "change the state, then take every job" one step
// each, so no job slips in behind the quit path or the release and is lost unreported.
Mutex g_addLock;
}  // namespace

std::string ShortFunctionName(const char* functionName) {
    std::string s = functionName ? functionName : "";
    auto paren = s.find('(');
    if (paren != std::string::npos) s.resize(paren);
    auto space = s.rfind(' ');
    if (space != std::string::npos) s.erase(0, space + 1);
    return s;
}

void ThreadActionWorker::Init() {
    if (s_enum.load() == WorkerStatus::GameQuit) {
        auto* engine = Engine::Current();
        if (engine && engine->runId() != s_quitRunId.load()) s_enum = WorkerStatus::Null;
    }
    auto* engine = Engine::Current();
    if (engine && !Engine::IsMainThread())  // the holder is a scene object: made on the main thread
        engine->Post([] { CreateObject(); });
    else
        CreateObject();
}

void ThreadActionWorker::Add(std::function<void()> action, std::source_location where) {
    if (!action) return;
    AddJob({std::move(action), ShortFunctionName(where.function_name())});
}

void ThreadActionWorker::Add(std::function<void()> action, std::string methodName) {
    if (!action) return;
    AddJob({std::move(action), std::move(methodName)});
}

void ThreadActionWorker::AddJob(ThreadJob job) {
    if (s_enum.load() == WorkerStatus::GameQuit) {
        auto* engine = Engine::Current();
        if (engine && engine->runId() != s_quitRunId.load()) {
            MutexLock lock(g_addLock);
            WorkerStatus quit = WorkerStatus::GameQuit;
            s_enum.compare_exchange_strong(quit, WorkerStatus::Null);
        }
    }
    // The state is read in the same locked step as the append, so a release that comes in
    // between cannot leave the job queued behind a stopped worker that nobody restarts.
    auto* engine = Engine::Current();
    bool start = false;
    const char* refused = nullptr;
    {
        MutexLock lock(g_addLock);
        auto state = s_enum.load();
        if (state == WorkerStatus::GameQuit) {
            refused = " added after application quit is not run";
        } else if (state == WorkerStatus::Running) {
            m_swaqList.Add(std::move(job));
        } else if (!engine) {
            refused = " is dropped: no engine to start the worker on";
        } else if (engine->hasQuit()) {
            refused = " added after application quit is not run";
        } else {
            m_swaqList.Add(std::move(job));
            start = true;
        }
    }
    if (refused) {
        Debug::LogWarning("ThreadActionWorker: job " + job.methodName + refused);
        return;
    }
    if (!start) return;
    if (Engine::IsMainThread())
        CreateObject();
    else  // scene objects are made on the main thread only; the job waits for the start
        engine->Post([] { CreateObject(); });
}

bool ThreadActionWorker::IsWorkerThread() {
    return s_threadId.load() == std::this_thread::get_id();
}

int ThreadActionWorker::PendingCount() {
    return m_swaqList.WorkingCount() + m_swaqList.WaitingCount();
}

void ThreadActionWorker::CreateObject() {
    if (engine::Alive(s_worker)) return;
    auto state = s_enum.load();
    if (state != WorkerStatus::Null && state != WorkerStatus::Release) return;
    auto* engine = Engine::Current();
    if (!engine) return;
    auto go = engine::SceneObject::Create("ThreadActionWorker");
    go->SetHiding(engine::ObjectHiding::HiddenAndNotSaved);
    s_worker = go->Attach<ThreadActionWorker>();  // wakes at once: Create
    engine->SurviveSceneLoads(go.get());
}

void ThreadActionWorker::Awake() {
    Create();
}

void ThreadActionWorker::Create() {
    auto state = s_enum.load();
    if (state != WorkerStatus::Null && state != WorkerStatus::Release) return;
    s_isrun = true;
    // Recorded before the thread starts: a job that fails at once reads the state to tell a
    // failure from a release, and a stale Release there would end the worker and strand the
    // jobs behind it.
    s_enum = WorkerStatus::Running;
    s_thread = std::thread(Run);
}

void ThreadActionWorker::Run() {
    // Before the first job, which may ask IsWorkerThread.
    s_threadId = std::this_thread::get_id();
    while (s_isrun.load()) {
        if (m_swaqList.WorkingCount() > 0) {
            m_swaqList.Swap();
            std::vector<ThreadJob> batch;
            {
                RecursiveMutexLock lock(m_swaqList.LockObj());
                batch.swap(m_swaqList.WaitingData());
            }
            for (size_t i = 0; i < batch.size(); ++i) {
                auto& job = batch[i];
                if (!job.action) continue;
                try {
                    job.action();
                } catch (...) {
                    auto state = s_enum.load();
                    if (!s_isrun.load() || state == WorkerStatus::Release ||
                        state == WorkerStatus::GameQuit) {
                        Debug::Log("Thread action worker over");
                        // Only the jobs that have not run stay for the quit path.
                        RecursiveMutexLock lock(m_swaqList.LockObj());
                        auto& waiting = m_swaqList.WaitingData();
                        waiting.assign(std::make_move_iterator(batch.begin() + i + 1),
                                       std::make_move_iterator(batch.end()));
                        return;
                    }
                    Debug::LogError("actionMehodName:" + job.methodName +
                                    " ThreadActionWorker Run action error = " +
                                    Debug::Describe(std::current_exception()));
                }
            }
            m_swaqList.ClearWaitingData();
        }
        int ms = m_swaqList.WorkingCount() > 0 ? kBusyPollMs : kIdlePollMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void ThreadActionWorker::StopThread() {
    s_isrun = false;
    if (s_thread.joinable()) s_thread.join();
    s_thread = std::thread();
    s_threadId = std::thread::id();
}

void ThreadActionWorker::OnDestroy() {
    if (s_worker && s_worker.get() != this) return;  // a stray holder
    auto state = s_enum.load();
    if (state == WorkerStatus::Running) {
        StopThread();
        int dropped;
        {
            MutexLock lock(g_addLock);
            s_enum = WorkerStatus::Release;
            dropped = m_swaqList.WorkingCount() + m_swaqList.WaitingCount();
            m_swaqList.Clear();
        }
        if (dropped > 0)
            Debug::LogWarning("ThreadActionWorker released: " + std::to_string(dropped) +
                              " queued jobs dropped");
    } else if (state == WorkerStatus::Null) {
        s_enum = WorkerStatus::Release;
    }
    s_worker.reset();
}

void ThreadActionWorker::OnApplicationQuit() {
    if (s_worker.get() != this || s_enum.load() != WorkerStatus::Running) return;
    StopThread();
    std::vector<ThreadJob> leftover;
    {
        MutexLock lock(g_addLock);
        if (auto* engine = Engine::Current()) s_quitRunId = engine->runId();
        s_enum = WorkerStatus::GameQuit;
        RecursiveMutexLock listLock(m_swaqList.LockObj());
        for (auto* side : {&m_swaqList.WaitingData(), &m_swaqList.WorkingData()})
            for (auto& job : *side) leftover.push_back(std::move(job));
        m_swaqList.Clear();
    }
    auto self = s_worker;
    s_worker.reset();
    if (auto* engine = Engine::Current(); engine && self->sceneObject())
        engine->DestroyAtOnce(self->sceneObject());
    // Each leftover job runs once, here; one that fails is logged and the rest still run.
    for (auto& job : leftover) RunGuarded(job.action);
}

// A process that ends without shutting the engine down must not leave a joinable thread
// behind (its destructor would abort); defined last, so it goes first at static teardown.
struct ThreadActionWorkerExit {
    ~ThreadActionWorkerExit() { ThreadActionWorker::StopThread(); }
};
namespace {
ThreadActionWorkerExit g_joinAtExit;
}

}  // namespace vorn::runtime
