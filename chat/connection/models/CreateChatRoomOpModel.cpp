/*
 * Parses the created room from the reply and fires one slot with it, or with no room when the
 * request failed.
 */
#include "chat/connection/models/CreateChatRoomOpModel.h"

#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"

namespace vorn::chat {

void CreateChatRoomOpModel::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    ParseMsgDebug(message, postBack);
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    auto room = ParseRepMsg<CsdkChatGroupIntoResp>(*message, code, msg);
    // Fires directly and not through Answer, which has no room to pass. A room parsed alongside a
    // failing code is dropped.
    if (TakeAnswer()) {
        CsdkGroupDelegateProxy::ONCreateChatRoomOp.Fire(
            code, msg, code == CsdkChatCode::CODE_SUCCEED ? room : nullptr);
    }
    ImMsgPostBackSuccess(*message, postBack);
}

void CreateChatRoomOpModel::Answer(CsdkChatCode code, const std::string& msg) {
    CsdkGroupDelegateProxy::ONCreateChatRoomOp.Fire(code, msg, nullptr);
}

}  // namespace vorn::chat
