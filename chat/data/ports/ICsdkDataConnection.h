#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatFriendArgs.h"
#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"

namespace vorn::chat {

// What the data layer uses of the connection service's managers (users, messages,
// conversations, groups, settings, authentication): the live form reaches the managers of the
// service's current set, unit tests hand in fakes. Each operation answers the way its manager
// does (replies on the main thread, argument errors at once). Any thread.
class ICsdkDataConnection {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    // code, profile, msg
    using OnUserProfileByUid = std::function<void(CsdkChatCode, Profile, std::string)>;
    using HistoryCall =
        OnHttpObjRespHistory<zezedu::client::v2::dto::message::MessageHistoryResponse,
                             zezedu::client::v2::dto::message::MessageHistoryRequest>;
    using GroupFindCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupFindResponse,
                                        zezedu::client::v2::dto::group::GroupFindRequest>;
    using SendRequest = zezedu::client::v2::dto::message::MessageSendRequest;
    using SendCall =
        OnHttpObjResp<zezedu::client::v2::dto::message::MessageSendResponse, SendRequest>;
    using NewRequest = zezedu::client::v2::dto::message::MessageNewRequest;
    using NewCall = OnHttpObjResp<zezedu::client::v2::dto::message::MessageNewResponse, NewRequest>;
    using GroupListCall = OnHttpObjResp<zezedu::client::v2::dto::user::UserGroupListResponse,
                                        zezedu::client::v2::dto::user::UserGroupListRequest>;
    using GroupCreateCall =
        OnHttpObjRespChatRoom<zezedu::client::v2::dto::group::GroupCreateResponse,
                              zezedu::client::v2::dto::group::GroupCreateRequest>;
    using GroupJoinCall = OnHttpObjRespChatRoom<zezedu::client::v2::dto::group::GroupJoinResponse,
                                                zezedu::client::v2::dto::group::GroupJoinRequest>;
    using GroupQuitCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupQuitResponse,
                                        zezedu::client::v2::dto::group::GroupQuitRequest>;
    using GroupMembersCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupUserListResponse,
                                           zezedu::client::v2::dto::group::GroupUserListRequest>;
    using GroupDataCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupDataResponse,
                                        zezedu::client::v2::dto::group::GroupDataRequest>;
    using GroupDismissCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupDismissResponse,
                                           zezedu::client::v2::dto::group::GroupDismissRequest>;
    using SessionSortCall = OnHttpObjResp<zezedu::client::v3beta::dto::message::SessionSortResponse,
                                          zezedu::client::v3beta::dto::message::SessionSortRequest>;
    using BlockedListCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSBlockedListResponse,
                      zezedu::client::v2::dto::relationship::RSBlockedListRequest>;
    using ApplyListCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSFriendApplyListResponse,
                      zezedu::client::v2::dto::relationship::RSFriendApplyListRequest>;
    using AgreeAllCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSFriendApplyAgreeResponse,
                      zezedu::client::v2::dto::relationship::RSFriendApplyAgreeRequest>;
    using RefuseAllCall =
        OnHttpObjResp<zezedu::client::v2::dto::relationship::RSFriendApplyDisagreeResponse,
                      zezedu::client::v2::dto::relationship::RSFriendApplyDisagreeRequest>;

    virtual ~ICsdkDataConnection() = default;

    // --- users --------------------------------------------------------------------------
    // "/user/uid" then "/user/find": (code, msg, profile, extra).
    virtual void UserProfileQueryByRoleId(const CsdkChatUserProfileFetchArg& args,
                                          CsdkUserMrgDelegateProxy::UserProfileSync callback) = 0;
    // "/user/role" by role and server id.
    virtual void UserProfileFetchByRoleIdAndServerId(
        const CsdkChatUserProfileFetchArgForCs& args,
        CsdkUserMrgDelegateProxy::UserProfileCall callback) = 0;
    // From the user caches when allowed, else "/user/find".
    virtual void UserProfileByUid(const std::string& uid, OnUserProfileByUid callback,
                                  bool isUseCache) = 0;
    // The own role into the user mapping cache.
    virtual void SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                                      const Profile& profile) = 0;
    // The role cache of the user caches (a role's profile, or null; a profile by its role id).
    virtual Profile RoleMappingUserProfile(const std::string& roleId) = 0;
    virtual void SaveProfileByRoleID(const Profile& profile) = 0;

    // --- messages and conversations -----------------------------------------------------
    // "/message/history"; the pull callback travels along to the handler.
    virtual void History(CsdkMsgHistoryDp::MsgHistoryPullCall call,
                         zezedu::client::v2::dto::message::MessageHistoryRequest request,
                         std::string mark, HistoryCall callback, std::any extra) = 0;
    // The server-side delete of a session; the outcome is only logged.
    virtual void DeleteConversationSync(const std::string& sessionId) = 0;
    // Forgets the session's last send time.
    virtual void SessionMarkSendTimeClean(const std::string& sessionMark) = 0;
    // Records the session's last send time (Unix seconds).
    virtual void SessionMarkSendTimeStamp(const std::string& sessionMark, int64_t seconds) = 0;
    // "/message/send" and "/message/new".
    virtual void MessageSend(SendRequest request, std::string mark, SendCall callback,
                             std::any extra) = 0;
    virtual void MessageNew(NewRequest request, std::string mark, NewCall callback,
                            std::any extra) = 0;
    // "/user/group/list": the user's groups.
    virtual void GroupListRemoteCall(GroupListCall callback, std::any extra) = 0;

    // --- groups and rooms ---------------------------------------------------------------
    // "/group/find".
    virtual void GroupFind(const CsdkChatGroupFindReq& request, std::string mark,
                           GroupFindCall callback, std::any extra) = 0;
    // "/group/create", "/group/join", "/group/quit"; the game's callbacks travel along.
    virtual void GroupCreate(const CsdkChatGroupCreateReq& request, std::string mark,
                             GroupCreateCall callback, CsdkChatRoomDp::ChartRoomJoin onJoin,
                             CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) = 0;
    virtual void GroupJoin(const CsdkChatGroupJoinReq& request, std::string mark,
                           GroupJoinCall callback, CsdkChatRoomDp::ChartRoomJoin onJoin,
                           CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) = 0;
    virtual void GroupQuit(const CsdkChatGroupQuitReq& request, std::string mark,
                           GroupQuitCall callback, std::any extra) = 0;
    // "/group/user/paging", "/group/data", "/group/dismiss".
    virtual void ChatRoomMembers(const CsdkChatRoomMemberReq& request, GroupMembersCall callback,
                                 std::any extra) = 0;
    virtual void GroupUpdateData(const CsdkChatGroupDataReq& request, GroupDataCall callback,
                                 std::any extra) = 0;
    virtual void GroupDismiss(const CsdkChatRoomDismissArg& request, GroupDismissCall callback) = 0;
    // The session-sort request: pins (1) or unpins (0) a conversation.
    virtual void SetConvatsationTop(const CsdkChatConversation& conversation, int32_t status,
                                    SessionSortCall callback) = 0;
    // Enters or leaves a room over the realtime connection.
    virtual void RoomInto(const std::string& groupId) = 0;
    virtual void RoomQuit(const std::string& groupId) = 0;
    // The room-join reply; a success takes one waiting room out of the retry set.
    virtual void OnRoomIntoBack(CsdkChatCode code, const std::string& roomId,
                                const std::string& text) = 0;
    // Sends the room join again for every waiting room.
    virtual void OnRetryRoomInto() = 0;

    // --- relationships ------------------------------------------------------------------
    // "/rs/blocked/list" to the caller's own callback.
    virtual void LoadBlockFriendsByCall(const CsdkChatFriendArgs& args, BlockedListCall callback,
                                        std::any extra) = 0;
    // "/rs/friend/apply/list", and the agree and refuse of many applications at once.
    virtual void FriendSelfApplyList(ApplyListCall callback) = 0;
    virtual void OnAcceptAllFriendApply(const std::vector<std::string>& actTokens,
                                        AgreeAllCall callback) = 0;
    virtual void OnRefusedAllFriendApply(const std::vector<std::string>& actTokens,
                                         RefuseAllCall callback) = 0;

    // --- authentication -----------------------------------------------------------------
    // The signed-in user's product and server ids; empty before a login.
    virtual std::string AuthProductId() const = 0;
    virtual std::string AuthServerId() const = 0;
};

}  // namespace vorn::chat
