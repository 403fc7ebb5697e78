/*
 * Arms, drops and answers the realtime connection's countdowns on a ticker component attached to a
 * scene object. ConnTickerInit has to run first: without a ticker the arming calls return without
 * effect. Heartbeat and reconnect handlers act only when called with 0 seconds, update the task
 * lists under the lock, and pass the real work to AsyncRun after releasing it. Starting the
 * heartbeat drops pending reconnects and pushing a reconnect stops the heartbeat. Handlers hold
 * the wrapper weakly, so a pending countdown does not keep it alive.
 */
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"

#include <algorithm>

#include "chat/connection/timer/CsdkConnTicker.h"
#include "chat/foundation/utils/ChatTime.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/ThreadActionWorker.h"

namespace vorn::chat {
namespace {

// A given seed makes the jitter sequence repeatable; without one, each wrapper draws its own.
std::mt19937 MakeRandom(const std::optional<uint32_t>& seed) {
    if (seed) return std::mt19937(*seed);
    std::random_device device;
    return std::mt19937(device());
}

}  // namespace

// random_ reads options_.seed after options has been moved, so options_ must stay declared before
// random_. The ticker cannot be made here, since weak_from_this yields nothing until a shared_ptr
// owns the object.
CsdkChatConnTickWrapper::CsdkChatConnTickWrapper(bool isUnitTestMode, std::string productId,
                                                 CsdkChatConnTickOptions options)
    : _isUnitTestMode(isUnitTestMode),
      _productId(std::move(productId)),
      options_(std::move(options)),
      random_(MakeRandom(options_.seed)) {}

CsdkConnTimer::JobRunner CsdkChatConnTickWrapper::Worker() const {
    if (options_.worker) return options_.worker;
    return [](std::function<void()> job) {
        runtime::ThreadActionWorker::Add(std::move(job), "CsdkChatConnTickWrapper");
    };
}

void CsdkChatConnTickWrapper::ConnTickerInit() {
    VORN_MAIN_THREAD_ONLY("CsdkChatConnTickWrapper::ConnTickerInit");
    // A repeated call keeps the existing ticker and its countdowns.
    if (Ticker()) return;
    auto* engine = engine::Engine::Current();
    if (!engine) {
        engine::Debug::LogWarning("CsdkChatConnTickWrapper.ConnTickerInit: no engine");
        return;
    }
    auto clock = options_.clock ? options_.clock : engine->sharedClock();
    auto object = engine->CreateSceneObject("CsdkConnTicker");
    if (!_isUnitTestMode) engine->SurviveSceneLoads(object.get());
    auto ticker = object->Attach<CsdkConnTicker>(std::move(clock), Worker());
    ticker->CheckTimeSys();
    // The wrapper owns the ticker, so a strong capture in its callback would form a cycle and
    // neither would be freed.
    std::weak_ptr<CsdkChatConnTickWrapper> weak = weak_from_this();
    ticker->PressureCall = [weak](int32_t count) {
        if (auto self = weak.lock()) self->OnPressureCall(count);
    };
    // Published last, so another thread never gets a ticker whose PressureCall is still unset.
    MutexLock lock(mutex_);
    _connTicker = std::move(ticker);
}

void CsdkChatConnTickWrapper::ConnTickerDestroy() {
    VORN_MAIN_THREAD_ONLY("CsdkChatConnTickWrapper::ConnTickerDestroy");
    // Taken out under the lock and destroyed outside it. The local pointer keeps the component
    // valid for the Destroy call.
    std::shared_ptr<CsdkConnTicker> ticker;
    {
        MutexLock lock(mutex_);
        ticker = std::move(_connTicker);
        _connTicker.reset();
    }
    if (!ticker) return;
    if (auto* engine = engine::Engine::Current()) engine->Destroy(ticker.get());
}

// Returns a shared copy, so the object outlives a ConnTickerDestroy that runs while the caller is
// using it.
std::shared_ptr<CsdkConnTicker> CsdkChatConnTickWrapper::Ticker() const {
    MutexLock lock(mutex_);
    return _connTicker;
}

void CsdkChatConnTickWrapper::RtoASyncActionAdd(Delegate<> action) {
    _rtoSyncAction.Add(std::move(action));
}

void CsdkChatConnTickWrapper::RtoASyncActionRemove(const Delegate<>& action) {
    _rtoSyncAction.Remove(action);
}

void CsdkChatConnTickWrapper::StartRto(int32_t excursion) {
    MutexLock lock(mutex_);
    if (!_connTicker) return;
    // Sets and tests the flag in one step. It comes after the ticker check, so a call without a
    // ticker does not leave the heartbeat marked as running.
    if (_isRtoRun.exchange(1) == 1) {
        engine::Debug::LogWarning(
            "CsdkChatConnTickWrapper must unlock [t:" + ChatTime::LocalNow().ToText() + "]");
        return;
    }
    DeleteAll(_oaoTaskList);
    DoRto(excursion);
}

// The interval is read at arming time. With an excursion of 3 and the base of 8 the first
// countdown is set to 11; after RtoInChange(2) the next is set to 16.
void CsdkChatConnTickWrapper::DoRto(int32_t excursion) {
    std::weak_ptr<CsdkChatConnTickWrapper> weak = weak_from_this();
    const int32_t tid = _connTicker->AddCountdownTask(
        CsdkConnTimeTask::TaskIntCallback([weak](int32_t seconds, int32_t id) {
            if (auto self = weak.lock()) self->OnRTOCall(seconds, id);
        }),
        excursion + _rtoSecond.load());
    // An id of -1 means no task was added, so there is nothing to delete later.
    if (tid != -1) _rtoTaskList.push_back(tid);
}

void CsdkChatConnTickWrapper::DeleteAll(std::vector<int32_t>& ids) {
    if (_connTicker)
        for (int32_t id : ids) _connTicker->DeleteCountdownTask(id);
    ids.clear();
}

void CsdkChatConnTickWrapper::OnRTOCall(int32_t seconds, int32_t tid) {
    if (seconds != 0) return;
    {
        MutexLock lock(mutex_);
        std::erase(_rtoTaskList, tid);
        // Re-armed before the listeners are raised, so their running time does not delay the next
        // tick. The flag is checked under the lock that StopRto takes.
        if (_isRtoRun.load() == 1 && _connTicker) DoRto(0);
    }
    if (!_rtoSyncAction.Empty()) {
        std::weak_ptr<CsdkChatConnTickWrapper> weak = weak_from_this();
        AsyncRun([weak] {
            if (auto self = weak.lock()) self->_rtoSyncAction.Raise();
        });
    }
}

void CsdkChatConnTickWrapper::StopRto() {
    MutexLock lock(mutex_);
    _isRtoRun.store(0);
    DeleteAll(_rtoTaskList);
}

void CsdkChatConnTickWrapper::ReStartRto(int32_t excursion) {
    // Needed first, because StartRto refuses while the flag is set.
    StopRto();
    StartRto(excursion);
}

void CsdkChatConnTickWrapper::RestartCountdownHeart() {
    MutexLock lock(mutex_);
    if (!_connTicker) return;
    DeleteAll(_rtoTaskList);
    // With the heartbeat stopped this arms nothing; it does not start one.
    if (_isRtoRun.load() == 1) DoRto(0);
}

int32_t CsdkChatConnTickWrapper::RtoSecondFor(int32_t level) {
    switch (level) {
        case 0:
        case 1:
            return RtoBaseSecond;
        case 2:
            return 16;
        case 3:
            return 32;
        default:
            return 64;
    }
}

void CsdkChatConnTickWrapper::RtoInChange(int32_t level) {
    _rtoSecond.store(RtoSecondFor(level));
}

void CsdkChatConnTickWrapper::PushOaoTask(std::function<void()> action, int32_t maxTime) {
    const int32_t base = maxTime < 5 ? OaoMinSecond : std::min(maxTime, OaoMaxSecond);
    // GenExcursion takes the same mutex, so it is called before the lock below. A maxTime of 3
    // gives 4 to 7 seconds, 10 gives 10 to 13, and 100 gives 64 to 67.
    const int32_t delay = base + GenExcursion(OaoJitterSeconds);
    MutexLock lock(mutex_);
    if (!_connTicker) return;
    _oaoAction = std::move(action);
    _isRtoRun.store(0);
    DeleteAll(_rtoTaskList);
    std::weak_ptr<CsdkChatConnTickWrapper> weak = weak_from_this();
    const int32_t tid = _connTicker->AddCountdownTask(
        CsdkConnTimeTask::TaskIntCallback([weak](int32_t seconds, int32_t id) {
            if (auto self = weak.lock()) self->OnOfflineThenOnlineCall(seconds, id);
        }),
        delay);
    // Added to the list, not replacing it: repeated pushes leave several countdowns pending.
    if (tid != -1) _oaoTaskList.push_back(tid);
}

void CsdkChatConnTickWrapper::OnOfflineThenOnlineCall(int32_t seconds, int32_t tid) {
    if (seconds != 0) return;
    {
        MutexLock lock(mutex_);
        std::erase(_oaoTaskList, tid);
    }
    std::weak_ptr<CsdkChatConnTickWrapper> weak = weak_from_this();
    // The action as it stands when the job runs: a later push replaces it.
    AsyncRun([weak] {
        auto self = weak.lock();
        if (!self) return;
        std::function<void()> action;
        {
            MutexLock lock(self->mutex_);
            // Copied so that it runs outside the lock; the action may then call StartRto or
            // PushOaoTask, which take it.
            action = self->_oaoAction;
        }
        if (action) action();
    });
}

// Drops the countdowns only; the stored action stays until the next push.
void CsdkChatConnTickWrapper::OaoCancel() {
    MutexLock lock(mutex_);
    DeleteAll(_oaoTaskList);
}

void CsdkChatConnTickWrapper::RestartKeepAlive(std::function<void()> action, int32_t seconds) {
    MutexLock lock(mutex_);
    if (!_connTicker) return;
    const int32_t previous = _keepAliveTaskID.load();
    if (previous != -1) _connTicker->DeleteCountdownTask(previous);
    std::weak_ptr<CsdkChatConnTickWrapper> weak = weak_from_this();
    const int32_t tid = _connTicker->AddCountdownTask(
        CsdkConnTimeTask::TaskIntCallback([weak, action = std::move(action)](int32_t, int32_t id) {
            if (action) action();
            // Only its own id: a countdown armed meanwhile keeps its id.
            if (auto self = weak.lock()) {
                // If the action itself re-armed the keep-alive, say from id 5 to id 6, the
                // comparison with 5 fails and 6 stays stored.
                int32_t own = id;
                self->_keepAliveTaskID.compare_exchange_strong(own, -1);
            }
        }),
        seconds);
    _keepAliveTaskID.store(tid);
}

void CsdkChatConnTickWrapper::PressureAdd() {
    if (auto ticker = Ticker()) ticker->PressureAdd();
}

void CsdkChatConnTickWrapper::PressureWatchAdd(Delegate<int32_t> watcher) {
    _pressureCall.Add(std::move(watcher));
}

void CsdkChatConnTickWrapper::PressureWatchRemove(const Delegate<int32_t>& watcher) {
    _pressureCall.Remove(watcher);
}

void CsdkChatConnTickWrapper::OnPressureCall(int32_t count) {
    _pressureCall.Raise(count);
}

void CsdkChatConnTickWrapper::AsyncRun(std::function<void()> action) {
    auto ticker = Ticker();
    if (ticker && action) ticker->RunAsync(std::move(action));
}

int32_t CsdkChatConnTickWrapper::GenExcursion(int32_t max) {
    // A max below 1 would give the distribution an upper bound below its lower one, which the
    // standard does not allow.
    if (max < 1) return 0;
    std::uniform_int_distribution<int32_t> draw(0, max - 1);
    // Each draw changes the generator's state, so concurrent callers must take turns.
    MutexLock lock(mutex_);
    return draw(random_);
}

size_t CsdkChatConnTickWrapper::PendingRtoCount() const {
    MutexLock lock(mutex_);
    return _rtoTaskList.size();
}

size_t CsdkChatConnTickWrapper::PendingOaoCount() const {
    MutexLock lock(mutex_);
    return _oaoTaskList.size();
}

}  // namespace vorn::chat
