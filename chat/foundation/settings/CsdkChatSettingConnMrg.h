#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/foundation/entities/CsdkChatMessageConfig.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// The connection-level settings the connection service builds from the product
// configuration. Written from the reply threads and read from the data layer's threads:
// every member sits behind the one lock (never held while calling out).
class CsdkChatSettingConnMrg {
public:
    using GroupConfigMap = CsdkChatSettingMrg::GroupConfigMap;

    CsdkChatSettingConnMrg(std::string configUrl, std::string firstTcpServerDomain, bool useGzip);

    const std::string& ConfigUrl() const { return m_configUrl; }
    const std::string& FirstTcpServerDomain() const { return m_firstTcpServerDomain; }
    bool UseGZip() const { return m_useGzip; }
    std::shared_ptr<CsdkChatMessageConfig> MessageConfig() const;
    std::shared_ptr<const GroupConfigMap> GroupConfigs() const;
    // A copy of the last successful send time per session (Unix seconds); absent before
    // InitTimeStapMap or the first send.
    std::optional<std::unordered_map<std::string, int64_t>> TimeStampMap() const;
    std::optional<std::unordered_map<std::string, int64_t>> TimeStapMap() const {
        return TimeStampMap();
    }

    // MD5 of configUrl "." suffix, its first 6 hex digits, "-", and the first 6 characters of
    // the chat device id; built once, later calls answer it whatever suffix they pass.
    std::string ConfigMark(const std::string& suffix);

    // Each stores its value only when none is stored yet, and then also hands the same
    // object to CsdkChatSettingMrg.
    void InitMessageConfig(std::shared_ptr<CsdkChatMessageConfig> config);
    void InitGroupConfig(std::shared_ptr<const GroupConfigMap> config);
    void InitTimeStapMap();

    // The channel types of the group configurations; empty when there are none.
    std::vector<std::string> Groups() const;
    std::shared_ptr<CsdkChatGroupConfig> CsdkChatGroupConfigByKey(const std::string& key) const;

    void SessionMarkSendTimeStamp(const std::string& sessionId, int64_t value);
    // 0 when nothing is stored for the session.
    int64_t SessionFetchSendTimeStamp(const std::string& sessionId) const;
    // True when an entry was there and is now gone.
    bool SessionMarkSendTimeClean(const std::string& sessionId);

private:
    const std::string m_configUrl;
    const std::string m_firstTcpServerDomain;
    const bool m_useGzip;

    mutable vorn::Mutex m_mutex;
    std::string m_configMark GUARDED_BY(m_mutex);
    std::shared_ptr<CsdkChatMessageConfig> m_messageConfig GUARDED_BY(m_mutex);
    std::shared_ptr<const GroupConfigMap> m_groupConfigs GUARDED_BY(m_mutex);
    std::optional<std::unordered_map<std::string, int64_t>> m_timeStampMap GUARDED_BY(m_mutex);
};

}  // namespace vorn::chat
