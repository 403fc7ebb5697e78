#pragma once

#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// The body of a voice message as the game gives it; written by the record mapper, it is the
// message content (members url, duration, translation, isTranslation, title in that order).
struct CsdkVoiceMsgStruct {
    std::string url;
    float duration = 0;
    std::string translation;
    bool isTranslation = false;
    std::string title;

    VORN_JSON_FIELDS(CsdkVoiceMsgStruct, url, duration, translation, isTranslation, title)
};

}  // namespace vorn::chat
