/*
 * Holds the set of blocked users as an immutable snapshot and answers whether a sender is in it.
 * Single adds and removes, made directly or through the block event, copy the current set, change
 * the copy and publish it under m_mutex; a server load replaces the whole set. Checks take the
 * current pointer and search without the lock. Entries are stored as MarkOf gives them, so lookups
 * must use the same form.
 */
#include "chat/data/antispam/CsdkAntispamDataService.h"

#include <utility>

#include "chat/data/events/CsdkWeakHandler.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {
namespace {

// Subscribing and unsubscribing both build their handler here, so the two carry the same object,
// name and method.
Delegate<CsdkChatCode, std::string, std::string, std::string> BlockHandler(
    CsdkAntispamDataService* self) {
    return WeakHandler<CsdkChatCode, std::string, std::string, std::string>(
        self, "OnBlockFriendCall", &CsdkAntispamDataService::OnBlockFriendCall);
}

}  // namespace

void CsdkAntispamDataService::OnSingletonInit() {
    VCEventCenter::Instance()->AddHandle(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE,
                                         BlockHandler(this));
}

void CsdkAntispamDataService::OnSingletonDestroy() {
    if (auto bus = VCEventCenter::Instance())
        bus->RemoveHandle(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, BlockHandler(this));
}

// The returned pointer keeps its set alive after the lock is released, even if a newer set is
// published meanwhile.
std::shared_ptr<const CsdkAntispamDataService::Set> CsdkAntispamDataService::Current() const {
    vorn::MutexLock lock(m_mutex);
    return _csdkMsgShieldCache;
}

template <class F>
void CsdkAntispamDataService::Change(F&& change) {
    // The lock spans copy, change and publish; with a shorter hold, two edits at once could start
    // from the same set and one would be lost.
    vorn::MutexLock lock(m_mutex);
    auto next = std::make_shared<Set>(*_csdkMsgShieldCache);
    change(*next);
    _csdkMsgShieldCache = std::move(next);
}

bool CsdkAntispamDataService::ShieldCheckByUid(const std::string& uid) const {
    return Current()->count(MarkOf(uid)) != 0;
}

bool CsdkAntispamDataService::ShieldCheckByUidIsNotEmpty() const {
    return !Current()->empty();
}

int32_t CsdkAntispamDataService::Count() const {
    return static_cast<int32_t>(Current()->size());
}

void CsdkAntispamDataService::ShieldMsgAddByUid(const std::string& uid) {
    Change([&](Set& set) { set.insert(MarkOf(uid)); });
}

void CsdkAntispamDataService::ShieldMsgRemoveByUid(const std::string& uid) {
    Change([&](Set& set) { set.erase(MarkOf(uid)); });
}

void CsdkAntispamDataService::AsyncMsgShieldFromRemote() {
    auto connection = ICsdkDataContext::Current()->Connection();
    if (!connection) return;
    CsdkChatFriendArgs args(1);
    if (args.productId.empty()) args.productId = connection->AuthProductId();
    if (args.serverId.empty()) args.serverId = connection->AuthServerId();
    // A weak pointer lets the service go away while the load is pending; the reply is then
    // dropped.
    std::weak_ptr<CsdkAntispamDataService> weak = weak_from_this();
    connection->LoadBlockFriendsByCall(
        args,
        [weak](CsdkChatCode code, std::string text, std::shared_ptr<BlockedListResponse> reply,
               std::shared_ptr<BlockedListRequest>, std::any) {
            if (auto self = weak.lock()) self->OnChatBlockFriendCall(code, text, reply);
        },
        {});
}

void CsdkAntispamDataService::OnChatBlockFriendCall(
    CsdkChatCode code, const std::string& /*text*/,
    const std::shared_ptr<BlockedListResponse>& reply) {
    if (code != CsdkChatCode::CODE_SUCCEED || !reply) return;
    // Built from scratch, not merged: a successful reply with an empty list leaves nobody blocked.
    auto next = std::make_shared<Set>();
    for (const auto& user : reply->list()) {
        if (!user.has_base() || user.base().uid().empty()) {
            LogHelper::LogWarning(
                [] { return "[CsdkAntispamDataService] a blocked user without uid is skipped"; });
            continue;
        }
        next->insert(MarkOf(user.base().uid()));
    }
    vorn::MutexLock lock(m_mutex);
    _csdkMsgShieldCache = std::move(next);
}

void CsdkAntispamDataService::OnBlockFriendCall(CsdkChatCode code, const std::string& /*text*/,
                                                const std::string& blockedUid,
                                                const std::string& unblockedUid) {
    if (code != CsdkChatCode::CODE_SUCCEED) return;
    // If both uids name the same user, the add runs first and the remove wins.
    if (!blockedUid.empty()) ShieldMsgAddByUid(blockedUid);
    if (!unblockedUid.empty()) ShieldMsgRemoveByUid(unblockedUid);
    auto hub = ICsdkDataContext::Current();
    if (auto topic = hub->IsStarted() ? hub->Topic() : nullptr) topic->UpdateChatRoomSnapShoot();
}

}  // namespace vorn::chat
