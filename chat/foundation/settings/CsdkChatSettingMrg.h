#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatMessageConfig.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Group types the game wants cleaned automatically; the SDK itself never acts on it.
class CsdkChatGroupSetting {
public:
    // Absent until set.
    std::optional<std::vector<std::string>> GroupAutoCleanByType() const;
    // An empty list is reported on the console and changes nothing.
    void SetGroupAutoCleanByType(std::vector<std::string> groupType);

private:
    mutable vorn::Mutex m_mutex;  // the game and the SDK read it from different threads
    std::optional<std::vector<std::string>> m_groupAutoCleanByType GUARDED_BY(m_mutex);
};

class CsdkChatSetting {
public:
    const std::shared_ptr<CsdkChatGroupSetting>& ChatGroupSetting() const {
        return m_chatGroupSetting;
    }

private:
    std::shared_ptr<CsdkChatGroupSetting> m_chatGroupSetting =
        std::make_shared<CsdkChatGroupSetting>();
};

// Where the game and the SDK read the same message and group configurations. Values are
// replaced whole under one lock.
class CsdkChatSettingMrg {
public:
    using GroupConfigMap = CsdkMap<std::shared_ptr<CsdkChatGroupConfig>>;

    static std::shared_ptr<CsdkChatMessageConfig> MessageConfig();
    static void SetMessageConfig(std::shared_ptr<CsdkChatMessageConfig> config);
    static void SetConfigConfig(std::shared_ptr<const GroupConfigMap> groupConfigs);
    // The icon of the group configuration of that channel type; empty when there is none.
    static std::string GroupIcon(const std::string& type);
    static std::shared_ptr<vorn::chat::CsdkChatSetting> CsdkChatSetting();
    // The first object set stays; a later one is reported on the console and dropped.
    static void SetCsdkChatSetting(std::shared_ptr<vorn::chat::CsdkChatSetting> chatSetting);

    // Back to the start-of-process values (tests).
    static void ResetToDefaults();

private:
    static vorn::Mutex s_mutex;
    static std::shared_ptr<CsdkChatMessageConfig> s_messageConfig GUARDED_BY(s_mutex);
    static std::shared_ptr<const GroupConfigMap> s_groupConfigs GUARDED_BY(s_mutex);
    static std::shared_ptr<vorn::chat::CsdkChatSetting> s_chatSetting GUARDED_BY(s_mutex);
};

}  // namespace vorn::chat
