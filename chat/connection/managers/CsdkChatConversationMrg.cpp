/*
 * Each call builds a protobuf request, takes its URL from the configuration and hands both to the
 * API layer, which runs the reply callback later. The session list ends in an event on the event
 * centre, the deletion ends in the log, and the group list goes straight to the caller's callback.
 * The reply lambdas here capture nothing, so handling a reply does not depend on this object still
 * existing.
 */
#include "chat/connection/managers/CsdkChatConversationMrg.h"

#include <vector>

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "client/v2/dto/message/message_dto.pb.h"

namespace vorn::chat {
namespace {

namespace message = zezedu::client::v2::dto::message;
using UserSession = message::model::UserSession;

}  // namespace

CsdkChatConversationMrg::CsdkChatConversationMrg(std::shared_ptr<CsdkChatConnInitConfig> config,
                                                 std::shared_ptr<CsdkChatConnApiUtil> api)
    : m_config(std::move(config)), m_api(std::move(api)) {}

void CsdkChatConversationMrg::ConversationSync() {
    message::UserSessionListRequest request;
    request.set_sessiontype(-1);  // every kind
    const std::string& url = m_config->httpPbApi().MessageSessionList();
    // Logged before the call because the request is moved into it; afterwards its content can no
    // longer be relied on.
    CsdkManagerLog::Request(8, "CsdkChatConversationMrg.ConversationSync", request, url);
    m_api->ApiMessageCallAsync<message::UserSessionListResponse, message::UserSessionListRequest>(
        url, std::move(request), {}, "CsdkChatConversationMrg.ConversationSync",
        [](CsdkChatCode code, std::string msg,
           std::shared_ptr<message::UserSessionListResponse> resp,
           std::shared_ptr<message::UserSessionListRequest>, std::any extra) {
            CsdkManagerLog::Reply(8, "CsdkChatConversationMrg.OnSessionList", code, msg, resp.get(),
                                  extra);
            // A success code without a body stops here as well, so the event is raised only from a
            // reply that was really parsed.
            if (code != CsdkChatCode::CODE_SUCCEED || !resp) return;
            // The remaining sessions are copied out of the shared reply into a vector of their
            // own, which can then be moved into the event. Five sessions with two deleted give a
            // vector of three.
            std::vector<UserSession> sessions;
            for (const auto& session : resp->list())
                if (session.status() != UserSession::Deleted) sessions.push_back(session);
            VCEventCenter::Instance()->Send(VCEventKeys::SessionList_load_After,
                                            CsdkChatCode::CODE_SUCCEED, std::move(sessions));
        });
}

void CsdkChatConversationMrg::DeleteConversationSync(const std::string& sessionId) {
    message::UserSessionDeleteRequest request;
    request.set_sessionid(sessionId);
    const std::string& url = m_config->httpPbApi().UserConversionDelete();
    CsdkManagerLog::Request(50, "CsdkChatConversationMrg.DeleteConversationSync", request, url);
    m_api->ApiMessageCallAsync<message::UserSessionDeleteResponse,
                               message::UserSessionDeleteRequest>(
        url, std::move(request), {}, "CsdkChatConversationMrg.DeleteConversationSync",
        [](CsdkChatCode code, std::string msg,
           std::shared_ptr<message::UserSessionDeleteResponse> resp,
           std::shared_ptr<message::UserSessionDeleteRequest>, std::any extra) {
            CsdkManagerLog::Reply(50, "CsdkChatConversationMrg.OnDeleteConversation", code, msg,
                                  resp.get(), extra);
        });
}

// The callback is passed on without a wrapper, so failures reach it too, and it has to check the
// code and the response pointer itself.
void CsdkChatConversationMrg::GroupListRemoteCall(GroupListCall callback, std::any extra) {
    using zezedu::client::v2::dto::user::UserGroupListRequest;
    using zezedu::client::v2::dto::user::UserGroupListResponse;
    m_api->ApiMessageCallAsync<UserGroupListResponse, UserGroupListRequest>(
        m_config->httpPbApi().Group_GroupList(), UserGroupListRequest(), std::move(extra),
        "CsdkChatConversationMrg.GroupListRemoteCall", std::move(callback));
}

}  // namespace vorn::chat
