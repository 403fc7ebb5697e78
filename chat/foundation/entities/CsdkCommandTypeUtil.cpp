/*
 * Decodes a command text by comparing it with the shared constants.
 */
#include "chat/foundation/entities/CsdkCommandTypeUtil.h"

#include "chat/foundation/entities/CsdkChatNotifyConst.h"

namespace vorn::chat {

CsdkCommandType CsdkCommandTypeUtil::Decode(std::string_view code) {
    // The string_view operand makes this compare characters, not pointers.
    if (code == CsdkChatNotifyConst::CommandKickOff) return CsdkCommandType::VTC_KickOff;
    if (code == CsdkChatNotifyConst::CommandMessageClean) return CsdkCommandType::VTC_MsgClean;
    if (code == CsdkChatNotifyConst::CommandRoomQuit) return CsdkCommandType::VTC_RoomQuit;
    // Also the result for an empty text and for the "VCE." commands.
    return CsdkCommandType::VTC_Unknown;
}

}  // namespace vorn::chat
