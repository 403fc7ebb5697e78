// The half of the session holder that keeps a logged-in session connected: realtime results,
// heartbeat and its back-off, reconnects, re-authentication, offline-then-online and the
// all-messages-loaded signal.
#include <sstream>
#include <thread>

#include "chat/connection/managers/CsdkChatConversationMrg.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/utils/ChatTime.h"
#include "chat/sdk/holder/CsdkUserHolder.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {
namespace {

// A std::thread::id can only be written to a stream, so its text is built through one.
std::string ThreadText() {
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

std::string CodeText(CsdkChatCode code) {
    return std::to_string(static_cast<int>(code));
}

std::string LocalTime() {
    return ChatTime::LocalNow().ToText();
}

}  // namespace

// Prefers the tick wrapper registered on this holder and otherwise takes the one of the service's
// managers. The lock covers only the registered pointer and is released before the service is
// asked. The result is null when neither exists, so callers test it before scheduling anything.
std::shared_ptr<CsdkChatConnTickWrapper> CsdkUserHolder::Tick() const {
    {
        MutexLock lock(stateMutex_);
        if (registeredTick_) return registeredTick_;
    }
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkChatConnTickWrapper : nullptr;
}

std::shared_ptr<CsdkChatConnectMrg> CsdkUserHolder::Connect() const {
    return CsdkChatConnService::Instance()->ConnectMrg();
}

// Takes the injected clock when the options hold one, so time-based rules such as the gap in
// OnFastHeartbeatTelemetry can be driven by it.
int64_t CsdkUserHolder::NowMs() const {
    return options_.clock ? options_.clock->UtcNowMs() : runtime::VornDateFormatUtil::TimeStamp();
}

void CsdkUserHolder::SetAllMessageAction(std::function<void(CsdkChatCode, std::string)> action) {
    MutexLock lock(stateMutex_);
    allMessageAction_ = std::move(action);
}

// Splits a connection result: any code but CODE_SUCCEED goes to OnRealtimeConnFail. A success
// clears the traces of earlier trouble before the heartbeat starts and the status turns Online.
void CsdkUserHolder::OnRealtimeConnHandler(const CsdkChatCode& code, const int32_t& seq,
                                           const std::string& text) {
    LogHelper::LogTrack([&] {
        return "[[Csdk UserHolder].OnRealtimeConnHandler]   code " + CodeText(code) + " seq " +
               std::to_string(seq) + " , msg " + text;
    });
    if (code != CsdkChatCode::CODE_SUCCEED) return OnRealtimeConnFail(code, seq, text);
    // ReconnectRealtimeConn raises this value at each attempt and uses it as the delay, so without
    // the reset the next drop would start from the delay the last one had grown to.
    _reconnect.store(ReconnectDelayDefault);
    // Heartbeats left unanswered on the previous connection must not count against the new one, or
    // OnRtoAction could reconnect too early.
    _pingWc.store(0);
    if (auto tick = Tick()) tick->StartRto(0);
    CutRealtimeAuthSuccess();
}

void CsdkUserHolder::CutRealtimeAuthSuccess() {
    // The game's one offline-then-online of this online period opens before Online can be
    // seen: a game that asks as soon as it sees Online must not find it still closed.
    Call(realtimeActions_, int32_t{0}, int32_t{1});
    SetStatus(CsdkChatUserStatus::Online);
    auto managers = CsdkChatConnService::Instance()->Managers();
    if (managers && managers->csdkChatConversationMrg)
        managers->csdkChatConversationMrg->ConversationSync();
}

// Chooses the reaction to a failed connection, and the order of the tests matters. 2007 also lies
// above 2000, so it is tested first: it ends in a kick-off with no retry. A refused authentication
// gets both a kick-off and a scheduled re-authentication. Other codes above 2000 re-authenticate,
// while what is left, such as a plain 2000 that matches none of the named codes, only reconnects.
void CsdkUserHolder::OnRealtimeConnFail(CsdkChatCode code, int32_t seq, const std::string& text) {
    LogHelper::Log([&] {
        return "[[Csdk UserHolder].OnRealtimeConnFail]   code " + CodeText(code) + " seq " +
               std::to_string(seq) + " , msg " + text;
    });
    const int value = static_cast<int>(code);
    if (code == CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR)
        LogHelper::LogError([&] { return "seq " + std::to_string(seq) + ", msg: " + text; });
    if (value == 2007) {
        SendKickOff(CsdkChatCode::CODE_KICKOFF_BY_REMOTE,
                    "kickoff by realtime conn code " + CodeText(code) + " at: " + LocalTime());
        return;
    }
    if (code == CsdkChatCode::CODE_AUTH_NOT_PASS) {
        // Counted before the kick-off, which may release the login on the worker before the
        // re-authentication is scheduled: that one then finds the login gone.
        const uint64_t login = loginGeneration_.load();
        SendKickOff(CsdkChatCode::CODE_KICKOFF_BY_REMOTE,
                    "kickoff by realtime conn code " + CodeText(code) + " at: " + LocalTime());
        return ReAuthByOao(code, seq, login);
    }
    if (code == CsdkChatCode::CODE_ERROR)
        return CutMustOutFail(CsdkChatCode::CODE_ERROR, "by conn error " + LocalTime());
    if (value > 2000) return ReAuthByOao(code, seq, loginGeneration_.load());
    if (code == CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR)
        LogHelper::LogWarning([&] { return "[Csdk UserHolder] REALTIME_RECEIVE_ERROR: " + text; });
    ReconnectRealtimeConn();
}

// Drops the connection and schedules a new authentication in place of a plain reconnect. The delay
// is the current _reconnect, which is read but not raised here. The caller passes the login number
// because it has to be taken before a kick-off can change it.
void CsdkUserHolder::ReAuthByOao(CsdkChatCode code, int32_t seq, uint64_t login) {
    LogHelper::Log([&] {
        return "code " + CodeText(code) + " seq " + std::to_string(seq) + "[t:" + LocalTime() + "]";
    });
    if (auto connect = Connect()) connect->DisConnectRealtime();
    auto tick = Tick();
    if (!tick) return;
    tick->OaoCancel();
    // The queued task holds only a weak pointer, so it does not keep the holder alive and does
    // nothing once the holder is gone.
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    tick->PushOaoTask(
        [weak, login] {
            if (auto self = weak.lock()) self->OnReAuthAction(login);
        },
        _reconnect.load());
}

void CsdkUserHolder::OnReAuthAction(uint64_t login) {
    // A logout since it was scheduled cancels it.
    if (loginGeneration_.load() != login) return;
    // Repeats the authentication the session logged in with: role id logins go through AuthStart,
    // the others through the token.
    if (_loginWay.load() == LoginWay::RoleId)
        AuthStart(false);
    else
        AuthStartByToken(false);
}

// Reconnects with a delay that grows by one per attempt. If _reconnect stands at 3, this call
// waits 4 and the following one 5, until a successful connection puts the default back. The count
// is kept in a local so that the log and the task use the same number even if another thread
// raises it meanwhile.
void CsdkUserHolder::ReconnectRealtimeConn() {
    const int32_t count = ++_reconnect;
    if (auto connect = Connect()) connect->DisConnectRealtime();
    auto tick = Tick();
    // The scheduled task is cancelled before the new one is pushed, so that an earlier attempt
    // does not also fire.
    if (tick) tick->OaoCancel();
    LogHelper::LogWarning([&] {
        return "[Csdk UserHolder] ReconnectRealtimeConn rwt " + std::to_string(count) +
               " [t:" + LocalTime() + "]";
    });
    if (!tick) return;
    const uint64_t login = loginGeneration_.load();
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    tick->PushOaoTask(
        [weak, login] {
            if (auto self = weak.lock()) self->OnOaoAction(login);
        },
        count);
}

// Runs a scheduled or forced connect. Both checks are needed: the generation number rejects a task
// left from an earlier login even if a new login is active by now, and IsLogin rejects one that
// finds no login at all.
void CsdkUserHolder::OnOaoAction(uint64_t login) {
    if (loginGeneration_.load() != login || !IsLogin()) {
        LogHelper::LogWarning([] { return "OnOaoAction not login [T:" + ThreadText() + "]"; });
        return;
    }
    // Set before Connect, so that a fast success cannot have its Online overwritten by a late
    // Linking.
    SetStatus(CsdkChatUserStatus::Linking);
    if (auto connect = Connect()) connect->Connect();
}

// Sends one heartbeat, or reconnects when too many have gone unanswered. The test is strictly
// greater, so one more than MaxPingWrc may go out: with a limit of 3, counts 0 to 3 still send and
// the fifth call in a row without an answer reconnects.
void CsdkUserHolder::OnRtoAction() {
    if (!IsLogin()) {
        LogHelper::Log([&] {
            return "[Csdk UserHolder] Do OnRtoAction not Login pwc " +
                   std::to_string(_pingWc.load()) + " [T:" + ThreadText() + "]";
        });
        return;
    }
    if (DeepDebug)
        engine::Debug::LogWarning("CsdkUserHolder Do OnRtoAction pwc " +
                                  std::to_string(_pingWc.load()) + " [T:" + ThreadText() + "]");
    if (_pingWc.load() > MaxPingWrc) return ReconnectRealtimeConn();
    // Counted before it goes out: an answer that arrives at once finds the heartbeat counted
    // and clears it, instead of being undone by a count raised after it.
    const int32_t seq = _pingSeq++;
    ++_pingWc;
    if (DeepDebug)
        engine::Debug::LogWarning("CsdkUserHolder send _pingSeq " + std::to_string(seq + 1) +
                                  "  [T:" + ThreadText() + "] " + LocalTime());
    if (auto connect = Connect()) connect->SendPing(seq);
}

// Judges the connection by how far the answer trails the next number to send. With _pingSeq at 10,
// an answer to 9 gives a lag of 1 and an answer to 7 gives 3, which is still accepted. An answer
// to 6 gives 4 and leads to a fresh connection, without clearing the unanswered count here.
void CsdkUserHolder::OnPongHandler(const int32_t& seq, const int64_t& /*localMs*/) {
    const int32_t lag = _pingSeq.load() - seq;
    if (lag > 3) {
        LogHelper::Log([] { return "OffLineThenOnline  [T:" + ThreadText() + "]"; });
        return OffLineThenOnline(8);
    }
    _pingWc.store(0);
    if (DeepDebug)
        engine::Debug::LogWarning("[Csdk UserHolder] pong Has heartBeat _pingSeq " +
                                  std::to_string(_pingSeq.load()) + " seq " + std::to_string(seq) +
                                  " - diff " + std::to_string(lag) + " [T:" + ThreadText() + "] " +
                                  LocalTime());
    // Brings the status back after OnFastHeartbeatTelemetry set it to Linking. The login check
    // keeps a late answer from showing a logged-out user as Online.
    if (IsLogin() && _userStatus.load() != CsdkChatUserStatus::Online)
        SetStatus(CsdkChatUserStatus::Online);
    auto tick = Tick();
    if (!tick) return;
    tick->RtoInChange(lag);
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    tick->RestartKeepAlive(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Sends the current number without raising it or _pingWc, so this extra heartbeat does
            // not count as unanswered, and its answer has a lag of 0 if no other went out in
            // between.
            if (auto connect = self->Connect()) connect->SendPing(self->_pingSeq.load());
        },
        120);
}

void CsdkUserHolder::OnReveiceNotify() {
    if (auto tick = Tick()) tick->RestartCountdownHeart();
}

// Replaces the connection of an Online session. The status and the realtime actions change at once
// on the calling thread, while the disconnect and the delayed connect are handed to the tick
// wrapper. In any other status it does nothing, so calls that follow while the session is OffLine
// or Linking do not restart the wait.
void CsdkUserHolder::OffLineThenOnline(int32_t delay) {
    // Raises short delays to 8: a delay of 3 becomes 8, while 9 and above stay as given.
    if (delay < 9) delay = 8;
    if (_userStatus.load() != CsdkChatUserStatus::Online) return;
    LogHelper::Log(
        [&] { return "_userStatus " + std::to_string(static_cast<int>(_userStatus.load())); });
    SetStatus(CsdkChatUserStatus::OffLine);
    Call(realtimeActions_, int32_t{1}, int32_t{0});
    auto tick = Tick();
    if (!tick) return;
    // Read before the hand-over, so that OnOaoAction notices a logout that happens while the work
    // is queued.
    const uint64_t login = loginGeneration_.load();
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    tick->AsyncRun([weak, login, delay] {
        auto self = weak.lock();
        if (!self) return;
        self->_pingWc.store(0);
        if (auto connect = self->Connect()) connect->DisConnectRealtime();
        if (auto t = self->Tick()) {
            t->PushOaoTask(
                [weak, login] {
                    if (auto holder = weak.lock()) holder->OnOaoAction(login);
                },
                delay);
        }
    });
}

void CsdkUserHolder::OnPressure(const int32_t& value) {
    LogHelper::LogError([&] {
        return "[Csdk UserHolder] pre now : " + std::to_string(value) + " [t:" + LocalTime() + "]";
    });
    if (_userStatus.load() == CsdkChatUserStatus::Online) OffLineThenOnline(8);
}

// Connects now instead of waiting for the back-off. The pending task is cancelled first, since it
// would otherwise connect a second time, and OnOaoAction still refuses if the login has ended or
// changed.
void CsdkUserHolder::OnlineForce() {
    if (_userStatus.load() == CsdkChatUserStatus::Online) return;
    LogHelper::Log(
        [&] { return "_userStatus " + std::to_string(static_cast<int>(_userStatus.load())); });
    auto tick = Tick();
    if (!tick) return;
    const uint64_t login = loginGeneration_.load();
    std::weak_ptr<CsdkUserHolder> weak = weak_from_this();
    tick->AsyncRun([weak, login] {
        auto self = weak.lock();
        if (!self) return;
        if (auto t = self->Tick()) t->OaoCancel();
        self->OnOaoAction(login);
    });
}

void CsdkUserHolder::CheckUserOnline() {
    if (_userStatus.load() != CsdkChatUserStatus::Online) OnlineForce();
}

// Sends an extra heartbeat, at most once per EachHeartbeatTelemetryTs; a call exactly that long
// after the last one passes. It raises _pingSeq but not _pingWc, so a missing answer does not
// bring OnRtoAction closer to a reconnect.
void CsdkUserHolder::OnFastHeartbeatTelemetry() {
    const int64_t now = NowMs();
    if (now - _heartbeatTelemetryTs.load() < EachHeartbeatTelemetryTs) return;
    _heartbeatTelemetryTs.store(now);
    const int32_t seq = _pingSeq++;
    if (auto tick = Tick()) tick->RtoInChange(0);
    // Linking before the heartbeat goes out, so its answer (Online) cannot come first.
    SetStatus(CsdkChatUserStatus::Linking);
    if (auto connect = Connect()) connect->SendPing(seq);
}

void CsdkUserHolder::OnGetAllMessage(const CsdkChatCode& code, const std::string& text) {
    LogHelper::Log([&] {
        return "[[Csdk UserHolder].OnGetAllMessage]   code " + CodeText(code) + "  , msg " + text;
    });
    std::function<void(CsdkChatCode, std::string)> action;
    {
        // The action is copied under the lock and called after it is released, so the callback may
        // itself call SetAllMessageAction.
        MutexLock lock(stateMutex_);
        action = allMessageAction_;
    }
    if (action) action(code, text);
}

}  // namespace vorn::chat
