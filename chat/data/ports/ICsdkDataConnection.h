#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v2/dto/message/message_dto.pb.h"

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

    // --- messages and conversations -----------------------------------------------------
    // "/message/history"; the pull callback travels along to the handler.
    virtual void History(CsdkMsgHistoryDp::MsgHistoryPullCall call,
                         zezedu::client::v2::dto::message::MessageHistoryRequest request,
                         std::string mark, HistoryCall callback, std::any extra) = 0;
    // The server-side delete of a session; the outcome is only logged.
    virtual void DeleteConversationSync(const std::string& sessionId) = 0;
    // Forgets the session's last send time.
    virtual void SessionMarkSendTimeClean(const std::string& sessionMark) = 0;

    // --- groups and rooms ---------------------------------------------------------------
    // "/group/find".
    virtual void GroupFind(const CsdkChatGroupFindReq& request, std::string mark,
                           GroupFindCall callback, std::any extra) = 0;
    // Enters or leaves a room over the realtime connection.
    virtual void RoomInto(const std::string& groupId) = 0;
    virtual void RoomQuit(const std::string& groupId) = 0;
    // The room-join reply; a success takes one waiting room out of the retry set.
    virtual void OnRoomIntoBack(CsdkChatCode code, const std::string& roomId,
                                const std::string& text) = 0;
    // Sends the room join again for every waiting room.
    virtual void OnRetryRoomInto() = 0;

    // --- authentication -----------------------------------------------------------------
    // The signed-in user's product and server ids; empty before a login.
    virtual std::string AuthProductId() const = 0;
    virtual std::string AuthServerId() const = 0;
};

}  // namespace vorn::chat
