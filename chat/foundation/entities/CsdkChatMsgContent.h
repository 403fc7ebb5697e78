/*
 * Small JSON-mapped records for a message's content and its extra data; uname appears in each of
 * the three extras.
 */
#pragma once

#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

struct CsdkChatMsgContent {
    std::string type;
    std::string title;

    VORN_JSON_FIELDS(CsdkChatMsgContent, type, title)
};

struct CsdkChatMsgExtraChat {
    std::string uname;
    // Held as text, so a caller needing a number must convert it.
    std::string duration;
    std::string translation;

    VORN_JSON_FIELDS(CsdkChatMsgExtraChat, uname, duration, translation)
};

struct CsdkChatMsgExtraFriend {
    std::string uname;

    VORN_JSON_FIELDS(CsdkChatMsgExtraFriend, uname)
};

struct CsdkChatMsgExtraOnline {
    double online = 0;
    std::string uname;

    VORN_JSON_FIELDS(CsdkChatMsgExtraOnline, online, uname)
};

}  // namespace vorn::chat
