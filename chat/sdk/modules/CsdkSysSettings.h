#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "chat/sdk/facade/CsdkChatInitArgs.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChat;

// Connection information, the settings objects, the product's channel list and the log
// report upload. The first four need an initialised SDK.
// Threads: any; the init arguments sit behind the module's lock.
class CsdkSysSettings {
public:
    explicit CsdkSysSettings(CsdkChat* chat) : _csdkChat(chat) {}

    // "Conn: " host ":" port " ProductId: " id; empty before Init.
    std::string ConnectInfo() const;
    std::shared_ptr<CsdkChatSetting> Setting() const;
    std::shared_ptr<CsdkChatSettingConnMrg> SettingConnMrg() const;
    // Refused before Init: (2001, "must init then use", none) at once.
    void FetchChannelData(CsdkChatConnService::FetchChannelDataDelegate call);
    void ReportLogToServer(const ReportLogReq& req,
                           CsdkChatConnService::ReportLogResponse response);

    void UpdateChatInitArgs(const CsdkChatInitArgs& args);
    std::optional<CsdkChatInitArgs> InitArgs() const;

private:
    CsdkChat* const _csdkChat;
    mutable Mutex mutex_;
    std::optional<CsdkChatInitArgs> _csdkChatInitArgs GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
