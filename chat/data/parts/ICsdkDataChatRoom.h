#pragma once

#include <any>
#include <memory>
#include <string>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatRoomStruct.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "client/v2/dto/group/group_dto.pb.h"

namespace vorn::chat {

// What the hub, the conversation store and the room retry list use of the data layer's
// chat-room service (made when the hub is first reached, kept until the hub is dropped).
class ICsdkDataChatRoom {
public:
    using JoinReply = OnHttpObjRespChatRoom<zezedu::client::v2::dto::group::GroupJoinResponse,
                                            zezedu::client::v2::dto::group::GroupJoinRequest>;
    using QuitReply = OnHttpObjResp<zezedu::client::v2::dto::group::GroupQuitResponse,
                                    zezedu::client::v2::dto::group::GroupQuitRequest>;

    virtual ~ICsdkDataChatRoom() = default;

    // Posts a join with the caller's own reply handler; the callbacks and the extra travel
    // along to it.
    virtual void Join(const CsdkChatRoomJoinArg& args, JoinReply reply,
                      CsdkChatRoomDp::ChartRoomJoin onJoin,
                      CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) = 0;
    // Posts a quit of the room with the caller's own reply handler.
    virtual void QuitRoomStruct(const CsdkChatRoomStruct& room, QuitReply reply,
                                std::any extra) = 0;
    // Pins or unpins a conversation on the server; answers the callback once.
    virtual void SetConversationTop(std::shared_ptr<CsdkChatConversation> conversation,
                                    int32_t status,
                                    CsdkRecentConversationDp::CsdkSetTopCallback callback) = 0;
    // The retry list's replays, with no game callback.
    virtual void TryGroupCreate(const CsdkChatRoomCreatArg& args) = 0;
    virtual void TryGroupJoin(const CsdkChatRoomJoinArg& args) = 0;
    virtual void TryGroupQuit(const CsdkChatRoomQuitArg& args) = 0;
};

}  // namespace vorn::chat
