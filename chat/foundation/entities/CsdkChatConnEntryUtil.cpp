/*
 * Formats the parser's failure texts around the full reply; NotSuccessInfo shows the server's own
 * number even where GetEnum turned it into CODE_ERROR.
 */
#include "chat/foundation/entities/CsdkChatConnEntryUtil.h"

namespace vorn::chat {

std::string CsdkChatConnEntryUtil::NotSuccessInfo(int64_t code, std::string_view data) {
    return "parse code not success code " + std::to_string(code) + "  resp: " + std::string(data);
}

std::string CsdkChatConnEntryUtil::ParseErrorInfo(std::string_view data, std::string_view error) {
    return "parse error resp: " + std::string(data) + ", error " + std::string(error);
}

}  // namespace vorn::chat
