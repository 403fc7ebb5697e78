/*
 * Passes each data-layer request on to a manager of the connection service's current set, which is
 * looked up again on every call, so a set that appears or changes is picked up by the next call.
 * An operation asks From for its manager and, when there is one, hands over the arguments and
 * leaves the reply to it. Without one, most operations with a callback answer it themselves before
 * returning, through Unavailable or a hand-written call where the signature differs. Operations
 * without a callback log, return an empty value or do nothing. The send-time operations and the id
 * fallbacks ask the service directly instead of the set.
 */
#include "chat/data/ports/CsdkDataConnectionLive.h"

#include <utility>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkChatConversationMrg.h"
#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/managers/CsdkChatUserMrg.h"
#include "chat/connection/managers/CsdkMessageMrg.h"
#include "chat/connection/managers/CsdkRelationshipMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {
namespace {

// Returns shared ownership of the set, so the set a caller has taken stays alive while it is being
// read, even if the service moves to another one meanwhile.
std::shared_ptr<const CsdkChatConnManagers> Managers() {
    return CsdkChatConnService::Instance()->Managers();
}

// The manager a member of the current set points at; null before the service is initialised.
template <class M>
std::shared_ptr<M> From(std::shared_ptr<M> CsdkChatConnManagers::*member) {
    // Null covers two cases, no set at all and a set whose member is empty, and callers treat both
    // as a missing manager. The result is a copy of the member's pointer, so the manager lives
    // through the call made on it even when the set itself is let go.
    auto managers = Managers();
    return managers ? (*managers).*member : nullptr;
}

// The name must not be null, because std::string cannot be built from a null pointer; the callers
// pass literals.
std::string Missing(const char* manager) {
    return std::string(manager) + " is not available";
}

// For operations that have no callback to carry the error. RoomInto without its manager gives
// "RoomInto: CsdkChatGroupMrg is not available". The void result lets a caller log and leave in
// one return statement.
void LogMissing(const char* manager, const char* operation) {
    LogHelper::LogError([&] { return std::string(operation) + ": " + Missing(manager); });
}

// Answers a request whose manager is missing, with the request as it would have been posted.
template <class Resp, class Req>
void Unavailable(const OnHttpObjResp<Resp, Req>& callback, const char* manager, std::any extra,
                 Req request = {}) {
    // Calling an empty std::function throws, so a request without a callback ends here with no
    // answer and no log line. Otherwise the handler runs on the calling thread before the
    // operation returns. The third argument is the response and is null, so a handler has to look
    // at the code first.
    if (callback)
        callback(CsdkChatCode::CODE_ERROR, Missing(manager), nullptr,
                 std::make_shared<Req>(std::move(request)), std::move(extra));
}
// The chat-room form, told apart by the callback's type and the two further arguments. The game's
// join and create callbacks are not called here but handed to the reply handler, which decides
// what to do with them; with an empty handler they are dropped. The request passed along is a
// default one.
template <class Resp, class Req>
void Unavailable(const OnHttpObjRespChatRoom<Resp, Req>& callback, const char* manager,
                 std::any extra, CsdkChatRoomDp::ChartRoomJoin onJoin,
                 CsdkChatRoomDp::ChartRoomCreate onCreate) {
    if (callback)
        callback(CsdkChatCode::CODE_ERROR, Missing(manager), nullptr, std::make_shared<Req>(),
                 std::move(extra), std::move(onJoin), std::move(onCreate));
}

}  // namespace

// --- users ---------------------------------------------------------------------------------

void CsdkDataConnectionLive::UserProfileQueryByRoleId(
    const CsdkChatUserProfileFetchArg& args, CsdkUserMrgDelegateProxy::UserProfileSync callback) {
    // The callback is moved only inside this branch, so it is still whole for the error answer
    // below. The return keeps the two paths apart; without it a request that had been handed over
    // would be answered a second time.
    if (auto users = From(&CsdkChatConnManagers::csdkChatUserMrg))
        return users->UserProfileQueryByRoleId(args, std::move(callback));
    // Written out because this callback has no request argument, so Unavailable does not fit. The
    // caller's Extra goes back with the error, so the caller can still tell which request failed.
    if (callback)
        callback(CsdkChatCode::CODE_ERROR, Missing("CsdkChatUserMrg"), nullptr, args.Extra);
}

void CsdkDataConnectionLive::UserProfileFetchByRoleIdAndServerId(
    const CsdkChatUserProfileFetchArgForCs& args,
    CsdkUserMrgDelegateProxy::UserProfileCall callback) {
    if (auto users = From(&CsdkChatConnManagers::csdkChatUserMrg))
        return users->UserProfileFetchByRoleIdAndServerId(args, std::move(callback));
    // The same answer as for the query by role id, with the text second and the null profile
    // third.
    if (callback)
        callback(CsdkChatCode::CODE_ERROR, Missing("CsdkChatUserMrg"), nullptr, args.Extra);
}

void CsdkDataConnectionLive::UserProfileByUid(const std::string& uid, OnUserProfileByUid callback,
                                              bool isUseCache) {
    if (auto users = From(&CsdkChatConnManagers::csdkChatUserMrg))
        return users->UserProfileByUid(uid, std::move(callback), isUseCache);
    // Here the profile comes second and the text last, the other way round from the two operations
    // above.
    if (callback) callback(CsdkChatCode::CODE_ERROR, nullptr, Missing("CsdkChatUserMrg"));
}

void CsdkDataConnectionLive::SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                                                  const Profile& profile) {
    auto mapping = From(&CsdkChatConnManagers::csdkUserMappingMrg);
    // A mapping that arrives while there is no manager is not kept for later; the log line is its
    // only trace.
    if (!mapping) return LogMissing("CsdkUserMappingMrg", "SaveRoleMappingByUid");
    mapping->SaveRoleMappingByUid(roleId, uid, profile);
}

CsdkDataConnectionLive::Profile CsdkDataConnectionLive::RoleMappingUserProfile(
    const std::string& roleId) {
    // A null result can mean either that the manager is missing or that the manager returned null;
    // the caller cannot tell which.
    auto mapping = From(&CsdkChatConnManagers::csdkUserMappingMrg);
    return mapping ? mapping->RoleMappingUserProfile(roleId) : nullptr;
}

// Without the mapping manager the profile is dropped with no log line, unlike in
// SaveRoleMappingByUid.
void CsdkDataConnectionLive::SaveProfileByRoleID(const Profile& profile) {
    if (auto mapping = From(&CsdkChatConnManagers::csdkUserMappingMrg))
        mapping->SaveProfileByRoleID(profile);
}

// --- messages and conversations ------------------------------------------------------------

void CsdkDataConnectionLive::History(
    CsdkMsgHistoryDp::MsgHistoryPullCall call,
    zezedu::client::v2::dto::message::MessageHistoryRequest request, std::string mark,
    HistoryCall callback, std::any extra) {
    if (auto messages = From(&CsdkChatConnManagers::csdkMessageMrg))
        return messages->History(std::move(call), std::move(request), std::move(mark),
                                 std::move(callback), std::move(extra));
    // The history handler takes the pull callback as an extra last argument, so the error answer
    // is built by hand. The pull callback is only passed along, never called here, and with an
    // empty handler it is dropped too.
    if (!callback) return;
    callback(CsdkChatCode::CODE_ERROR, Missing("CsdkMessageMrg"), nullptr,
             std::make_shared<zezedu::client::v2::dto::message::MessageHistoryRequest>(
                 std::move(request)),
             std::move(extra), std::move(call));
}

void CsdkDataConnectionLive::MessageSend(SendRequest request, std::string mark, SendCall callback,
                                         std::any extra) {
    if (auto messages = From(&CsdkChatConnManagers::csdkMessageMrg))
        return messages->Send(std::move(request), std::move(mark), std::move(callback),
                              std::move(extra));
    // The real request goes back with the error, so the handler can see which message was not
    // sent. The mark has no place in the answer and is lost on this path.
    Unavailable(callback, "CsdkMessageMrg", std::move(extra), std::move(request));
}

void CsdkDataConnectionLive::MessageNew(NewRequest request, std::string mark, NewCall callback,
                                        std::any extra) {
    if (auto messages = From(&CsdkChatConnManagers::csdkMessageMrg))
        return messages->New(std::move(request), std::move(mark), std::move(callback),
                             std::move(extra));
    // As in MessageSend, the handler gets back the request it was called with and not an empty
    // one.
    Unavailable(callback, "CsdkMessageMrg", std::move(extra), std::move(request));
}

void CsdkDataConnectionLive::DeleteConversationSync(const std::string& sessionId) {
    auto conversations = From(&CsdkChatConnManagers::csdkChatConversationMrg);
    if (!conversations) return LogMissing("CsdkChatConversationMrg", "DeleteConversationSync");
    conversations->DeleteConversationSync(sessionId);
}

void CsdkDataConnectionLive::GroupListRemoteCall(GroupListCall callback, std::any extra) {
    if (auto conversations = From(&CsdkChatConnManagers::csdkChatConversationMrg))
        return conversations->GroupListRemoteCall(std::move(callback), std::move(extra));
    // No request is given, so the handler sees a default UserGroupListRequest; only the extra ties
    // the error to the call.
    Unavailable(callback, "CsdkChatConversationMrg", std::move(extra));
}

void CsdkDataConnectionLive::SessionMarkSendTimeClean(const std::string& sessionMark) {
    // The settings manager comes straight from the service and not from the manager set, so this
    // can work while the set is missing. When it is null the call does nothing.
    if (auto settings = CsdkChatConnService::Instance()->SettingConnMrg())
        settings->SessionMarkSendTimeClean(sessionMark);
}

void CsdkDataConnectionLive::SessionMarkSendTimeStamp(const std::string& sessionMark,
                                                      int64_t seconds) {
    if (auto settings = CsdkChatConnService::Instance()->SettingConnMrg())
        settings->SessionMarkSendTimeStamp(sessionMark, seconds);
}

// --- groups and rooms ----------------------------------------------------------------------

void CsdkDataConnectionLive::GroupFind(const CsdkChatGroupFindReq& request, std::string mark,
                                       GroupFindCall callback, std::any extra) {
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg)) {
        // Find gets a local copy, so nothing it does to its argument can reach the caller's const
        // request. The copy ends with this call.
        CsdkChatGroupFindReq args = request;
        return groups->Find(args, std::move(mark), std::move(callback), std::move(extra));
    }
    // Only the group id is carried over into the handed-back request, which is enough for the
    // handler to know which group was asked for.
    zezedu::client::v2::dto::group::GroupFindRequest req;
    req.set_groupid(request.groupId);
    Unavailable(callback, "CsdkChatGroupMrg", std::move(extra), std::move(req));
}

void CsdkDataConnectionLive::GroupCreate(const CsdkChatGroupCreateReq& request, std::string mark,
                                         GroupCreateCall callback,
                                         CsdkChatRoomDp::ChartRoomJoin onJoin,
                                         CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) {
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg)) {
        // The create carries only its create callback; the join callback travels in the reply
        // handler's own capture.
        auto reply = [callback, onJoin](
                         CsdkChatCode code, std::string text,
                         std::shared_ptr<zezedu::client::v2::dto::group::GroupCreateResponse> resp,
                         std::shared_ptr<zezedu::client::v2::dto::group::GroupCreateRequest> req,
                         std::any ex, CsdkChatRoomDp::ChartRoomJoin,
                         CsdkChatRoomDp::ChartRoomCreate create) {
            // The join callback that arrives with the reply is ignored and the captured one takes
            // its place, while the create callback is passed on as it came. The check is needed
            // inside the lambda because the wrapper itself is never empty, even when the caller
            // gave no handler.
            if (callback) callback(code, text, resp, req, ex, onJoin, create);
        };
        return groups->Create(request, std::move(mark), std::move(reply), std::move(onCreate),
                              std::move(extra));
    }
    // No wrapper is needed here, since Unavailable takes both game callbacks. The lambda above
    // captured copies, and the moves are in the other branch, so the originals are still whole.
    Unavailable(callback, "CsdkChatGroupMrg", std::move(extra), std::move(onJoin),
                std::move(onCreate));
}

void CsdkDataConnectionLive::GroupJoin(const CsdkChatGroupJoinReq& request, std::string mark,
                                       GroupJoinCall callback, CsdkChatRoomDp::ChartRoomJoin onJoin,
                                       CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) {
    // Join accepts both game callbacks itself, so unlike in GroupCreate the handler goes through
    // unwrapped.
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg))
        return groups->Join(request, std::move(mark), std::move(callback), std::move(onJoin),
                            std::move(onCreate), std::move(extra));
    Unavailable(callback, "CsdkChatGroupMrg", std::move(extra), std::move(onJoin),
                std::move(onCreate));
}

void CsdkDataConnectionLive::GroupQuit(const CsdkChatGroupQuitReq& request, std::string mark,
                                       GroupQuitCall callback, std::any extra) {
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg))
        return groups->Quit(request, std::move(mark), std::move(callback), std::move(extra));
    Unavailable(callback, "CsdkChatGroupMrg", std::move(extra));
}

void CsdkDataConnectionLive::ChatRoomMembers(const CsdkChatRoomMemberReq& request,
                                             GroupMembersCall callback, std::any extra) {
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg)) {
        // A copy for the same reason as in GroupFind: the caller's request stays as it was.
        CsdkChatRoomMemberReq req = request;
        return groups->ChatRoomMembers(req, std::move(callback), std::move(extra));
    }
    Unavailable(callback, "CsdkChatGroupMrg", std::move(extra));
}

void CsdkDataConnectionLive::GroupUpdateData(const CsdkChatGroupDataReq& request,
                                             GroupDataCall callback, std::any extra) {
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg))
        return groups->GroupUpdateData(request, std::move(callback), std::move(extra));
    // The request handed back is empty and does not hold the data that was to be updated.
    Unavailable(callback, "CsdkChatGroupMrg", std::move(extra));
}

void CsdkDataConnectionLive::GroupDismiss(const CsdkChatRoomDismissArg& request,
                                          GroupDismissCall callback) {
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg))
        return groups->GroupDismiss(request, std::move(callback));
    // This operation has no extra, so the handler gets an empty std::any; a cast of it to a value
    // type would throw.
    Unavailable(callback, "CsdkChatGroupMrg", {});
}

void CsdkDataConnectionLive::SetConvatsationTop(const CsdkChatConversation& conversation,
                                                int32_t status, SessionSortCall callback) {
    // Pinning goes through the group manager although it concerns a conversation, so it depends on
    // that manager and not on csdkChatConversationMrg.
    if (auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg))
        return groups->SetConvatsationTop(conversation, status, std::move(callback));
    Unavailable(callback, "CsdkChatGroupMrg", {});
}

void CsdkDataConnectionLive::RoomInto(const std::string& groupId) {
    auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg);
    // The entry is not remembered for a later attempt here; the caller learns nothing beyond the
    // log.
    if (!groups) return LogMissing("CsdkChatGroupMrg", "RoomInto");
    groups->RoomInto(groupId);
}

void CsdkDataConnectionLive::RoomQuit(const std::string& groupId) {
    auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg);
    if (!groups) return LogMissing("CsdkChatGroupMrg", "RoomQuit");
    groups->RoomQuit(groupId);
}

void CsdkDataConnectionLive::OnRoomIntoBack(CsdkChatCode code, const std::string& roomId,
                                            const std::string& text) {
    auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg);
    // A reply that finds no group manager is logged without its code, room id or text.
    if (!groups) return LogMissing("CsdkChatGroupMrg", "OnRoomIntoBack");
    groups->OnRoomIntoBack(code, roomId, text);
}

void CsdkDataConnectionLive::OnRetryRoomInto() {
    auto groups = From(&CsdkChatConnManagers::csdkChatGroupMrg);
    if (!groups) return LogMissing("CsdkChatGroupMrg", "OnRetryRoomInto");
    groups->OnRetryRoomInto();
}

// --- relationships -------------------------------------------------------------------------

void CsdkDataConnectionLive::LoadBlockFriendsByCall(const CsdkChatFriendArgs& args,
                                                    BlockedListCall callback, std::any extra) {
    if (auto relations = From(&CsdkChatConnManagers::csdkRelationshipMrg)) {
        // The manager works on a copy, so the caller's arguments cannot change.
        CsdkChatFriendArgs copy = args;
        return relations->LoadBlockFriendsByCall(copy, std::move(callback), std::move(extra));
    }
    Unavailable(callback, "CsdkRelationshipMrg", std::move(extra));
}

void CsdkDataConnectionLive::FriendSelfApplyList(ApplyListCall callback) {
    if (auto relations = From(&CsdkChatConnManagers::csdkRelationshipMrg))
        return relations->FriendSelfApplyList(std::move(callback));
    Unavailable(callback, "CsdkRelationshipMrg", {});
}

void CsdkDataConnectionLive::OnAcceptAllFriendApply(const std::vector<std::string>& actTokens,
                                                    AgreeAllCall callback) {
    if (auto relations = From(&CsdkChatConnManagers::csdkRelationshipMrg))
        return relations->OnAcceptAllFriendApply(actTokens, std::move(callback));
    // The tokens are not put into the handed-back request, so a caller that needs them after a
    // failure must keep its own list.
    Unavailable(callback, "CsdkRelationshipMrg", {});
}

void CsdkDataConnectionLive::OnRefusedAllFriendApply(const std::vector<std::string>& actTokens,
                                                     RefuseAllCall callback) {
    if (auto relations = From(&CsdkChatConnManagers::csdkRelationshipMrg))
        return relations->OnRefusedAllFriendApply(actTokens, std::move(callback));
    // As with the accept, the error answer carries neither the tokens nor an extra.
    Unavailable(callback, "CsdkRelationshipMrg", {});
}

// --- authentication ------------------------------------------------------------------------

std::string CsdkDataConnectionLive::AuthProductId() const {
    // The manager's answer is returned even when it is empty; the service's Api is asked only when
    // there is no manager. With neither, the result is an empty string.
    if (auto auth = From(&CsdkChatConnManagers::csdkChatConnAuthMrg)) return auth->ProductId();
    auto api = CsdkChatConnService::Instance()->Api();
    return api ? api->ProductId() : std::string();
}

std::string CsdkDataConnectionLive::AuthServerId() const {
    if (auto auth = From(&CsdkChatConnManagers::csdkChatConnAuthMrg)) {
        auto serverId = auth->ServerId();
        // An empty id counts as no answer here, so the Api's current server id is used instead. If
        // the manager gives "7", the result is "7"; if it gives "" and the Api has "12", the
        // result is "12".
        if (!serverId.empty()) return serverId;
    }
    auto api = CsdkChatConnService::Instance()->Api();
    return api ? api->CurrentServerId() : std::string();
}

}  // namespace vorn::chat
