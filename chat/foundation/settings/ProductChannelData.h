#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Message switches of one product channel.
struct ProductMessageConfigData {
    int32_t uic = 0;
    int32_t voice = 0;
    int32_t talk = 0;
    int32_t messageOperate = 0;
    int32_t voice2Text = 0;
    int32_t translate = 0;
    int32_t history = 0;
    int32_t withdraw = 0;
    int32_t msgFreq = 0;
    int32_t allowUserSend = 0;

    VORN_JSON_FIELDS(ProductMessageConfigData, uic, voice, talk, messageOperate, voice2Text,
                     translate, history, withdraw, msgFreq, allowUserSend)
};

// One product channel as the SDK hands it to the game; session type 0 is the product's plain
// message channel.
struct ProductChannelData {
    int32_t sessionType = 0;
    std::string channelType;
    std::string title;
    std::string iconUrl;
    std::shared_ptr<ProductMessageConfigData> msgConfigData;

    VORN_JSON_FIELDS(ProductChannelData, sessionType, channelType, title, iconUrl, msgConfigData)
};

}  // namespace vorn::chat
