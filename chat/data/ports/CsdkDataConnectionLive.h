/*
 * Declares the implementation that connects the data layer to the running connection service. It
 * adds no fields, so an object of it can be made before the service is ready and kept across
 * changes of the manager set, and separate objects behave alike. Calls need no particular order
 * among themselves; what an operation can do depends only on what the service offers at that
 * moment.
 */
#pragma once

#include "chat/data/ports/ICsdkDataConnection.h"

namespace vorn::chat {

// The data layer's connection over the connection service's current manager set
// (CsdkChatConnService::Instance()->Managers()). Before the service's first initialisation
// there is no set: an operation then answers CODE_ERROR with "<manager> is not available"
// (or only logs when it has no callback). Any thread.
class CsdkDataConnectionLive : public ICsdkDataConnection {
public:
    // On the error path the callback gets the Extra of the arguments back, and an empty callback
    // is skipped.
    void UserProfileQueryByRoleId(const CsdkChatUserProfileFetchArg& args,
                                  CsdkUserMrgDelegateProxy::UserProfileSync callback) override;
    void UserProfileFetchByRoleIdAndServerId(
        const CsdkChatUserProfileFetchArgForCs& args,
        CsdkUserMrgDelegateProxy::UserProfileCall callback) override;
    void UserProfileByUid(const std::string& uid, OnUserProfileByUid callback,
                          bool isUseCache) override;
    // Returns nothing, so a caller cannot tell a stored mapping from one that was dropped.
    void SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                              const Profile& profile) override;
    void History(CsdkMsgHistoryDp::MsgHistoryPullCall call,
                 zezedu::client::v2::dto::message::MessageHistoryRequest request, std::string mark,
                 HistoryCall callback, std::any extra) override;
    void DeleteConversationSync(const std::string& sessionId) override;
    void SessionMarkSendTimeClean(const std::string& sessionMark) override;
    // Answers directly and not through a callback, so the result must be checked for null before
    // use.
    Profile RoleMappingUserProfile(const std::string& roleId) override;
    void SaveProfileByRoleID(const Profile& profile) override;
    void SessionMarkSendTimeStamp(const std::string& sessionMark, int64_t seconds) override;
    void MessageSend(SendRequest request, std::string mark, SendCall callback,
                     std::any extra) override;
    void MessageNew(NewRequest request, std::string mark, NewCall callback,
                    std::any extra) override;
    void GroupListRemoteCall(GroupListCall callback, std::any extra) override;
    // The join callback reaches the handler even though the create request itself does not carry
    // it.
    void GroupCreate(const CsdkChatGroupCreateReq& request, std::string mark,
                     GroupCreateCall callback, CsdkChatRoomDp::ChartRoomJoin onJoin,
                     CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) override;
    void GroupJoin(const CsdkChatGroupJoinReq& request, std::string mark, GroupJoinCall callback,
                   CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate,
                   std::any extra) override;
    void GroupQuit(const CsdkChatGroupQuitReq& request, std::string mark, GroupQuitCall callback,
                   std::any extra) override;
    void ChatRoomMembers(const CsdkChatRoomMemberReq& request, GroupMembersCall callback,
                         std::any extra) override;
    void GroupUpdateData(const CsdkChatGroupDataReq& request, GroupDataCall callback,
                         std::any extra) override;
    // Takes no extra, so anything the handler needs for matching the reply has to be in its own
    // capture.
    void GroupDismiss(const CsdkChatRoomDismissArg& request, GroupDismissCall callback) override;
    void SetConvatsationTop(const CsdkChatConversation& conversation, int32_t status,
                            SessionSortCall callback) override;
    void LoadBlockFriendsByCall(const CsdkChatFriendArgs& args, BlockedListCall callback,
                                std::any extra) override;
    void FriendSelfApplyList(ApplyListCall callback) override;
    void OnAcceptAllFriendApply(const std::vector<std::string>& actTokens,
                                AgreeAllCall callback) override;
    void OnRefusedAllFriendApply(const std::vector<std::string>& actTokens,
                                 RefuseAllCall callback) override;
    // On an error the handler still gets a request holding the group id.
    void GroupFind(const CsdkChatGroupFindReq& request, std::string mark, GroupFindCall callback,
                   std::any extra) override;
    void RoomInto(const std::string& groupId) override;
    void RoomQuit(const std::string& groupId) override;
    void OnRoomIntoBack(CsdkChatCode code, const std::string& roomId,
                        const std::string& text) override;
    void OnRetryRoomInto() override;
    // Looked up at each call, so the answer can change between two calls and should not be taken
    // as fixed.
    std::string AuthProductId() const override;
    // Falls back to the service's Api when the authentication manager is missing or has an empty
    // id.
    std::string AuthServerId() const override;
};

}  // namespace vorn::chat
