/*
 * Keeps conversations in one map by key and applies sends, pins, hiding, cleaning, deletion and
 * revoking to them under one lock. A send or a pin creates a missing entry, while the other
 * changes are refused without one. Append leaves the storing to Store and runs the callback after
 * the lock is released. Hiding and cleaning only leave marks per user, which VisibleTo applies
 * when messages are read; the messages themselves stay.
 */
#include "tools/chatd/social/ChatdMessages.h"

#include <algorithm>
#include <cstdio>

#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {

// Sorting the uids as text gives both sides the same conversation: Single("u9", "u3") and
// Single("u3", "u9") both have the key "0:u3|u9".
ChatdSessionRef ChatdSessionRef::Single(const std::string& a, const std::string& b) {
    ChatdSessionRef ref;
    ref.type = 0;
    ref.uidA = std::min(a, b);
    ref.uidB = std::max(a, b);
    return ref;
}

ChatdSessionRef ChatdSessionRef::Group(const std::string& groupId) {
    ChatdSessionRef ref;
    ref.type = 1;
    ref.target = groupId;
    return ref;
}

ChatdSessionRef ChatdSessionRef::Channel(const std::string& channelId) {
    ChatdSessionRef ref;
    ref.type = 3;
    ref.target = channelId;
    return ref;
}

std::string ChatdSessionRef::Key() const {
    if (type == 0) return "0:" + uidA + "|" + uidB;
    return std::to_string(type) + ":" + target;
}

// For the pair u3 and u9, u3 sees "0:u9" and u9 sees "0:u3". A uid outside the pair gets uidA, so
// callers must pass a member.
std::string ChatdSessionRef::MarkFor(std::string_view uid) const {
    if (type == 0) return "0:" + (uid == uidA ? uidB : uidA);
    return std::to_string(type) + ":" + target;
}

// A user cleaned to 5 gets sequences from 6 up, less the ids they hid. Revoked messages stay in
// the result with their status.
std::vector<ChatdMessage> ChatdSession::VisibleTo(std::string_view uid) const {
    const std::string who(uid);
    int64_t cleaned = 0;
    if (auto it = cleanedTo.find(who); it != cleanedTo.end()) cleaned = it->second;
    const std::set<std::string>* hiddenIds = nullptr;
    if (auto it = hidden.find(who); it != hidden.end()) hiddenIds = &it->second;
    std::vector<ChatdMessage> visible;
    for (const auto& message : messages) {
        if (message.sequence <= cleaned) continue;
        if (hiddenIds && hiddenIds->count(message.msgId)) continue;
        visible.push_back(message);
    }
    return visible;
}

ChatdMessage ChatdMessages::Append(const ChatdSessionRef& ref, ChatdMessage message) {
    bool stored = false;
    ChatdMessage appended = Store(ref, std::move(message), stored);
    // A repeated client message id leaves the flag false, so the callback runs once per message
    // kept. With the lock released, it may call back into this object.
    if (stored && onAppended_) onAppended_(ref, appended);
    return appended;
}

ChatdMessage ChatdMessages::Store(const ChatdSessionRef& ref, ChatdMessage message, bool& stored) {
    const int64_t now = state_.NowMs();
    MutexLock lock(mutex_);
    ChatdSession& session = sessions_[ref.Key()];
    session.ref = ref;
    // A repeat returns before the counter moves or deletedBy is cleared. In the loop, stored is
    // the earlier message and not the flag. Messages with an empty client id are not compared.
    if (!message.clientMsgId.empty()) {
        for (const auto& stored : session.messages)
            if (stored.clientMsgId == message.clientMsgId) return stored;
    }
    // Eight hex digits of seconds, sixteen of the counter and the closing zero fill 25 bytes. At
    // 1000000 ms, seconds give "000003e8".
    char id[25];
    std::snprintf(id, sizeof id, "%08llx%016llx",
                  static_cast<unsigned long long>(now / 1000) & 0xffffffffULL,
                  static_cast<unsigned long long>(++counter_));
    message.msgId = id;
    message.time = now;
    // Messages are never erased, so the sequence is the position plus one; Cleanup relies on that.
    message.sequence = static_cast<int64_t>(session.messages.size()) + 1;
    message.prevMsgId = session.messages.empty() ? kFirstPrevMsgId : session.messages.back().msgId;
    message.status = ChatdMessage::Normal;
    session.writers.insert(message.fromUid);
    session.deletedBy.clear();
    session.messages.push_back(message);
    stored = true;
    return message;
}

std::optional<ChatdSession> ChatdMessages::Find(const ChatdSessionRef& ref) const {
    MutexLock lock(mutex_);
    auto it = sessions_.find(ref.Key());
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

std::vector<ChatdSession> ChatdMessages::Sessions() const {
    MutexLock lock(mutex_);
    std::vector<ChatdSession> list;
    // A conversation that was only pinned has an entry without messages.
    for (const auto& [key, session] : sessions_)
        if (!session.messages.empty()) list.push_back(session);
    return list;
}

ChatdOutcome ChatdMessages::DeleteSession(const ChatdSessionRef& ref, const std::string& uid) {
    MutexLock lock(mutex_);
    auto it = sessions_.find(ref.Key());
    if (it == sessions_.end())
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "session not found");
    it->second.deletedBy.insert(uid);
    return ChatdOutcome::Ok();
}

// Status 0 keeps the entry in pins and renews its time.
int64_t ChatdMessages::Pin(const ChatdSessionRef& ref, const std::string& uid, int32_t status) {
    const int64_t now = state_.NowMs();
    MutexLock lock(mutex_);
    ChatdSession& session = sessions_[ref.Key()];
    session.ref = ref;
    session.pins[uid] = {status, now};
    return now;
}

// Ids are not looked up among the messages; one that matches nothing has no effect.
ChatdOutcome ChatdMessages::Hide(const ChatdSessionRef& ref, const std::string& uid,
                                 const std::vector<std::string>& msgIds) {
    MutexLock lock(mutex_);
    auto it = sessions_.find(ref.Key());
    if (it == sessions_.end())
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "session not found");
    for (const auto& msgId : msgIds) it->second.hidden[uid].insert(msgId);
    return ChatdOutcome::Ok();
}

ChatdOutcome ChatdMessages::Cleanup(const ChatdSessionRef& ref, const std::string& uid) {
    MutexLock lock(mutex_);
    auto it = sessions_.find(ref.Key());
    if (it == sessions_.end())
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "session not found");
    // After 7 messages the mark is 7, so the next message, with sequence 8, is visible.
    it->second.cleanedTo[uid] = static_cast<int64_t>(it->second.messages.size());
    return ChatdOutcome::Ok();
}

ChatdOutcome ChatdMessages::Revoke(const ChatdSessionRef& ref, const std::string& uid,
                                   const std::string& msgId) {
    MutexLock lock(mutex_);
    auto it = sessions_.find(ref.Key());
    if (it == sessions_.end())
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "session not found");
    for (auto& message : it->second.messages) {
        if (message.msgId != msgId) continue;
        if (message.fromUid != uid)
            return ChatdOutcome::Fail(ChatdCodes::kPermissionDenied, "only the sender may revoke");
        // Changing only the status keeps the sequences and the prevMsgId chain whole.
        message.status = ChatdMessage::Revoked;
        return ChatdOutcome::Ok();
    }
    return ChatdOutcome::Fail(ChatdCodes::kNotFound, "message not found");
}

}  // namespace vorn::chatd
