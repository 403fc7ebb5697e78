#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "chat/data/parts/ICsdkSenderFilter.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

// The users the signed-in user has blocked, so that chat-room messages from them stay hidden.
// Loaded from the server after login and kept in step with the block and unblock operations
// through "VCE.NOTIFY_BLOCK_FRIEND_UID_UPDATE". Every blocked user is kept, however many. A
// reload builds the new set aside and swaps it in whole, so no blocked sender gets through
// while it runs.
//
// Threads: checks from any thread read the current set (an immutable snapshot taken under the
// lock); loads answer where the HTTP client delivers, events on the raising thread.
class CsdkAntispamDataService final : public runtime::VLockSingleton<CsdkAntispamDataService>,
                                      public ICsdkSenderFilter,
                                      public std::enable_shared_from_this<CsdkAntispamDataService> {
public:
    using BlockedListResponse = zezedu::client::v2::dto::relationship::RSBlockedListResponse;
    using BlockedListRequest = zezedu::client::v2::dto::relationship::RSBlockedListRequest;

    bool ShieldCheckByUid(const std::string& uid) const override;
    bool ShieldCheckByUidIsNotEmpty() const override;
    void ShieldMsgAddByUid(const std::string& uid);
    void ShieldMsgRemoveByUid(const std::string& uid);
    int32_t Count() const;

    // Creating the singleton subscribes it; the login calls this right after signing in.
    void InitLoadAntispamData() {}
    // Reloads the set from the server ("/rs/blocked/list"); a failed load keeps the set.
    void AsyncMsgShieldFromRemote();

    void OnBlockFriendCall(CsdkChatCode code, const std::string& text,
                           const std::string& blockedUid, const std::string& unblockedUid);
    void OnChatBlockFriendCall(CsdkChatCode code, const std::string& text,
                               const std::shared_ptr<BlockedListResponse>& reply);

protected:
    void OnSingletonInit() override;
    void OnSingletonDestroy() override;

private:
    friend class runtime::VLockSingleton<CsdkAntispamDataService>;
    CsdkAntispamDataService() = default;

    using Set = std::unordered_set<std::string>;
    static std::string MarkOf(const std::string& uid) { return "Single:" + uid; }
    std::shared_ptr<const Set> Current() const;
    template <class F>
    void Change(F&& change);

    mutable vorn::Mutex m_mutex;
    std::shared_ptr<const Set> _csdkMsgShieldCache GUARDED_BY(m_mutex) =
        std::make_shared<const Set>();
};

}  // namespace vorn::chat
