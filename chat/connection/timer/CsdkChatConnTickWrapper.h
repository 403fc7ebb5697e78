#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chat/connection/tcp/TcpEvent.h"
#include "chat/connection/timer/CsdkConnTimer.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::chat {

class CsdkConnTicker;

// Where the wrapper's time, work and jitter come from; the defaults are the engine's clock,
// the SDK worker thread and a generator seeded from the system.
struct CsdkChatConnTickOptions {
    std::shared_ptr<const engine::Clock> clock;
    CsdkConnTimer::JobRunner worker;
    std::optional<uint32_t> seed;
};

// The timer front of the realtime connection. It owns the per-frame ticker and offers the
// login session holder its countdowns: the heartbeat interval (RTO), which fires the
// heartbeat listeners again and again while it runs, 8 s growing to 16, 32 and 64 s as
// answers lag; one keep-alive countdown; the offline-then-online (reconnect) countdowns of
// 4 to 64 s plus 0 to 3 s of jitter; and the message-pressure watch. Every countdown of N
// seconds runs its handler about N + 1 seconds after it was set, on the SDK worker thread.
//
// Threads: made with std::make_shared; the ticker is made and destroyed on the main thread
// and read elsewhere under the wrapper's lock, which also guards the task lists and the
// reconnect action (every countdown is armed or dropped under it, so a tick can never re-arm
// a heartbeat that StopRto has just stopped). The running flag, the interval and the
// keep-alive id are atomic; the listener chains are copied on write. No listener, action or
// worker hand-off runs under the lock.
class CsdkChatConnTickWrapper : public std::enable_shared_from_this<CsdkChatConnTickWrapper> {
public:
    static constexpr int32_t RtoBaseSecond = 8;
    static constexpr int32_t OaoMinSecond = 4;
    static constexpr int32_t OaoMaxSecond = 64;
    static constexpr int32_t OaoJitterSeconds = 4;  // jitter drawn from 0 to 3

    CsdkChatConnTickWrapper(bool isUnitTestMode, std::string productId,
                            CsdkChatConnTickOptions options = {});

    // Makes the ticker's scene object (kept across scene loads unless in test mode) and its
    // timer. Main thread.
    void ConnTickerInit();
    // Destroys the ticker component; its pending countdowns never run. Main thread.
    void ConnTickerDestroy();
    std::shared_ptr<CsdkConnTicker> Ticker() const;

    void RtoASyncActionAdd(Delegate<> action);
    void RtoASyncActionRemove(const Delegate<>& action);
    // Starts the heartbeat: its first tick comes excursion + interval seconds later. While
    // running, only a console warning. Cancels every pending reconnect.
    void StartRto(int32_t excursion);
    void StopRto();
    void ReStartRto(int32_t excursion);
    // The next tick comes a full interval from now.
    void RestartCountdownHeart();
    // The interval for the lag level: 0 and 1 -> 8 s, 2 -> 16, 3 -> 32, anything else 64;
    // the countdown already armed keeps its length.
    void RtoInChange(int32_t level);
    static int32_t RtoSecondFor(int32_t level);

    // Makes action the reconnect action (also of the countdowns still pending), stops the
    // heartbeat and arms a reconnect countdown of maxTime clamped to 4 .. 64 plus jitter.
    void PushOaoTask(std::function<void()> action, int32_t maxTime);
    void OaoCancel();
    // One keep-alive countdown: the previous one is dropped; after seconds the action runs.
    void RestartKeepAlive(std::function<void()> action, int32_t seconds);

    void PressureAdd();
    void PressureWatchAdd(Delegate<int32_t> watcher);
    void PressureWatchRemove(const Delegate<int32_t>& watcher);
    // To the SDK worker thread while the ticker exists; dropped otherwise.
    void AsyncRun(std::function<void()> action);
    // A uniformly drawn whole number from 0 to max - 1 (0 for max below 1).
    int32_t GenExcursion(int32_t max);

    const std::string& ProductId() const { return _productId; }
    int32_t RtoSecond() const { return _rtoSecond.load(); }
    bool IsRtoRun() const { return _isRtoRun.load() != 0; }
    int32_t KeepAliveTaskID() const { return _keepAliveTaskID.load(); }
    size_t PendingRtoCount() const;
    size_t PendingOaoCount() const;

private:
    void DoRto(int32_t excursion) REQUIRES(mutex_);
    void DeleteAll(std::vector<int32_t>& ids) REQUIRES(mutex_);
    void OnRTOCall(int32_t seconds, int32_t tid);
    void OnOfflineThenOnlineCall(int32_t seconds, int32_t tid);
    void OnPressureCall(int32_t count);
    CsdkConnTimer::JobRunner Worker() const;

    const bool _isUnitTestMode;
    const std::string _productId;
    const CsdkChatConnTickOptions options_;

    TcpEvent<> _rtoSyncAction;
    TcpEvent<int32_t> _pressureCall;
    std::atomic<int32_t> _rtoSecond{RtoBaseSecond};
    std::atomic<int32_t> _keepAliveTaskID{-1};
    std::atomic<int32_t> _isRtoRun{0};

    mutable Mutex mutex_;
    std::shared_ptr<CsdkConnTicker> _connTicker GUARDED_BY(mutex_);
    std::vector<int32_t> _rtoTaskList GUARDED_BY(mutex_);
    std::vector<int32_t> _oaoTaskList GUARDED_BY(mutex_);
    std::function<void()> _oaoAction GUARDED_BY(mutex_);
    std::mt19937 random_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
