#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "tools/chatd/social/ChatdOutcome.h"

namespace vorn::chatd {

class ChatdState;

// One side of a friendship: since when, and the extra data its owner keeps about the friend.
struct ChatdFriendship {
    int64_t since = 0;
    std::map<std::string, std::string> extra;
};

// A friend application from one user to another.
struct ChatdApplication {
    enum class Status { Pending = 0, Agreed = 1, Refused = 2 };
    std::string actToken;
    std::string fromUid;
    std::string toUid;
    int64_t createTime = 0;
    Status status = Status::Pending;
};

// One act token's answer of an agree or refuse.
struct ChatdTokenResult {
    std::string actToken;
    ChatdOutcome outcome;
};

// Who is whose friend, who applied to whom, and who blocked whom. Friendships are mutual; a
// block is one user's own. Any thread (one lock).
class ChatdRelations {
public:
    explicit ChatdRelations(ChatdState& state) : state_(state) {}

    // An application from one user to another: refused to oneself, between friends, when the
    // target blocked the applicant, or while one is pending.
    ChatdOutcome Apply(const std::string& fromUid, const std::string& toUid);
    // The pending applications to a user, oldest first.
    std::vector<ChatdApplication> ApplicationsTo(std::string_view toUid) const;
    // Answers the user's own pending applications; an agree makes the two friends.
    std::vector<ChatdTokenResult> Answer(const std::string& uid,
                                         const std::vector<std::string>& actTokens, bool agree);

    ChatdOutcome DeleteFriend(const std::string& uid, const std::string& friendUid);
    // The extra data the user keeps about a friend, merged.
    ChatdOutcome UpdateFriend(const std::string& uid, const std::string& friendUid,
                              const std::map<std::string, std::string>& extra);
    std::optional<ChatdFriendship> Friendship(std::string_view uid,
                                              std::string_view otherUid) const;
    // The user's friends by uid.
    std::vector<std::pair<std::string, ChatdFriendship>> FriendsOf(std::string_view uid) const;

    ChatdOutcome Block(const std::string& uid, const std::string& blockedUid);
    ChatdOutcome Unblock(const std::string& uid, const std::string& blockedUid);
    // When the user blocked the other, if it did.
    std::optional<int64_t> BlockedSince(std::string_view uid, std::string_view otherUid) const;
    // The users the user blocked, by uid, with the time of the block.
    std::vector<std::pair<std::string, int64_t>> BlockedBy(std::string_view uid) const;

private:
    bool AreFriendsLocked(std::string_view a, std::string_view b) const REQUIRES(mutex_);
    bool BlockedLocked(std::string_view uid, std::string_view otherUid) const REQUIRES(mutex_);

    ChatdState& state_;
    mutable Mutex mutex_;
    uint64_t tokens_ GUARDED_BY(mutex_) = 0;
    // uid to friend uid to the uid's side of the friendship.
    std::map<std::string, std::map<std::string, ChatdFriendship, std::less<>>, std::less<>> friends_
        GUARDED_BY(mutex_);
    // uid to blocked uid to the time of the block.
    std::map<std::string, std::map<std::string, int64_t, std::less<>>, std::less<>> blocks_
        GUARDED_BY(mutex_);
    // In the order they were made.
    std::vector<ChatdApplication> applications_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chatd
