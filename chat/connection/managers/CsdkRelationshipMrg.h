#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/foundation/entities/CsdkChatConnInitArgs.h"
#include "chat/foundation/entities/CsdkChatFriendArgs.h"
#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkRsRelationsShipArgs.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChatConnInitConfig;
class CsdkChatConnAuthMrg;
class CsdkChatUserMrg;
class CsdkSocketOps;
class CsdkUserMappingMrg;

// Relations between roles: friends and friend applications, blocks, the friend and blocked
// lists, user searches, online status and profiles by uid. A target named by its role is
// first resolved into a uid through the user manager. Deletes and blocks are announced on the
// event bus ("VCE.REFRESH_FRIEND_NOTIFY", "VCE.NOTIFY_BLOCK_FRIEND_UID_UPDATE") for the data
// layer's router and blocked-sender filter.
//
// Every operation answers once: local argument errors at once on the caller's thread, replies
// on the main thread (some handed to the main-thread queue once more), the game's slots as
// their holders deliver. Any thread; the socket counter is atomic and the accept's done
// action sits behind the manager's lock.
class CsdkRelationshipMrg : public std::enable_shared_from_this<CsdkRelationshipMrg> {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    using DoneAction = std::function<void()>;
    using DoQueryUidByRoleIdFail = std::function<void(CsdkChatCode, std::string)>;
    using DoQueryUidByRoleIdSuccess = std::function<void(CsdkChatCode, std::string, Profile)>;

    using ApplyListCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSFriendApplyListResponse,
                      zezedu::client::v2::dto::relationship::RSFriendApplyListRequest>;
    using AgreeAllCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSFriendApplyAgreeResponse,
                      zezedu::client::v2::dto::relationship::RSFriendApplyAgreeRequest>;
    using RefuseAllCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSFriendApplyDisagreeResponse,
                      zezedu::client::v2::dto::relationship::RSFriendApplyDisagreeRequest>;
    using BlockedListCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSBlockedListResponse,
                      zezedu::client::v2::dto::relationship::RSBlockedListRequest>;

    static constexpr const char* kUnblockWarning = "解除拉黑!->刷新好友列表!";

    CsdkRelationshipMrg(std::string productId, std::shared_ptr<CsdkChatConnInitConfig> config,
                        std::shared_ptr<CsdkChatConnApiUtil> api,
                        std::shared_ptr<CsdkChatConnAuthMrg> auth,
                        std::shared_ptr<CsdkChatUserMrg> users,
                        std::shared_ptr<CsdkUserMappingMrg> cache,
                        std::shared_ptr<CsdkSocketOps> socket);

    // --- friends and applications --------------------------------------------------------
    void RsFriendApply(const CsdkBaseArgs& args, CsdkRelationshipDp::AddFriendDelegate callback);
    // The done action runs before the callback; the one stored by the latest accept is run.
    void AcceptAddFriend(const CsdkChatAcceptFriendArgs& args, DoneAction done,
                         CsdkRelationshipDp::AcceptAddFriendDelegate callback);
    void FriendRefused(const CsdkChatRefusedFriendArgs& args,
                       CsdkRelationshipDp::RefusedAddFriendDelegate callback);
    // The raw replies. Without an authentication manager they answer (-99, "not use Init
    // before ApiReq") at once and send nothing.
    void FriendSelfApplyList(ApplyListCall callback);
    void OnAcceptAllFriendApply(const std::vector<std::string>& actTokens, AgreeAllCall callback);
    void OnRefusedAllFriendApply(const std::vector<std::string>& actTokens, RefuseAllCall callback);
    // The delete's answer, then "VCE.REFRESH_FRIEND_NOTIFY" (DeleteFriend) with the former
    // friend's profile, or a record holding only its uid when that fetch fails.
    void FriendDelete(const CsdkBaseArgs& args, CsdkRelationshipDp::DeleteFriendDelegate callback);
    void FriendBatchDelete(const CsdkReRelationShipBatchDeleteArgs& args,
                           CsdkRelationshipDp::BatchDeleteFriendDelegate callback);
    void FriendInfoUpdate(const CsdkRelationShipFriendInfoUpdateArgs* args,
                          CsdkRelationshipDp::FriendInfoUpdateDelegate callback);
    // The friend list to the load-friends slot; the record's empty ids are filled first.
    void LoadMyFriends(CsdkChatFriendArgs& args);
    void OnFriendshipNotify(const CsdkChatFriendshipNotifyArgs& args);
    // Friend delete over the realtime connection; its answer is the socket model's.
    void DelFriendOp(CsdkChatFriendOpArgs& args);
    void CreateChatRoomOp(const CsdkChatRoomGroupArgs& args);
    // A role's uid on the signed-in role's server, from the cache or the service.
    void DoQueryUidByRoleId(const std::string& roleId, DoQueryUidByRoleIdFail fail,
                            DoQueryUidByRoleIdSuccess success);

    // --- blocks, searches and status -----------------------------------------------------
    void BlockFriend(const CsdkBaseArgs& args, CsdkRelationshipDp::BlockFriendDelegate callback);
    void BlockCsFriend(const CsdkRsRelationShipCorssServerArgs& args,
                       CsdkRelationshipDp::BlockFriendDelegate callback);
    void UnBlockFriend(const CsdkBaseArgs& args,
                       CsdkRelationshipDp::UnBlockFriendDelegate callback);
    void UnBlockCsFriend(const CsdkRsRelationShipCorssServerArgs& args,
                         CsdkRelationshipDp::UnBlockFriendDelegate callback);
    // The blocked list to the blocked-list slot.
    void LoadBlockFriends(CsdkChatFriendArgs& args);
    // The raw reply to the caller's own callback.
    void LoadBlockFriendsByCall(CsdkChatFriendArgs& args, BlockedListCall callback,
                                std::any extra = {});
    void FetchUser(CsdkChatFriendArgs& args, CsdkRelationshipDp::UserSearchDelegate callback);
    void SearchUserByCondition(const CsdkChatSearchUserArg& args,
                               CsdkRelationshipDp::SearchUserDelegate callback);
    void BatchGetUserStatus(const CsdkRelationShipBatchGetUserStatusArgs& args,
                            CsdkRelationshipDp::BatchGetUserStatusDelegate callback);
    void ONQueryProfileByUid(const CsdkChatQueryProArgs& args);

    int32_t Count() const { return m_count.load(); }

private:
    using Resolved = std::function<void(CsdkChatCode, std::string, Profile)>;
    // The role resolution: "/user/uid" then "/user/find" through the user manager.
    void ResolveRole(const std::string& roleId, const std::string& serverId, Resolved done);
    // The same by role and server in one request ("/user/role").
    void ResolveCrossServer(const std::string& roleId, const std::string& serverId, Resolved done);
    void Block(const std::string& distUid, const std::string& roleId,
               CsdkRelationshipDp::BlockFriendDelegate callback);
    void Unblock(const std::string& distUid, CsdkRelationshipDp::UnBlockFriendDelegate callback);
    void FillIdentity(CsdkChatBaseReq& record) const;
    void SendDelFriend(const CsdkChatFriendOpArgs& args);

    const std::string m_productId;
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;
    const std::shared_ptr<CsdkChatConnAuthMrg> m_auth;
    const std::shared_ptr<CsdkChatUserMrg> m_users;
    const std::shared_ptr<CsdkUserMappingMrg> m_cache;
    const std::shared_ptr<CsdkSocketOps> m_socket;

    // The sequence number of the next socket request; hands out and advances in one step.
    std::atomic<int32_t> m_count{0};
    mutable Mutex m_mutex;
    DoneAction m_act GUARDED_BY(m_mutex);
};

}  // namespace vorn::chat
