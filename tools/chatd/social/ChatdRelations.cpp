/*
 * Keeps friendships, blocks and friend applications in memory, with one mutex over the three.
 * Apply stores an application as Pending and gives it a token; ApplicationsTo lists it to the
 * target, and Answer uses the token to settle it. An agree writes the friendship twice, once under
 * each user, so that both can keep their own extra data. DeleteFriend removes both halves
 * together, while Block and Unblock touch just the caller's own list and leave friendships as they
 * are.
 */
#include "tools/chatd/social/ChatdRelations.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>

#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {
namespace {

// The serial makes the token unique within one ChatdRelations, and the random bytes make it hard
// to guess. Serial 7 with first bytes 0a and ff gives "act7-0aff" followed by twelve more hex
// digits. The dash keeps the serial's digits apart from the hex ones.
std::string NewActToken(uint64_t serial) {
    unsigned char bytes[8];
    RAND_bytes(bytes, sizeof bytes);
    std::string token = "act" + std::to_string(serial) + "-";
    // Two hex digits and the terminating null; %02x keeps a leading zero, so the random part is 16
    // characters long.
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    return token;
}

}  // namespace

// Looking at one side is enough because friendships are added and removed on both sides under the
// same lock. find is used since operator[] would leave empty entries behind for unknown uids, and
// cannot be called on a const map.
bool ChatdRelations::AreFriendsLocked(std::string_view a, std::string_view b) const {
    auto it = friends_.find(a);
    return it != friends_.end() && it->second.find(b) != it->second.end();
}

bool ChatdRelations::BlockedLocked(std::string_view uid, std::string_view otherUid) const {
    auto it = blocks_.find(uid);
    return it != blocks_.end() && it->second.find(otherUid) != it->second.end();
}

ChatdOutcome ChatdRelations::Apply(const std::string& fromUid, const std::string& toUid) {
    if (fromUid == toUid)
        return ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "cannot apply to oneself");
    if (!state_.FindUser(toUid)) return ChatdOutcome::Fail(ChatdCodes::kNotFound, "user not found");
    MutexLock lock(mutex_);
    // Tested before the block, so a friend who has blocked the applicant still yields
    // kAlreadyFriend.
    if (AreFriendsLocked(fromUid, toUid))
        return ChatdOutcome::Fail(ChatdCodes::kAlreadyFriend, "already friends");
    // The target comes first here: its block counts, while the applicant's own block of the target
    // does not stop the application.
    if (BlockedLocked(toUid, fromUid))
        return ChatdOutcome::Fail(ChatdCodes::kApplyBlocked, "the user blocked you");
    // Just a pending application in the same direction counts as a repeat. With A to B pending, B
    // may still apply to A, and after a refusal A may apply again, because answered entries stay
    // in the list with their new status.
    for (const auto& application : applications_) {
        if (application.fromUid == fromUid && application.toUid == toUid &&
            application.status == ChatdApplication::Status::Pending)
            return ChatdOutcome::Fail(ChatdCodes::kApplyRepeated, "application already pending");
    }
    applications_.push_back({NewActToken(++tokens_), fromUid, toUid, state_.NowMs(),
                             ChatdApplication::Status::Pending});
    return ChatdOutcome::Ok();
}

std::vector<ChatdApplication> ChatdRelations::ApplicationsTo(std::string_view toUid) const {
    MutexLock lock(mutex_);
    std::vector<ChatdApplication> pending;
    for (const auto& application : applications_) {
        if (application.toUid == toUid && application.status == ChatdApplication::Status::Pending)
            pending.push_back(application);
    }
    return pending;
}

// Gives one result per token in request order, and a failed token does not stop the rest. A token
// listed twice in an agree succeeds the first time and gets "application already answered" the
// second.
std::vector<ChatdTokenResult> ChatdRelations::Answer(const std::string& uid,
                                                     const std::vector<std::string>& actTokens,
                                                     bool agree) {
    // Read once, so that friendships made by the same call share one time on both sides.
    const int64_t now = state_.NowMs();
    MutexLock lock(mutex_);
    std::vector<ChatdTokenResult> results;
    for (const auto& token : actTokens) {
        auto it = std::find_if(applications_.begin(), applications_.end(),
                               [&](const ChatdApplication& a) { return a.actToken == token; });
        // Someone else's application gets the same answer as an unknown token, so the caller does
        // not learn that it exists.
        if (it == applications_.end() || it->toUid != uid) {
            results.push_back(
                {token, ChatdOutcome::Fail(ChatdCodes::kNotFound, "no such application")});
            continue;
        }
        if (it->status != ChatdApplication::Status::Pending) {
            results.push_back(
                {token, ChatdOutcome::Fail(ChatdCodes::kFail, "application already answered")});
            continue;
        }
        it->status = agree ? ChatdApplication::Status::Agreed : ChatdApplication::Status::Refused;
        if (agree) {
            // operator[] creates a missing side and keeps the extra data of an existing one. If
            // two users applied to each other and both agree, the second agree just moves since
            // forward.
            friends_[it->fromUid][it->toUid].since = now;
            friends_[it->toUid][it->fromUid].since = now;
        }
        results.push_back({token, ChatdOutcome::Ok()});
    }
    return results;
}

ChatdOutcome ChatdRelations::DeleteFriend(const std::string& uid, const std::string& friendUid) {
    MutexLock lock(mutex_);
    if (!AreFriendsLocked(uid, friendUid))
        return ChatdOutcome::Fail(ChatdCodes::kNotFriend, "not a friend");
    // Both sides must go together, or AreFriendsLocked would give different answers depending on
    // the order of its arguments. The extra data of both users goes with them.
    friends_[uid].erase(friendUid);
    friends_[friendUid].erase(uid);
    return ChatdOutcome::Ok();
}

ChatdOutcome ChatdRelations::UpdateFriend(const std::string& uid, const std::string& friendUid,
                                          const std::map<std::string, std::string>& extra) {
    MutexLock lock(mutex_);
    if (!AreFriendsLocked(uid, friendUid))
        return ChatdOutcome::Fail(ChatdCodes::kNotFriend, "not a friend");
    // Just the caller's side changes. Keys in the request replace old values and other keys stay:
    // {a:1, b:2} updated with {b:3} becomes {a:1, b:3}.
    auto& side = friends_[uid][friendUid];
    for (const auto& [key, value] : extra) side.extra[key] = value;
    return ChatdOutcome::Ok();
}

std::optional<ChatdFriendship> ChatdRelations::Friendship(std::string_view uid,
                                                          std::string_view otherUid) const {
    MutexLock lock(mutex_);
    auto it = friends_.find(uid);
    if (it == friends_.end()) return std::nullopt;
    auto side = it->second.find(otherUid);
    if (side == it->second.end()) return std::nullopt;
    // Returned as a copy, so the caller can use it after the lock is released.
    return side->second;
}

std::vector<std::pair<std::string, ChatdFriendship>> ChatdRelations::FriendsOf(
    std::string_view uid) const {
    MutexLock lock(mutex_);
    std::vector<std::pair<std::string, ChatdFriendship>> list;
    if (auto it = friends_.find(uid); it != friends_.end())
        for (const auto& [other, side] : it->second) list.emplace_back(other, side);
    return list;
}

ChatdOutcome ChatdRelations::Block(const std::string& uid, const std::string& blockedUid) {
    if (uid == blockedUid)
        return ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "cannot block oneself");
    if (!state_.FindUser(blockedUid))
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "user not found");
    const int64_t now = state_.NowMs();
    MutexLock lock(mutex_);
    // emplace leaves an existing entry alone: a user blocked at 100 and again at 200 stays blocked
    // since 100, and the second call still succeeds.
    blocks_[uid].emplace(blockedUid, now);
    return ChatdOutcome::Ok();
}

ChatdOutcome ChatdRelations::Unblock(const std::string& uid, const std::string& blockedUid) {
    MutexLock lock(mutex_);
    if (!BlockedLocked(uid, blockedUid))
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "the user is not blocked");
    blocks_[uid].erase(blockedUid);
    return ChatdOutcome::Ok();
}

std::optional<int64_t> ChatdRelations::BlockedSince(std::string_view uid,
                                                    std::string_view otherUid) const {
    MutexLock lock(mutex_);
    auto it = blocks_.find(uid);
    if (it == blocks_.end()) return std::nullopt;
    auto entry = it->second.find(otherUid);
    if (entry == it->second.end()) return std::nullopt;
    return entry->second;
}

std::vector<std::pair<std::string, int64_t>> ChatdRelations::BlockedBy(std::string_view uid) const {
    MutexLock lock(mutex_);
    std::vector<std::pair<std::string, int64_t>> list;
    if (auto it = blocks_.find(uid); it != blocks_.end())
        for (const auto& [other, since] : it->second) list.emplace_back(other, since);
    return list;
}

}  // namespace vorn::chatd
