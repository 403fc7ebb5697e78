/*
 * Holds the settings of one connection: fixed address values, the message and group
 * configurations, a short configuration mark and the send time per session. The two configurations
 * are accepted once and then passed on to the static CsdkChatSettingMrg, after this object's lock
 * is released. Lookups made before anything is stored give null, an empty list or 0 rather than an
 * error.
 */
#include "chat/foundation/settings/CsdkChatSettingConnMrg.h"

#include "chat/foundation/utils/VornDevicesUtils.h"
#include "chat/foundation/utils/VornMd5Encipher.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// These three members are const, which is why their getters can read them without the lock.
CsdkChatSettingConnMrg::CsdkChatSettingConnMrg(std::string configUrl,
                                               std::string firstTcpServerDomain, bool useGzip)
    : m_configUrl(std::move(configUrl)),
      m_firstTcpServerDomain(std::move(firstTcpServerDomain)),
      m_useGzip(useGzip) {}

std::shared_ptr<CsdkChatMessageConfig> CsdkChatSettingConnMrg::MessageConfig() const {
    vorn::MutexLock lock(m_mutex);
    return m_messageConfig;
}

// The returned pointer keeps the map alive after the lock is released, so callers can read it
// without a copy.
std::shared_ptr<const CsdkChatSettingConnMrg::GroupConfigMap> CsdkChatSettingConnMrg::GroupConfigs()
    const {
    vorn::MutexLock lock(m_mutex);
    return m_groupConfigs;
}

std::optional<std::unordered_map<std::string, int64_t>> CsdkChatSettingConnMrg::TimeStampMap()
    const {
    vorn::MutexLock lock(m_mutex);
    return m_timeStampMap;
}

// A digest starting "9e107d9d" and a device id starting "abcdef12" give "9e107d-abcdef". A device
// id shorter than six characters is used whole.
std::string CsdkChatSettingConnMrg::ConfigMark(const std::string& suffix) {
    {
        vorn::MutexLock lock(m_mutex);
        if (!m_configMark.empty()) return m_configMark;
    }
    // Digest and device id are read outside the lock; the first mark stored wins.
    const std::string digest = VornMd5Encipher::GetMD5Hash(m_configUrl + "." + suffix);
    const std::string device = VornDevicesUtils::DevicesID();
    const std::string mark = digest.substr(0, 6) + "-" + device.substr(0, 6);
    vorn::MutexLock lock(m_mutex);
    // Checked again because another thread may have stored a mark while this one was computing;
    // both then return the same value, even for different suffixes.
    if (m_configMark.empty()) m_configMark = mark;
    return m_configMark;
}

// A null config leaves the slot empty, so a later call can still fill it, but the null is passed
// on to CsdkChatSettingMrg too.
void CsdkChatSettingConnMrg::InitMessageConfig(std::shared_ptr<CsdkChatMessageConfig> config) {
    {
        vorn::MutexLock lock(m_mutex);
        if (m_messageConfig) return;
        m_messageConfig = config;
    }
    CsdkChatSettingMrg::SetMessageConfig(std::move(config));
}

// An empty map counts as a configuration and blocks later calls; only a null pointer does not.
void CsdkChatSettingConnMrg::InitGroupConfig(std::shared_ptr<const GroupConfigMap> config) {
    {
        vorn::MutexLock lock(m_mutex);
        if (m_groupConfigs) return;
        m_groupConfigs = config;
    }
    CsdkChatSettingMrg::SetConfigConfig(std::move(config));
}

// Leaves an existing map alone, so repeating the call does not lose recorded times.
void CsdkChatSettingConnMrg::InitTimeStapMap() {
    vorn::MutexLock lock(m_mutex);
    if (!m_timeStampMap) m_timeStampMap.emplace();
}

std::vector<std::string> CsdkChatSettingConnMrg::Groups() const {
    vorn::MutexLock lock(m_mutex);
    std::vector<std::string> out;
    if (!m_groupConfigs) return out;
    for (const auto& [key, value] : *m_groupConfigs) out.push_back(key);
    return out;
}

// Null can mean no configurations, an unknown key or a key stored with a null value.
std::shared_ptr<CsdkChatGroupConfig> CsdkChatSettingConnMrg::CsdkChatGroupConfigByKey(
    const std::string& key) const {
    vorn::MutexLock lock(m_mutex);
    if (!m_groupConfigs) return nullptr;
    auto it = m_groupConfigs->find(key);
    return it == m_groupConfigs->end() ? nullptr : it->second;
}

// Creates the map on demand, so it works without InitTimeStapMap. The newest call wins, even if
// its value is lower.
void CsdkChatSettingConnMrg::SessionMarkSendTimeStamp(const std::string& sessionId, int64_t value) {
    vorn::MutexLock lock(m_mutex);
    if (!m_timeStampMap) m_timeStampMap.emplace();
    (*m_timeStampMap)[sessionId] = value;
}

int64_t CsdkChatSettingConnMrg::SessionFetchSendTimeStamp(const std::string& sessionId) const {
    vorn::MutexLock lock(m_mutex);
    if (!m_timeStampMap || sessionId.empty()) return 0;
    auto it = m_timeStampMap->find(sessionId);
    return it == m_timeStampMap->end() ? 0 : it->second;
}

// Removing the last entry leaves an empty map, so TimeStampMap then returns an empty map, not an
// absent one.
bool CsdkChatSettingConnMrg::SessionMarkSendTimeClean(const std::string& sessionId) {
    vorn::MutexLock lock(m_mutex);
    if (!m_timeStampMap) return false;
    return m_timeStampMap->erase(sessionId) > 0;
}

}  // namespace vorn::chat
