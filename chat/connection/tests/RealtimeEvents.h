/*
 * Subscribes to six keys of the shared event centre for as long as the object lives and turns each
 * event into one line of text. Each delegate formats its arguments and passes the line to Add,
 * which runs the test's reaction, stores the line and wakes waiters. One mutex guards both the
 * lines and the reaction, so tests can read or wait while other threads raise events. Create it
 * before the action under test, since earlier events are not recorded.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "chat/connection/tcp/AsyncTcpClientStatus.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "client/v2/dto/message/model/message_model.pb.h"

namespace vorn::chat::test {

// Records the realtime connection's events as lines, in the order they were raised, from
// whatever thread raised them:
//   "conn <code> <seq> <text>", "status <status> <text>", "pong <seq>", "notify",
//   "kickoff <code> <text>", "package <code> <session id> <text>".
class RealtimeEvents {
public:
    // The delegates are members with initialisers, so they and the mutex exist before this body
    // registers them and an event can arrive.
    RealtimeEvents() {
        auto bus = VCEventCenter::Instance();
        bus->AddHandle(VCEventKeys::RealtimeConnHandler, conn_);
        bus->AddHandle(VCEventKeys::SocketClientHandler, status_);
        bus->AddHandle(VCEventKeys::RealtimePong, pong_);
        bus->AddHandle(VCEventKeys::ReveiceNotify, notify_);
        bus->AddHandle(VCEventKeys::SYSTEM_OnKicOff, kickoff_);
        bus->AddHandle(VCEventKeys::RT_MsgObserverRt, package_);
    }
    // Handlers come off the bus before any member is destroyed, because each delegate captures
    // this. A key added to the constructor needs its counterpart here.
    ~RealtimeEvents() {
        auto bus = VCEventCenter::Instance();
        bus->RemoveHandle(VCEventKeys::RealtimeConnHandler, conn_);
        bus->RemoveHandle(VCEventKeys::SocketClientHandler, status_);
        bus->RemoveHandle(VCEventKeys::RealtimePong, pong_);
        bus->RemoveHandle(VCEventKeys::ReveiceNotify, notify_);
        bus->RemoveHandle(VCEventKeys::SYSTEM_OnKicOff, kickoff_);
        bus->RemoveHandle(VCEventKeys::RT_MsgObserverRt, package_);
    }
    // A copy's delegates would still write to the object they captured, and its destructor would
    // unregister handlers it did not add.
    RealtimeEvents(const RealtimeEvents&) = delete;
    RealtimeEvents& operator=(const RealtimeEvents&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines that start with the prefix.
    size_t Count(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        // rfind at position 0 tests for a prefix without searching the rest of the line. It
        // compares characters, not fields: "pong 1" counts both "pong 1" and "pong 12".
        return static_cast<size_t>(std::count_if(
            lines_.begin(), lines_.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // Waits (generously) until `n` lines start with the prefix.
    bool WaitCount(const std::string& prefix, size_t n,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        std::unique_lock lock(mutex_);
        // The predicate is checked before sleeping and after each wake, so lines that are already
        // there count. False means the timeout passed with fewer than n matches.
        return changed_.wait_for(lock, timeout, [&] {
            return static_cast<size_t>(
                       std::count_if(lines_.begin(), lines_.end(),
                                     [&](const auto& l) { return l.rfind(prefix, 0) == 0; })) >= n;
        });
    }
    // The reaction set by SetOnLine stays in place.
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // Runs on the raising thread for each line (for a test that reacts).
    void SetOnLine(std::function<void(const std::string&)> onLine) {
        std::lock_guard lock(mutex_);
        onLine_ = std::move(onLine);
    }

private:
    // The reaction runs before the line is recorded, so a test that sees the line sees it.
    void Add(std::string line) {
        std::function<void(const std::string&)> onLine;
        {
            std::lock_guard lock(mutex_);
            // The reaction is copied under the lock and called without it, so it may itself call
            // Lines, Count, Clear or SetOnLine without deadlock. It must not wait for the line it
            // was given, which is stored after it returns.
            onLine = onLine_;
        }
        if (onLine) onLine(line);
        {
            std::lock_guard lock(mutex_);
            // The lock is taken a second time, so with two threads raising at once the stored
            // order is the order in which they get here, and a slow reaction can let the other
            // line go first.
            lines_.push_back(std::move(line));
        }
        changed_.notify_all();
    }
    std::function<void(const std::string&)> onLine_;

    mutable std::mutex mutex_;
    // Mutable, like the mutex, so that the const readers can lock and wait.
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;

    Delegate<CsdkChatCode, int32_t, std::string> conn_{[this](const CsdkChatCode& c,
                                                              const int32_t& seq,
                                                              const std::string& t) {
        Add("conn " + std::to_string(static_cast<int>(c)) + " " + std::to_string(seq) + " " + t);
    }};
    // The middle string is dropped; the line holds the status number and the last argument.
    Delegate<AsyncTcpClientStatus, std::string, std::string> status_{
        [this](const AsyncTcpClientStatus& s, const std::string&, const std::string& t) {
            Add("status " + std::to_string(static_cast<int>(s)) + " " + t);
        }};
    // The 64-bit argument is left out, so a test can compare the whole line by its sequence
    // number.
    Delegate<int32_t, int64_t> pong_{
        [this](const int32_t& seq, const int64_t&) { Add("pong " + std::to_string(seq)); }};
    Delegate<> notify_{[this] { Add("notify"); }};
    Delegate<CsdkChatCode, std::string> kickoff_{
        [this](const CsdkChatCode& c, const std::string& t) {
            Add("kickoff " + std::to_string(static_cast<int>(c)) + " " + t);
        }};
    Delegate<CsdkChatCode, zezedu::client::v2::dto::message::model::MessagePackage, std::string>
        package_{[this](const CsdkChatCode& c,
                        const zezedu::client::v2::dto::message::model::MessagePackage& p,
                        const std::string& t) {
            Add("package " + std::to_string(static_cast<int>(c)) + " " + p.sessionid() + " " + t);
        }};
};

}  // namespace vorn::chat::test
