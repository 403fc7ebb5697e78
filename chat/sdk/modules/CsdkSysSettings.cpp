/*
 * Gives out the connection text, the settings objects and the channel list once the facade's
 * status check lets the call through, and forwards log uploads. The init arguments are written by
 * UpdateChatInitArgs and read as a copy through InitArgs, both under mutex_.
 */
#include "chat/sdk/modules/CsdkSysSettings.h"

#include "chat/sdk/facade/CsdkChat.h"

namespace vorn::chat {

std::string CsdkSysSettings::ConnectInfo() const {
    // A true result means refusal, here and in the checks below.
    if (_csdkChat->CheckUserStatus(false, false)) return {};
    auto args = InitArgs();
    if (!args) return {};
    // Host "h", port "80" and product "7" give "Conn: h:80 ProductId: 7".
    return "Conn: " + args->HttpHost + ":" + args->HttpPort + " ProductId: " + args->ProductId;
}

std::shared_ptr<CsdkChatSetting> CsdkSysSettings::Setting() const {
    if (_csdkChat->CheckUserStatus(false, false)) return nullptr;
    return CsdkChatSettingMrg::CsdkChatSetting();
}

std::shared_ptr<CsdkChatSettingConnMrg> CsdkSysSettings::SettingConnMrg() const {
    if (_csdkChat->CheckUserStatus(false, false)) return nullptr;
    return CsdkChatConnService::Instance()->SettingConnMrg();
}

void CsdkSysSettings::FetchChannelData(CsdkChatConnService::FetchChannelDataDelegate call) {
    if (_csdkChat->CheckUserStatus(false, false)) {
        // Answered once instead of never.
        if (call) call(CsdkChatCode::CODE_FAIL, "must init then use", {});
        return;
    }
    CsdkChatConnService::Instance()->FetchChannelData(std::move(call));
}

void CsdkSysSettings::ReportLogToServer(const ReportLogReq& req,
                                        CsdkChatConnService::ReportLogResponse response) {
    // There is no status check here, so a report is passed on before Init too.
    CsdkChatConnService::Instance()->LogReportRequestData(req, std::move(response));
}

void CsdkSysSettings::UpdateChatInitArgs(const CsdkChatInitArgs& args) {
    MutexLock lock(mutex_);
    _csdkChatInitArgs = args;
}

std::optional<CsdkChatInitArgs> CsdkSysSettings::InitArgs() const {
    MutexLock lock(mutex_);
    // Empty until the first UpdateChatInitArgs.
    return _csdkChatInitArgs;
}

}  // namespace vorn::chat
