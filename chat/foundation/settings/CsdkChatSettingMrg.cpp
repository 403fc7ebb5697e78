/*
 * Keeps the process-wide chat settings as static shared pointers behind one lock, and the
 * auto-clean group list of each CsdkChatGroupSetting behind that object's own lock.
 * CsdkChatSettingConnMrg supplies the message and group configurations, which are replaced whole
 * on each set, while the chat setting is kept from the first call until ResetToDefaults.
 */
#include "chat/foundation/settings/CsdkChatSettingMrg.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

vorn::Mutex CsdkChatSettingMrg::s_mutex;
std::shared_ptr<CsdkChatMessageConfig> CsdkChatSettingMrg::s_messageConfig;
std::shared_ptr<const CsdkChatSettingMrg::GroupConfigMap> CsdkChatSettingMrg::s_groupConfigs;
std::shared_ptr<vorn::chat::CsdkChatSetting> CsdkChatSettingMrg::s_chatSetting;

std::optional<std::vector<std::string>> CsdkChatGroupSetting::GroupAutoCleanByType() const {
    vorn::MutexLock lock(m_mutex);
    return m_groupAutoCleanByType;
}

// An empty list is refused and the previous one stays in force, so this call cannot be used to
// clear it.
void CsdkChatGroupSetting::SetGroupAutoCleanByType(std::vector<std::string> groupType) {
    if (groupType.empty()) {
        engine::Debug::LogWarning("do not SetGroupAutoCleanByType with null or count 0");
        return;
    }
    vorn::MutexLock lock(m_mutex);
    m_groupAutoCleanByType = std::move(groupType);
}

// A caller keeps the object it received even if SetMessageConfig replaces it afterwards; it has to
// ask again to see the new one.
std::shared_ptr<CsdkChatMessageConfig> CsdkChatSettingMrg::MessageConfig() {
    vorn::MutexLock lock(s_mutex);
    return s_messageConfig;
}

void CsdkChatSettingMrg::SetMessageConfig(std::shared_ptr<CsdkChatMessageConfig> config) {
    vorn::MutexLock lock(s_mutex);
    s_messageConfig = std::move(config);
}

void CsdkChatSettingMrg::SetConfigConfig(std::shared_ptr<const GroupConfigMap> groupConfigs) {
    vorn::MutexLock lock(s_mutex);
    s_groupConfigs = std::move(groupConfigs);
}

// Returns the URL by value, so it stays valid after the group configurations are replaced. It is
// empty when there are no configurations, the type is unknown or its entry is null.
std::string CsdkChatSettingMrg::GroupIcon(const std::string& type) {
    vorn::MutexLock lock(s_mutex);
    if (!s_groupConfigs) return {};
    auto it = s_groupConfigs->find(type);
    if (it == s_groupConfigs->end() || !it->second) return {};
    return it->second->iconUrl;
}

std::shared_ptr<vorn::chat::CsdkChatSetting> CsdkChatSettingMrg::CsdkChatSetting() {
    vorn::MutexLock lock(s_mutex);
    return s_chatSetting;
}

// The first non-null setting wins. Passing null while nothing is stored leaves the slot open and
// gives no warning. The inner scope releases the lock before the warning is logged.
void CsdkChatSettingMrg::SetCsdkChatSetting(
    std::shared_ptr<vorn::chat::CsdkChatSetting> chatSetting) {
    {
        vorn::MutexLock lock(s_mutex);
        if (!s_chatSetting) {
            s_chatSetting = std::move(chatSetting);
            return;
        }
    }
    engine::Debug::LogWarning("do not SetCsdkChatSetting again");
}

// After this SetCsdkChatSetting accepts a value again. Objects that callers still hold stay alive,
// because only this class's references are dropped.
void CsdkChatSettingMrg::ResetToDefaults() {
    vorn::MutexLock lock(s_mutex);
    s_messageConfig.reset();
    s_groupConfigs.reset();
    s_chatSetting.reset();
}

}  // namespace vorn::chat
