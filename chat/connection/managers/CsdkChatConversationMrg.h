#pragma once

#include <any>
#include <memory>
#include <string>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "client/v2/dto/user/user_dto.pb.h"

namespace vorn::chat {

class CsdkChatConnInitConfig;

// The server side of the conversation list: loads it after each realtime login and raises it
// for the data layer, deletes a conversation on the server, and fetches the user's groups.
// Replies run on the main thread; the manager keeps no state. Any thread.
class CsdkChatConversationMrg : public std::enable_shared_from_this<CsdkChatConversationMrg> {
public:
    using GroupListCall = OnHttpObjResp<zezedu::client::v2::dto::user::UserGroupListResponse,
                                        zezedu::client::v2::dto::user::UserGroupListRequest>;

    explicit CsdkChatConversationMrg(std::shared_ptr<CsdkChatConnInitConfig> config,
                                     std::shared_ptr<CsdkChatConnApiUtil> api);

    // Every session type; on 2000 raises "VCE.SessionList.load.After" (2000, the sessions
    // that are not deleted, in reply order), also when none is left. A failure is only logged.
    void ConversationSync();
    // The outcome is only logged.
    void DeleteConversationSync(const std::string& sessionId);
    // The family's result unchanged, with the caller's extra.
    void GroupListRemoteCall(GroupListCall callback, std::any extra = {});

private:
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;
};

}  // namespace vorn::chat
