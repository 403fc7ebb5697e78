#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "tools/chatd/social/ChatdOutcome.h"

namespace vorn::chatd {

class ChatdState;

// A message as the service keeps it.
struct ChatdMessage {
    enum Status { Normal = 0, Revoked = 1 };
    std::string msgId;
    std::string clientMsgId;
    std::string fromUid;
    int32_t sessionType = 0;
    std::string targetId;
    std::string msgType;
    std::string content;
    std::map<std::string, std::string> payload;
    std::map<std::string, std::string> sdkExtra;
    int64_t time = 0;
    int64_t sequence = 0;
    int32_t status = Normal;
    std::string prevMsgId;
};

// Which conversation a message belongs to: a single one between two users, a group's, or a
// custom channel's.
struct ChatdSessionRef {
    int32_t type = 0;
    // The group's or channel's id; for a single conversation the two users.
    std::string target;
    std::string uidA;
    std::string uidB;

    static ChatdSessionRef Single(const std::string& a, const std::string& b);
    static ChatdSessionRef Group(const std::string& groupId);
    static ChatdSessionRef Channel(const std::string& channelId);
    // The service's one key of the conversation.
    std::string Key() const;
    // The session mark one member sees: the type digit, ":" and the other user's uid or the id.
    std::string MarkFor(std::string_view uid) const;
};

// A conversation with its messages and what each user did to it.
struct ChatdSession {
    ChatdSessionRef ref;
    std::vector<ChatdMessage> messages;
    // Users who deleted the conversation since its last message.
    std::set<std::string> deletedBy;
    // Per user: messages hidden, and the sequence everything up to is cleaned.
    std::map<std::string, std::set<std::string>> hidden;
    std::map<std::string, int64_t> cleanedTo;
    // Per user: pinned (1) or not (0), and since when.
    std::map<std::string, std::pair<int32_t, int64_t>> pins;
    // Who wrote in it (custom channels list their senders as members).
    std::set<std::string> writers;

    // The messages the user still sees, in sequence order.
    std::vector<ChatdMessage> VisibleTo(std::string_view uid) const;
};

// The conversations and messages of the service. Sequences count from 1 in each conversation;
// message ids are 24 lower-case hex digits that grow with every message the service takes.
// Any thread (one lock).
class ChatdMessages {
public:
    static constexpr const char* kFirstPrevMsgId = "Last";

    using OnAppended = std::function<void(const ChatdSessionRef&, const ChatdMessage&)>;

    explicit ChatdMessages(ChatdState& state) : state_(state) {}

    // Called with each new message once it is stored, outside the lock (set before the
    // service starts).
    void SetOnAppended(OnAppended onAppended) { onAppended_ = std::move(onAppended); }

    // Stores a message from the user; a client message id already taken in the conversation
    // answers the stored message again. A new message brings the conversation back for
    // everyone who deleted it.
    ChatdMessage Append(const ChatdSessionRef& ref, ChatdMessage message);
    std::optional<ChatdSession> Find(const ChatdSessionRef& ref) const;
    // Every conversation with at least one message.
    std::vector<ChatdSession> Sessions() const;

    ChatdOutcome DeleteSession(const ChatdSessionRef& ref, const std::string& uid);
    // The pin's time.
    int64_t Pin(const ChatdSessionRef& ref, const std::string& uid, int32_t status);
    ChatdOutcome Hide(const ChatdSessionRef& ref, const std::string& uid,
                      const std::vector<std::string>& msgIds);
    ChatdOutcome Cleanup(const ChatdSessionRef& ref, const std::string& uid);
    // The sender only.
    ChatdOutcome Revoke(const ChatdSessionRef& ref, const std::string& uid,
                        const std::string& msgId);

private:
    ChatdMessage Store(const ChatdSessionRef& ref, ChatdMessage message, bool& stored);

    ChatdState& state_;
    OnAppended onAppended_;
    mutable Mutex mutex_;
    uint64_t counter_ GUARDED_BY(mutex_) = 0;
    std::map<std::string, ChatdSession> sessions_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chatd
