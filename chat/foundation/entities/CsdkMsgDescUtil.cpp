/*
 * Turns a message type text into a fixed bracketed label by exact, case-sensitive comparison, so
 * VT_voice gives "[voice]". A type that matches none of the five constants gives "[unknown]".
 */
#include "chat/foundation/entities/CsdkMsgDescUtil.h"

#include "chat/foundation/entities/CsdkMsgSendTypeDefine.h"

namespace vorn::chat {

std::string CsdkMsgDescUtil::ConvertByMsgType(std::string_view msgType) {
    if (msgType == CsdkMsgSendTypeDefine::VT_text) return "[text]";
    if (msgType == CsdkMsgSendTypeDefine::VT_custom) return "[custom]";
    if (msgType == CsdkMsgSendTypeDefine::VT_voice) return "[voice]";
    if (msgType == CsdkMsgSendTypeDefine::VT_notify) return "[notify]";
    if (msgType == CsdkMsgSendTypeDefine::VT_event) return "[event]";
    return "[unknown]";
}

}  // namespace vorn::chat
