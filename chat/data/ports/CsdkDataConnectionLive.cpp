#include "chat/data/ports/CsdkDataConnectionLive.h"

#include <utility>

#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {
namespace {

std::shared_ptr<const CsdkChatConnManagers> Managers() {
    return CsdkChatConnService::Instance()->Managers();
}

std::string Missing(const char* manager) {
    return std::string(manager) + " is not available";
}

void LogMissing(const char* manager, const char* operation) {
    LogHelper::LogError([&] { return std::string(operation) + ": " + Missing(manager); });
}

}  // namespace

void CsdkDataConnectionLive::UserProfileQueryByRoleId(
    const CsdkChatUserProfileFetchArg& args, CsdkUserMrgDelegateProxy::UserProfileSync callback) {
    if (callback)
        callback(CsdkChatCode::CODE_ERROR, Missing("CsdkChatUserMrg"), nullptr, args.Extra);
}

void CsdkDataConnectionLive::UserProfileFetchByRoleIdAndServerId(
    const CsdkChatUserProfileFetchArgForCs& args,
    CsdkUserMrgDelegateProxy::UserProfileCall callback) {
    if (callback)
        callback(CsdkChatCode::CODE_ERROR, Missing("CsdkChatUserMrg"), nullptr, args.Extra);
}

void CsdkDataConnectionLive::UserProfileByUid(const std::string& /*uid*/,
                                              OnUserProfileByUid callback, bool /*isUseCache*/) {
    if (callback) callback(CsdkChatCode::CODE_ERROR, nullptr, Missing("CsdkChatUserMrg"));
}

void CsdkDataConnectionLive::SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                                                  const Profile& profile) {
    auto managers = Managers();
    if (!managers || !managers->csdkUserMappingMrg)
        return LogMissing("CsdkUserMappingMrg", "SaveRoleMappingByUid");
    managers->csdkUserMappingMrg->SaveRoleMappingByUid(roleId, uid, profile);
}

void CsdkDataConnectionLive::History(
    CsdkMsgHistoryDp::MsgHistoryPullCall call,
    zezedu::client::v2::dto::message::MessageHistoryRequest request, std::string /*mark*/,
    HistoryCall callback, std::any extra) {
    if (!callback) return;
    callback(CsdkChatCode::CODE_ERROR, Missing("CsdkMessageMrg"), nullptr,
             std::make_shared<zezedu::client::v2::dto::message::MessageHistoryRequest>(
                 std::move(request)),
             std::move(extra), std::move(call));
}

void CsdkDataConnectionLive::DeleteConversationSync(const std::string& /*sessionId*/) {
    LogMissing("CsdkChatConversationMrg", "DeleteConversationSync");
}

void CsdkDataConnectionLive::SessionMarkSendTimeClean(const std::string& sessionMark) {
    if (auto settings = CsdkChatConnService::Instance()->SettingConnMrg())
        settings->SessionMarkSendTimeClean(sessionMark);
}

void CsdkDataConnectionLive::GroupFind(const CsdkChatGroupFindReq& request, std::string /*mark*/,
                                       GroupFindCall callback, std::any extra) {
    if (!callback) return;
    auto req = std::make_shared<zezedu::client::v2::dto::group::GroupFindRequest>();
    req->set_groupid(request.groupId);
    callback(CsdkChatCode::CODE_ERROR, Missing("CsdkChatGroupMrg"), nullptr, std::move(req),
             std::move(extra));
}

void CsdkDataConnectionLive::RoomInto(const std::string& /*groupId*/) {
    LogMissing("CsdkChatGroupMrg", "RoomInto");
}

void CsdkDataConnectionLive::RoomQuit(const std::string& /*groupId*/) {
    LogMissing("CsdkChatGroupMrg", "RoomQuit");
}

void CsdkDataConnectionLive::OnRoomIntoBack(CsdkChatCode /*code*/, const std::string& /*roomId*/,
                                            const std::string& /*text*/) {
    LogMissing("CsdkChatGroupMrg", "OnRoomIntoBack");
}

void CsdkDataConnectionLive::OnRetryRoomInto() {
    LogMissing("CsdkChatGroupMrg", "OnRetryRoomInto");
}

std::string CsdkDataConnectionLive::AuthProductId() const {
    return CsdkChatConnApiUtil::ProductId();
}

std::string CsdkDataConnectionLive::AuthServerId() const {
    return CsdkChatConnApiUtil::CurrentServerId();
}

}  // namespace vorn::chat
