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

// A group or chat room of the service, with its members in the order they joined.
struct ChatdGroup {
    std::string groupId;
    std::string productId;
    std::string serverId;
    std::string creator;
    std::string owner;
    int64_t createTime = 0;
    std::string type;
    std::string title;
    int64_t maxNum = 500;
    std::string customId;
    std::string iconUrl;
    std::map<std::string, std::string> extra;
    std::vector<std::string> members;

    bool HasMember(std::string_view uid) const;
};

// What a create or join asks for.
struct ChatdGroupRequest {
    std::string type;
    std::string customId;
    std::string title;
    std::string iconUrl;
    std::map<std::string, std::string> extra;
    std::vector<std::string> uids;
};

// The groups and chat rooms of the service: one per kind and custom id, made by a create or
// (unless joins need the group) by the first join. Any thread (one lock).
class ChatdGroups {
public:
    explicit ChatdGroups(ChatdState& state) : state_(state) {}

    // Refused with 4006 when the kind and custom id exist; the creator and the listed users
    // are its first members.
    std::pair<ChatdOutcome, std::optional<ChatdGroup>> Create(const std::string& uid,
                                                              const std::string& serverId,
                                                              const ChatdGroupRequest& request);
    // Joins the group of that kind and custom id; when there is none, makes it or, while
    // joins need the group, refuses with 2006.
    std::pair<ChatdOutcome, std::optional<ChatdGroup>> Join(const std::string& uid,
                                                            const std::string& serverId,
                                                            const ChatdGroupRequest& request);
    ChatdOutcome Quit(const std::string& uid, const std::string& groupId);
    // Off at first: a join makes a missing group. On: a join of a missing group is refused,
    // as by services that make rooms only on a create.
    void SetJoinNeedsGroup(bool needs);
    // Owner only: title and icon when given, extra merged.
    ChatdOutcome Update(const std::string& uid, const std::string& groupId,
                        const std::string& title, const std::string& iconUrl,
                        const std::map<std::string, std::string>& extra);
    // Owner only.
    ChatdOutcome Dismiss(const std::string& uid, const std::string& groupId);

    std::optional<ChatdGroup> Find(std::string_view groupId) const;
    // The group of that custom id the user is a member of, else any of that custom id.
    std::optional<ChatdGroup> FindByCustomId(std::string_view customId, std::string_view uid) const;
    // The groups the user is a member of, oldest first.
    std::vector<ChatdGroup> GroupsOf(std::string_view uid) const;

private:
    ChatdGroup* FindKindLocked(const std::string& type, const std::string& customId)
        REQUIRES(mutex_);
    ChatdGroup& MakeLocked(const std::string& uid, const std::string& serverId,
                           const ChatdGroupRequest& request) REQUIRES(mutex_);

    ChatdState& state_;
    mutable Mutex mutex_;
    uint64_t counter_ GUARDED_BY(mutex_) = 0;
    bool joinNeedsGroup_ GUARDED_BY(mutex_) = false;
    // In the order they were made.
    std::vector<ChatdGroup> groups_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chatd
