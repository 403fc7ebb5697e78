#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatConversationType.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// The product's message configuration: switches and numbers, 0 until filled.
struct CsdkChatMessageConfig {
    int32_t history = 0;
    int32_t roam = 0;
    int32_t uic = 0;
    int32_t voice = 0;
    int32_t talk = 0;
    int32_t messageOperate = 0;
    int32_t voice2Text = 0;
    int32_t translate = 0;
    int64_t historyStoreTime = 0;
    int32_t historyStoreSize = 0;
    int32_t withdraw = 0;
    int64_t withdrawTime = 0;
    int32_t msgFreq = 0;
    int32_t fetchPageSize = 0;

    VORN_JSON_FIELDS(CsdkChatMessageConfig, history, roam, uic, voice, talk, messageOperate,
                     voice2Text, translate, historyStoreTime, historyStoreSize, withdraw,
                     withdrawTime, msgFreq, fetchPageSize)
};

// Configuration of one group type (one product channel whose session type is not 0).
class CsdkChatGroupConfig {
public:
    // Holds the channel's session type number.
    CsdkChatConversationType sessionType = CsdkChatConversationType::Single;
    // The channel type: the key the settings keep it under.
    std::string type;
    std::string title;
    std::string iconUrl;
    int64_t maxNum = 0;
    int64_t showInfo = 0;
    int64_t showMembers = 0;

    // The channel's own message configuration.
    const std::shared_ptr<vorn::chat::CsdkChatMessageConfig>& CsdkChatMessageConfig() const {
        return m_messageConfig;
    }
    void SetCsdkChatMessageConfig(std::shared_ptr<vorn::chat::CsdkChatMessageConfig> config) {
        m_messageConfig = std::move(config);
    }

    static auto JsonFields() {
        using T = CsdkChatGroupConfig;
        using jsonmap::Field;
        return std::make_tuple(Field("sessionType", &T::sessionType), Field("type", &T::type),
                               Field("title", &T::title), Field("iconUrl", &T::iconUrl),
                               Field("maxNum", &T::maxNum), Field("showInfo", &T::showInfo),
                               Field("showMembers", &T::showMembers),
                               jsonmap::Prop<T>("CsdkChatMessageConfig", &T::CsdkChatMessageConfig,
                                                &T::SetCsdkChatMessageConfig));
    }

private:
    std::shared_ptr<vorn::chat::CsdkChatMessageConfig> m_messageConfig;
};

}  // namespace vorn::chat
