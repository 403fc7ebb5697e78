/*
 * Keeps the groups in one vector in creation order and finds them by linear scan. Create and Join
 * look up the type and custom id and make the group under a single hold of the mutex, so two
 * callers cannot both make the same one. Public methods return copies, while the Locked helpers
 * hand out pointers and references that are good only under that lock. Quit, Update and Dismiss go
 * by groupId instead.
 */
#include "tools/chatd/social/ChatdGroups.h"

#include <algorithm>
#include <cstdio>

#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {

bool ChatdGroup::HasMember(std::string_view uid) const {
    return std::find(members.begin(), members.end(), uid) != members.end();
}

// The pointer goes into groups_, so it must not be used after the lock is released or a group is
// added or erased.
ChatdGroup* ChatdGroups::FindKindLocked(const std::string& type, const std::string& customId) {
    for (auto& group : groups_)
        if (group.type == type && group.customId == customId) return &group;
    return nullptr;
}

// Does not check for an existing group: the caller must have found none under the same lock.
ChatdGroup& ChatdGroups::MakeLocked(const std::string& uid, const std::string& serverId,
                                    const ChatdGroupRequest& request) {
    ChatdGroup group;
    char id[32];
    // The first group gets g00000000001. The counter only grows, so the id of a dismissed group is
    // not given out again.
    std::snprintf(id, sizeof id, "g%011llu", static_cast<unsigned long long>(++counter_));
    group.groupId = id;
    group.productId = state_.product().id;
    group.serverId = serverId;
    group.creator = uid;
    group.owner = uid;
    group.createTime = state_.NowMs();
    group.type = request.type;
    group.title = request.title;
    group.customId = request.customId;
    group.iconUrl = request.iconUrl;
    group.extra = request.extra;
    group.members.push_back(uid);
    // The creator is already in the list, and a repeated or unknown uid is skipped. Creator a with
    // uids b, a, b gives members a, b when b is a known user.
    for (const auto& member : request.uids)
        if (!group.HasMember(member) && state_.FindUser(member)) group.members.push_back(member);
    groups_.push_back(std::move(group));
    return groups_.back();
}

std::pair<ChatdOutcome, std::optional<ChatdGroup>> ChatdGroups::Create(
    const std::string& uid, const std::string& serverId, const ChatdGroupRequest& request) {
    if (request.type.empty() || request.customId.empty())
        return {ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "groupType and customId are needed"),
                std::nullopt};
    MutexLock lock(mutex_);
    if (FindKindLocked(request.type, request.customId))
        return {ChatdOutcome::Fail(ChatdCodes::kGroupExists, "group already exists"), std::nullopt};
    return {ChatdOutcome::Ok(), MakeLocked(uid, serverId, request)};
}

std::pair<ChatdOutcome, std::optional<ChatdGroup>> ChatdGroups::Join(
    const std::string& uid, const std::string& serverId, const ChatdGroupRequest& request) {
    if (request.type.empty() || request.customId.empty())
        return {ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "groupType and customId are needed"),
                std::nullopt};
    MutexLock lock(mutex_);
    ChatdGroup* group = FindKindLocked(request.type, request.customId);
    if (!group && joinNeedsGroup_)
        return {ChatdOutcome::Fail(ChatdCodes::kNotFound, "group not found"), std::nullopt};
    if (!group) return {ChatdOutcome::Ok(), MakeLocked(uid, serverId, request)};
    // Joining twice succeeds without a second entry. The title, icon and extra in the request are
    // ignored for a group that already exists.
    if (!group->HasMember(uid)) group->members.push_back(uid);
    return {ChatdOutcome::Ok(), *group};
}

void ChatdGroups::SetJoinNeedsGroup(bool needs) {
    MutexLock lock(mutex_);
    joinNeedsGroup_ = needs;
}

ChatdOutcome ChatdGroups::Quit(const std::string& uid, const std::string& groupId) {
    MutexLock lock(mutex_);
    for (auto& group : groups_) {
        if (group.groupId != groupId) continue;
        auto it = std::find(group.members.begin(), group.members.end(), uid);
        if (it == group.members.end())
            return ChatdOutcome::Fail(ChatdCodes::kNotJoinGroup, "not a member of the group");
        // Only the member entry goes: the group stays, even with nobody left, and its owner field
        // is unchanged.
        group.members.erase(it);
        return ChatdOutcome::Ok();
    }
    return ChatdOutcome::Fail(ChatdCodes::kNotFound, "group not found");
}

ChatdOutcome ChatdGroups::Update(const std::string& uid, const std::string& groupId,
                                 const std::string& title, const std::string& iconUrl,
                                 const std::map<std::string, std::string>& extra) {
    MutexLock lock(mutex_);
    for (auto& group : groups_) {
        if (group.groupId != groupId) continue;
        if (group.owner != uid)
            return ChatdOutcome::Fail(ChatdCodes::kPermissionDenied,
                                      "only the owner may change it");
        // An empty string means no change, so these fields cannot be cleared here. Extra keys are
        // added or overwritten, and keys not named stay.
        if (!title.empty()) group.title = title;
        if (!iconUrl.empty()) group.iconUrl = iconUrl;
        for (const auto& [key, value] : extra) group.extra[key] = value;
        return ChatdOutcome::Ok();
    }
    return ChatdOutcome::Fail(ChatdCodes::kNotFound, "group not found");
}

ChatdOutcome ChatdGroups::Dismiss(const std::string& uid, const std::string& groupId) {
    MutexLock lock(mutex_);
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (it->groupId != groupId) continue;
        if (it->owner != uid)
            return ChatdOutcome::Fail(ChatdCodes::kPermissionDenied,
                                      "only the owner may dismiss it");
        groups_.erase(it);
        return ChatdOutcome::Ok();
    }
    return ChatdOutcome::Fail(ChatdCodes::kNotFound, "group not found");
}

std::optional<ChatdGroup> ChatdGroups::Find(std::string_view groupId) const {
    MutexLock lock(mutex_);
    for (const auto& group : groups_)
        if (group.groupId == groupId) return group;
    return std::nullopt;
}

std::optional<ChatdGroup> ChatdGroups::FindByCustomId(std::string_view customId,
                                                      std::string_view uid) const {
    MutexLock lock(mutex_);
    // Groups of different types can share a custom id, so the first match is only kept as a
    // fallback while the scan looks for one the user belongs to.
    const ChatdGroup* any = nullptr;
    for (const auto& group : groups_) {
        if (group.customId != customId) continue;
        if (group.HasMember(uid)) return group;
        if (!any) any = &group;
    }
    if (any) return *any;
    return std::nullopt;
}

std::vector<ChatdGroup> ChatdGroups::GroupsOf(std::string_view uid) const {
    MutexLock lock(mutex_);
    std::vector<ChatdGroup> list;
    for (const auto& group : groups_)
        if (group.HasMember(uid)) list.push_back(group);
    return list;
}

}  // namespace vorn::chatd
