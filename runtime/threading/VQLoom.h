#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::runtime {

enum class LoomStatus { NOTWORKING, WORKING, END };
// "NOTWORKING", "WORKING" or "END".
const char* LoomStatusText(LoomStatus status);

// A job of a lane; itself a node of its chain. Its status is atomic: async jobs and the
// completion actions of main-lane jobs set it from other threads.
class LoomThreadObjectBase : public std::enable_shared_from_this<LoomThreadObjectBase> {
public:
    virtual ~LoomThreadObjectBase() = default;

    int TimeOut = 10;  // seconds of frame time while running
    float _Timer = 0;  // main thread only
    std::atomic<LoomStatus> _status{LoomStatus::NOTWORKING};
    std::shared_ptr<LoomThreadObjectBase> Next;  // guarded by the lane's lock
    LoomThreadObjectBase* Parent = nullptr;

    LoomStatus status() const { return _status.load(); }
    void Stop() {
        _status = LoomStatus::END;
        OnStop();
    }
    // From "NOTWORKING" only; main thread, outside the lane's lock.
    void Invoke() { OnInvoke(); }
    virtual const void* CallbackIdentity() const = 0;

protected:
    virtual void OnStop() {}
    virtual void OnInvoke() = 0;
};

// Main lane job: receives a completion action and counts as running until it is called.
class ActionObject final : public LoomThreadObjectBase {
public:
    using Callback = std::function<void(std::function<void()>)>;
    explicit ActionObject(std::shared_ptr<const Callback> callback);
    const void* CallbackIdentity() const override { return _callback.get(); }

protected:
    void OnInvoke() override;

private:
    std::shared_ptr<const Callback> _callback;
};

// Async lane job: runs on a background thread of its own, created when the job starts.
class ThreadObject final : public LoomThreadObjectBase {
public:
    using Callback = std::function<void()>;
    explicit ThreadObject(std::shared_ptr<const Callback> callback);
    const void* CallbackIdentity() const override { return _callback.get(); }

protected:
    void OnInvoke() override;

private:
    std::shared_ptr<const Callback> _callback;
};

// A chain of jobs under one id, run one after another.
struct LoomLinkList {
    std::shared_ptr<LoomThreadObjectBase> Head;
    LoomThreadObjectBase* tail = nullptr;
    LoomStatus _status = LoomStatus::NOTWORKING;
    std::shared_ptr<LoomThreadObjectBase> currentNode;

    void AppendNode(std::shared_ptr<LoomThreadObjectBase> node);
};

// One lane: active chains (at most maxThread) and waiting chains, both in insertion order.
// One lock guards both maps, the chains' links and states, queueing, stopping and the
// per-frame removals and moves; jobs are invoked outside it.
class LoomBehavior {
public:
    using ChainPtr = std::shared_ptr<LoomLinkList>;

    std::atomic<int> maxThread{8};
    std::atomic<bool> hasAction{false};

    void Queue(int id, std::shared_ptr<LoomThreadObjectBase> job);
    void Stop(int id);
    void Stop(int id, const void* callback);
    void Update(float frameDelta);
    void OnDispose();
    // An id that no chain of this lane uses.
    int FreshId();

    size_t ActiveCount() const;
    size_t WaitingCount() const;
    bool IsActive(int id) const;
    bool IsWaiting(int id) const;

private:
    using Entry = std::pair<int, ChainPtr>;
    static ChainPtr Find(const std::vector<Entry>& map, int id);
    static void Erase(std::vector<Entry>& map, int id);
    static void Start(LoomLinkList& chain);
    // Advances one state; answers a job to invoke outside the lock.
    std::shared_ptr<LoomThreadObjectBase> UpdateChain(LoomLinkList& chain, float frameDelta);

    mutable vorn::Mutex lockObj;
    std::vector<Entry> _current GUARDED_BY(lockObj);
    std::vector<Entry> _Actions GUARDED_BY(lockObj);
};

// Chains of jobs keyed by an int id on two lanes advanced once per frame by the component:
// the main lane runs jobs on the main thread until they call their completion action; the
// async lane runs each job on a thread of its own until its action returns. Queueing and
// stopping work from any thread and without a component; chains advance only while one lives.
class VQLoom : public engine::Component {
public:
    using MainCallback = ActionObject::Callback;
    using AsyncCallback = ThreadObject::Callback;
    using MainCallbackPtr = std::shared_ptr<const MainCallback>;
    using AsyncCallbackPtr = std::shared_ptr<const AsyncCallback>;

    // Each answers the callback object, which stops that job by identity.
    static MainCallbackPtr QueueOnMainThread(int id, MainCallback callback);
    static MainCallbackPtr QueueOnMainThread(int id, MainCallbackPtr callback);
    static MainCallbackPtr QueueOnMainThread(MainCallback callback);
    static void StopOnMainThread(int id);
    static void StopOnMainThread(int id, const MainCallbackPtr& callback);

    static AsyncCallbackPtr QueueOnAsyncThread(int id, AsyncCallback callback);
    static AsyncCallbackPtr QueueOnAsyncThread(int id, AsyncCallbackPtr callback);
    static AsyncCallbackPtr QueueOnAsyncThread(AsyncCallback callback);
    static void StopOnAsyncThread(int id);
    static void StopOnAsyncThread(int id, const AsyncCallbackPtr& callback);

    static int maxMainThreads();
    static void SetMaxMainThreads(int value);
    static int maxAsyncThreads();
    static void SetMaxAsyncThreads(int value);
    static int mainThreadTimeOut();
    static void SetMainThreadTimeOut(int seconds);
    static int asyncThreadTimeOut();
    static void SetAsyncThreadTimeOut(int seconds);

    // Main thread: the component, created when missing.
    static VQLoom* Instance();
    // "vorn::runtime::VQLoom", the name of its scene object.
    static const char* FullTypeName();
    static LoomBehavior& MainLane();
    static LoomBehavior& AsyncLane();

    // Destroys the component's scene object.
    void Dispose();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace vorn::runtime
