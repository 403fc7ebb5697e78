#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "engine/core/Clock.h"

namespace vorn::chat::test {

// Plays the login session holder's part in keeping a session connected, with the rules the
// connection layer is built for: the heartbeat starts when the socket login passes; a
// heartbeat goes out each interval unless more than 3 are unanswered, which reconnects; an
// answer sets the interval from its lag, or cycles the connection offline and back after 8 s
// when it lags by more than 3; a push restarts the heartbeat countdown; a flood while online
// cycles offline and back; any other connection error reconnects after a growing delay.
// What it did goes to a trail of lines with the clock's time, for the tests to read.
class HealthDriver {
public:
    HealthDriver(std::shared_ptr<CsdkChatConnectMrg> connect,
                 std::shared_ptr<CsdkChatConnTickWrapper> tick,
                 std::shared_ptr<const engine::Clock> clock)
        : connect_(std::move(connect)), tick_(std::move(tick)), clock_(std::move(clock)) {
        auto bus = VCEventCenter::Instance();
        bus->AddHandle(VCEventKeys::RealtimeConnHandler, onConn_);
        bus->AddHandle(VCEventKeys::RealtimePong, onPong_);
        bus->AddHandle(VCEventKeys::ReveiceNotify, onNotify_);
        tick_->RtoASyncActionAdd(onRto_);
        tick_->PressureWatchAdd(onPressure_);
    }
    ~HealthDriver() {
        auto bus = VCEventCenter::Instance();
        bus->RemoveHandle(VCEventKeys::RealtimeConnHandler, onConn_);
        bus->RemoveHandle(VCEventKeys::RealtimePong, onPong_);
        bus->RemoveHandle(VCEventKeys::ReveiceNotify, onNotify_);
        tick_->RtoASyncActionRemove(onRto_);
        tick_->PressureWatchRemove(onPressure_);
        tick_->StopRto();
        tick_->OaoCancel();
    }
    HealthDriver(const HealthDriver&) = delete;
    HealthDriver& operator=(const HealthDriver&) = delete;

    // After a successful HTTP login.
    void Login() { connect_->Connect(); }

    // "<seconds> <what>", what being "online", "failed <code>", "ping <seq>",
    // "pong <seq> lag <n>", "reconnect <count>", "offline <delay>", "connect".
    std::vector<std::string> Trail() const {
        std::lock_guard lock(mutex_);
        return trail_;
    }
    // The time of the n-th (from 1) trail line that starts with the prefix; -1 without one.
    double TimeOf(const std::string& prefix, int n = 1) const {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < trail_.size(); ++i) {
            if (trailWhat_[i].rfind(prefix, 0) == 0 && --n == 0) return trailTime_[i];
        }
        return -1;
    }
    int Count(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& w : trailWhat_) n += w.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Waits in real time (the clock standing still) until n trail lines start with the prefix.
    bool WaitFor(const std::string& prefix, int n) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            int count = 0;
            for (const auto& w : trailWhat_) count += w.rfind(prefix, 0) == 0 ? 1 : 0;
            return count >= n;
        });
    }
    int32_t PingSeq() const { return pingSeq_.load(); }
    bool Online() const { return online_.load(); }

private:
    // Each step notes itself once its actions are done, so a test that sees the line sees
    // their effects.
    void Note(const std::string& what) {
        const double now = clock_->Now();
        {
            std::lock_guard lock(mutex_);
            trail_.push_back(std::to_string(now) + " " + what);
            trailWhat_.push_back(what);
            trailTime_.push_back(now);
        }
        changed_.notify_all();
    }

    void OnRealtimeConnHandler(CsdkChatCode code) {
        if (code == CsdkChatCode::CODE_SUCCEED) {
            reconnect_ = 4;
            pingWc_ = 0;
            tick_->StartRto(0);
            online_ = true;
            Note("online");
            return;
        }
        Note("failed " + std::to_string(static_cast<int>(code)));
        // The kick-off (2007) and re-authentication (-92) paths are not played here.
        if (code == CsdkChatCode::CODE_NONE_ACCESS || code == CsdkChatCode::CODE_AUTH_NOT_PASS)
            return;
        ReconnectRealtimeConn();
    }

    void ReconnectRealtimeConn() {
        const int32_t count = ++reconnect_;
        online_ = false;
        connect_->DisConnectRealtime();
        tick_->OaoCancel();
        tick_->PushOaoTask([this] { OnOaoAction(); }, count);
        Note("reconnect " + std::to_string(count));
    }

    void OnOaoAction() {
        Note("connect");
        connect_->Connect();
    }

    void OnRtoAction() {
        if (pingWc_.load() > 3) {
            ReconnectRealtimeConn();
            return;
        }
        const int32_t seq = pingSeq_.fetch_add(1);
        connect_->SendPing(seq);
        ++pingWc_;
        Note("ping " + std::to_string(seq));
    }

    void OnPong(int32_t seq) {
        const int32_t lag = pingSeq_.load() - seq;
        const std::string line = "pong " + std::to_string(seq) + " lag " + std::to_string(lag);
        if (lag > 3) {
            OffLineThenOnline(8);
            Note(line);
            return;
        }
        pingWc_ = 0;
        tick_->RtoInChange(lag);
        tick_->RestartKeepAlive([this] { connect_->SendPing(pingSeq_.load()); }, 120);
        Note(line);
    }

    void OffLineThenOnline(int32_t delay) {
        if (delay < 9) delay = 8;
        if (!online_.exchange(false)) return;
        tick_->AsyncRun([this, delay] {
            pingWc_ = 0;
            connect_->DisConnectRealtime();
            tick_->PushOaoTask([this] { OnOaoAction(); }, delay);
        });
        Note("offline " + std::to_string(delay));
    }

    const std::shared_ptr<CsdkChatConnectMrg> connect_;
    const std::shared_ptr<CsdkChatConnTickWrapper> tick_;
    const std::shared_ptr<const engine::Clock> clock_;
    std::atomic<int32_t> pingSeq_{0};
    std::atomic<int32_t> pingWc_{0};
    std::atomic<int32_t> reconnect_{0};
    std::atomic<bool> online_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> trail_;
    std::vector<std::string> trailWhat_;
    std::vector<double> trailTime_;

    Delegate<CsdkChatCode, int32_t, std::string> onConn_{
        [this](const CsdkChatCode& c, const int32_t&, const std::string&) {
            OnRealtimeConnHandler(c);
        }};
    Delegate<int32_t, int64_t> onPong_{[this](const int32_t& seq, const int64_t&) { OnPong(seq); }};
    Delegate<> onNotify_{[this] { tick_->RestartCountdownHeart(); }};
    Delegate<> onRto_{[this] { OnRtoAction(); }};
    Delegate<int32_t> onPressure_{[this](const int32_t&) {
        if (online_.load()) OffLineThenOnline(8);
    }};
};

}  // namespace vorn::chat::test
