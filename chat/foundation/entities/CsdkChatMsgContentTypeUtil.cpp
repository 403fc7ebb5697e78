/*
 * Turns a content type into its text constant through a switch on the three members.
 */
#include "chat/foundation/entities/CsdkChatMsgContentTypeUtil.h"

namespace vorn::chat {

std::string CsdkChatMsgContentTypeUtil::Name(CsdkChatMsgContentType type) {
    switch (type) {
        case CsdkChatMsgContentType::Text:
            return CsdkChatMsgContentDesc::Text;
        case CsdkChatMsgContentType::Struct:
            return CsdkChatMsgContentDesc::Struct;
        case CsdkChatMsgContentType::Voice:
            return CsdkChatMsgContentDesc::Voice;
    }
    // Reached by a value cast from an integer outside 0 to 2, such as 7.
    return {};
}

}  // namespace vorn::chat
