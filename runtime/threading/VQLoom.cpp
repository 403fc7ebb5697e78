/*
 * Runs queued callbacks in lanes, where the jobs under one id form a chain that is taken in order
 * while other ids go on beside it. Both lanes share the LoomBehavior code and are stepped by
 * VQLoom::Update: an ActionObject calls back right there, a ThreadObject starts a thread of its
 * own. Queue puts a new chain in _current or, when the lane is full, in _Actions, from which
 * Update moves chains in later. The lanes are static and guarded by lockObj, so queueing needs no
 * component, but a job starts only when one is updated.
 */
#include "runtime/threading/VQLoom.h"

#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/ids/VUuidUtils.h"
#include "runtime/text/DateTimeFormat.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::runtime {
namespace {

// Main thread only: the component in use and its scene object.
// Main thread only: Instance refuses other threads, and the hooks run there.
VQLoom* s_instance = nullptr;
engine::SceneObject* s_singletonObj = nullptr;

std::atomic<int> s_maxMainThreads{8};
std::atomic<int> s_maxAsyncThreads{10};
std::atomic<int> s_mainThreadTimeOut{100};
std::atomic<int> s_asyncThreadTimeOut{100};

LoomBehavior& MainLaneImpl() {
    static LoomBehavior lane;
    return lane;
}
LoomBehavior& AsyncLaneImpl() {
    static LoomBehavior lane;
    return lane;
}

// 32-bit FNV-1a of a text.
int32_t TextHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// The local date and time in its general text form.
std::string LocalNowText() {
    return DateTimeFormat::Format(VornDateFormatUtil::Now(), "G");
}

}  // namespace

const char* LoomStatusText(LoomStatus status) {
    switch (status) {
        case LoomStatus::NOTWORKING:
            return "NOTWORKING";
        case LoomStatus::WORKING:
            return "WORKING";
        case LoomStatus::END:
            return "END";
    }
    return "END";
}

// --- jobs -----------------------------------------------------------------------------------

ActionObject::ActionObject(std::shared_ptr<const Callback> callback)
    : _callback(std::move(callback)) {
    // Copied now: a later SetMainThreadTimeOut leaves the jobs already made on their old limit.
    TimeOut = s_mainThreadTimeOut;
}

// A normal return of the callback does not end the job: the function passed to it does, or the
// timeout in UpdateChain. Until then the jobs behind it wait.
void ActionObject::OnInvoke() {
    if (!_callback || !*_callback) {
        Stop();
        return;
    }
    // Weak, so a callback that keeps the function does not keep the job alive; called after the
    // job is gone, it does nothing.
    std::weak_ptr<LoomThreadObjectBase> weak = weak_from_this();
    try {
        (*_callback)([weak] {
            if (auto job = weak.lock()) job->Stop();
        });
    } catch (...) {
        // A failing job ends; its chain moves on.
        engine::Debug::LogException(std::current_exception());
        Stop();
    }
}

ThreadObject::ThreadObject(std::shared_ptr<const Callback> callback)
    : _callback(std::move(callback)) {
    TimeOut = s_asyncThreadTimeOut;
}

// Needs a job owned by a shared_ptr, or shared_from_this throws. The thread holds the job and the
// callback, so both outlive a chain dropped meanwhile; nothing here interrupts the thread once it
// runs.
void ThreadObject::OnInvoke() {
    auto self = shared_from_this();
    auto callback = _callback;
    try {
        // The thread is made now, when the job starts, not when it is queued.
        std::thread([self, callback] {
            try {
                if (callback && *callback) (*callback)();
            } catch (...) {
                engine::Debug::LogException(std::current_exception());
            }
            self->_status = LoomStatus::END;
        }).detach();
    } catch (...) {
        // std::thread throws when the system cannot start one; no thread is then there to set END,
        // so the job is stopped here.
        engine::Debug::LogException(std::current_exception());
        Stop();
    }
}

// Next owns the following job and Parent is a plain back pointer, so the links form no ownership
// cycle. The raw address is taken first because node is empty after the move.
void LoomLinkList::AppendNode(std::shared_ptr<LoomThreadObjectBase> node) {
    node->Parent = tail;
    auto* raw = node.get();
    if (!Head)
        Head = std::move(node);
    else
        tail->Next = std::move(node);
    tail = raw;
}

// --- lanes ----------------------------------------------------------------------------------

LoomBehavior::ChainPtr LoomBehavior::Find(const std::vector<Entry>& map, int id) {
    for (auto& [key, chain] : map)
        if (key == id) return chain;
    return nullptr;
}

void LoomBehavior::Erase(std::vector<Entry>& map, int id) {
    std::erase_if(map, [id](const Entry& e) { return e.first == id; });
}

// Called after an append. A chain at END still points at its last finished job, so it resumes
// behind it: with A done and B appended, currentNode goes from A to B. A WORKING chain is left
// alone.
void LoomBehavior::Start(LoomLinkList& chain) {
    if (chain._status == LoomStatus::NOTWORKING) {
        chain._status = LoomStatus::WORKING;
        chain.currentNode = chain.Head;
    } else if (chain._status == LoomStatus::END && chain.currentNode && chain.currentNode->Next) {
        chain._status = LoomStatus::WORKING;
        chain.currentNode = chain.currentNode->Next;
    }
}

// An id already present is looked up before the limit, so its jobs stay in one chain. With a limit
// of 8 and 8 active chains, a new id waits in _Actions.
void LoomBehavior::Queue(int id, std::shared_ptr<LoomThreadObjectBase> job) {
    vorn::MutexLock lock(lockObj);
    if (auto chain = Find(_current, id)) {
        chain->AppendNode(std::move(job));
        Start(*chain);
    } else if (auto waiting = Find(_Actions, id)) {
        // Joins its waiting chain: one chain per id, nothing lost when it moves in.
        waiting->AppendNode(std::move(job));
    } else if (_current.size() < static_cast<size_t>(maxThread.load())) {
        auto fresh = std::make_shared<LoomLinkList>();
        fresh->AppendNode(std::move(job));
        Start(*fresh);
        _current.emplace_back(id, std::move(fresh));
    } else {
        auto fresh = std::make_shared<LoomLinkList>();
        fresh->AppendNode(std::move(job));
        _Actions.emplace_back(id, std::move(fresh));
    }
    // VQLoom::Update skips a lane whose flag is false. Setting it under the lock keeps Update from
    // clearing it over a job just added.
    hasAction = true;
}

// Drops the whole chain without stopping its jobs one by one; a job already on its own thread runs
// on.
void LoomBehavior::Stop(int id) {
    vorn::MutexLock lock(lockObj);
    Erase(_current, id);
    Erase(_Actions, id);
}

// Stops only the first job with that callback and leaves it linked, so the jobs behind it stay
// queued.
void LoomBehavior::Stop(int id, const void* callback) {
    vorn::MutexLock lock(lockObj);
    auto chain = Find(_current, id);
    if (!chain) chain = Find(_Actions, id);
    if (!chain) return;
    for (auto* job = chain->Head.get(); job; job = job->Next.get()) {
        if (job->CallbackIdentity() == callback) {
            job->Stop();
            return;
        }
    }
}

// Moves a chain by one step and returns the job to invoke, or null; the caller holds lockObj. A
// job invoked in update 1 and ended by update 2 makes the next job current there, and that one is
// invoked in update 3.
std::shared_ptr<LoomThreadObjectBase> LoomBehavior::UpdateChain(LoomLinkList& chain,
                                                                float frameDelta) {
    switch (chain._status) {
        case LoomStatus::NOTWORKING:
            chain._status = LoomStatus::WORKING;
            chain.currentNode = chain.Head;
            return nullptr;
        case LoomStatus::END:
            return nullptr;
        case LoomStatus::WORKING:
            break;
    }
    auto job = chain.currentNode;
    // OnDispose clears currentNode while Update may still hold the chain in its snapshot.
    if (!job) {
        chain._status = LoomStatus::END;
        return nullptr;
    }
    switch (job->status()) {
        case LoomStatus::NOTWORKING:
            job->_Timer = 0;
            job->_status = LoomStatus::WORKING;
            return job;
        case LoomStatus::WORKING:
            job->_Timer += frameDelta;
            // With TimeOut 100 and a frameDelta of 0.5, the 200th update after the start stops the
            // job.
            if (job->_Timer >= static_cast<float>(job->TimeOut)) job->Stop();
            return nullptr;
        case LoomStatus::END:
            if (!job->Next)
                chain._status = LoomStatus::END;
            else
                chain.currentNode = job->Next;
            return nullptr;
    }
    return nullptr;
}

void LoomBehavior::Update(float frameDelta) {
    // The copy shares the chains, so a callback may add or remove ids without upsetting the loop;
    // an id it adds is first stepped by the next Update.
    std::vector<Entry> snapshot;
    {
        vorn::MutexLock lock(lockObj);
        if (_current.empty() && _Actions.empty()) {
            hasAction = false;
            return;
        }
        snapshot = _current;
    }
    for (auto& [id, chain] : snapshot) {
        std::shared_ptr<LoomThreadObjectBase> invoke;
        {
            vorn::MutexLock lock(lockObj);
            if (chain->_status == LoomStatus::END) {
                // A callback earlier in this pass may have stopped the id and queued it afresh;
                // that new chain must stay.
                if (Find(_current, id) == chain) Erase(_current, id);
                break;
            }
            invoke = UpdateChain(*chain, frameDelta);
        }
        // Outside the lock, since the callback may call Queue or Stop, which take it.
        if (invoke) invoke->Invoke();
    }
    vorn::MutexLock lock(lockObj);
    // At most one waiting chain moves in per Update, the one that has waited longest first.
    if (snapshot.size() < static_cast<size_t>(maxThread.load()) && !_Actions.empty()) {
        auto first = std::move(_Actions.front());
        _Actions.erase(_Actions.begin());
        _current.push_back(std::move(first));
    }
}

void LoomBehavior::OnDispose() {
    vorn::MutexLock lock(lockObj);
    for (auto* map : {&_current, &_Actions}) {
        for (auto& [id, chain] : *map) {
            for (auto* job = chain->Head.get(); job; job = job->Next.get()) job->Stop();
            chain->currentNode = nullptr;
        }
        map->clear();
    }
}

// The id is free when checked but not reserved until Queue is called with it. On a clash the loop
// hashes a new text.
int LoomBehavior::FreshId() {
    for (;;) {
        int id = TextHash(LocalNowText() + VUuidUtils::D());
        vorn::MutexLock lock(lockObj);
        if (!Find(_current, id) && !Find(_Actions, id)) return id;
    }
}

size_t LoomBehavior::ActiveCount() const {
    vorn::MutexLock lock(lockObj);
    return _current.size();
}
size_t LoomBehavior::WaitingCount() const {
    vorn::MutexLock lock(lockObj);
    return _Actions.size();
}
bool LoomBehavior::IsActive(int id) const {
    vorn::MutexLock lock(lockObj);
    return Find(_current, id) != nullptr;
}
bool LoomBehavior::IsWaiting(int id) const {
    vorn::MutexLock lock(lockObj);
    return Find(_Actions, id) != nullptr;
}

// --- VQLoom ---------------------------------------------------------------------------------

LoomBehavior& VQLoom::MainLane() {
    return MainLaneImpl();
}
LoomBehavior& VQLoom::AsyncLane() {
    return AsyncLaneImpl();
}
const char* VQLoom::FullTypeName() {
    return "vorn::runtime::VQLoom";
}

VQLoom::MainCallbackPtr VQLoom::QueueOnMainThread(int id, MainCallback callback) {
    return QueueOnMainThread(id, std::make_shared<const MainCallback>(std::move(callback)));
}
// The returned pointer is the handle for StopOnMainThread(id, callback), which finds the job by
// address.
VQLoom::MainCallbackPtr VQLoom::QueueOnMainThread(int id, MainCallbackPtr callback) {
    MainLane().Queue(id, std::make_shared<ActionObject>(callback));
    return callback;
}
VQLoom::MainCallbackPtr VQLoom::QueueOnMainThread(MainCallback callback) {
    return QueueOnMainThread(MainLane().FreshId(), std::move(callback));
}
void VQLoom::StopOnMainThread(int id) {
    MainLane().Stop(id);
}
void VQLoom::StopOnMainThread(int id, const MainCallbackPtr& callback) {
    MainLane().Stop(id, callback.get());
}

VQLoom::AsyncCallbackPtr VQLoom::QueueOnAsyncThread(int id, AsyncCallback callback) {
    return QueueOnAsyncThread(id, std::make_shared<const AsyncCallback>(std::move(callback)));
}
VQLoom::AsyncCallbackPtr VQLoom::QueueOnAsyncThread(int id, AsyncCallbackPtr callback) {
    AsyncLane().Queue(id, std::make_shared<ThreadObject>(callback));
    return callback;
}
VQLoom::AsyncCallbackPtr VQLoom::QueueOnAsyncThread(AsyncCallback callback) {
    return QueueOnAsyncThread(AsyncLane().FreshId(), std::move(callback));
}
void VQLoom::StopOnAsyncThread(int id) {
    AsyncLane().Stop(id);
}
void VQLoom::StopOnAsyncThread(int id, const AsyncCallbackPtr& callback) {
    AsyncLane().Stop(id, callback.get());
}

int VQLoom::maxMainThreads() {
    return s_maxMainThreads;
}
// Lowering the limit ends no active chain: going from 8 to 3 lets the 8 run on, and waiting chains
// move in once fewer than 3 are left.
void VQLoom::SetMaxMainThreads(int value) {
    s_maxMainThreads = value;
    MainLane().maxThread = value;
}
int VQLoom::maxAsyncThreads() {
    return s_maxAsyncThreads;
}
void VQLoom::SetMaxAsyncThreads(int value) {
    s_maxAsyncThreads = value;
    AsyncLane().maxThread = value;
}
int VQLoom::mainThreadTimeOut() {
    return s_mainThreadTimeOut;
}
void VQLoom::SetMainThreadTimeOut(int seconds) {
    s_mainThreadTimeOut = seconds;
}
int VQLoom::asyncThreadTimeOut() {
    return s_asyncThreadTimeOut;
}
void VQLoom::SetAsyncThreadTimeOut(int seconds) {
    s_asyncThreadTimeOut = seconds;
}

VQLoom* VQLoom::Instance() {
    if (s_instance) return s_instance;
    auto* engine = engine::Engine::Current();
    if (!engine || !engine::Engine::IsMainThread()) {
        engine::Debug::LogError("VQLoom.Instance must be used on the main thread");
        return nullptr;
    }
    for (auto& o : engine->Objects())
        if (!o->IsDestroyed() && o->Get<VQLoom>()) engine->Destroy(o.get());
    auto go = engine::SceneObject::Create(FullTypeName());
    // Set before Attach, because Awake would take the new component for a duplicate if a disposed
    // holder were still recorded here.
    s_singletonObj = go.get();
    auto loom = go->Attach<VQLoom>();
    s_instance = loom.get();
    engine->SurviveSceneLoads(go.get());
    return s_instance;
}

void VQLoom::Dispose() {
    if (auto* e = engine::Engine::Current()) e->Destroy(sceneObject());
    if (s_instance == this) s_instance = nullptr;
}

void VQLoom::Awake() {
    auto* engine = engine::Engine::Current();
    if (!s_singletonObj) {
        s_singletonObj = sceneObject();
        if (engine) engine->SurviveSceneLoads(s_singletonObj);
        s_singletonObj->SetName(FullTypeName());
        s_instance = this;
    } else if (s_singletonObj != sceneObject() && engine) {
        // Other components on the object are spared: the whole object goes only when this is its
        // sole component.
        if (sceneObject()->components().size() > 1)
            engine->Destroy(this);
        else
            engine->Destroy(sceneObject());
    }
}

void VQLoom::Update() {
    auto* engine = engine::Engine::Current();
    float dt = engine ? static_cast<float>(engine->frameDelta()) : 0.0f;
    if (MainLane().hasAction) MainLane().Update(dt);
    if (AsyncLane().hasAction) AsyncLane().Update(dt);
}

void VQLoom::OnDestroy() {
    // A refused newcomer or a replaced old one must not wipe the lanes of the live one.
    if (s_instance == this || s_instance == nullptr) {
        // A null s_instance counts too, since Dispose may clear it before this hook runs.
        AsyncLane().OnDispose();
        MainLane().OnDispose();
    }
    if (s_instance == this) s_instance = nullptr;
    // A replaced holder must not clear the record of the newer one.
    if (s_singletonObj == sceneObject()) s_singletonObj = nullptr;
}

}  // namespace vorn::runtime
