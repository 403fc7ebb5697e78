#pragma once

#include <functional>
#include <string>

namespace vorn::platform {

// The callback shapes of the launcher's platform facade.
struct AdapterCallBacks {
    using LoginStateCallBack = std::function<void(
        int code, const std::string& userName, const std::string& userId,
        const std::string& accessToken, const std::string& msg, bool isSwitchAccount)>;
    using PayStateCallBack =
        std::function<void(int code, const std::string& orderId, const std::string& msg)>;
    using SdkCallBack = std::function<void(int code, const std::string& msg)>;
};

// The platform adapter behind Adapter: login, role reports, payment, logout, exit, user
// centre and account closing. Main thread.
class IAdapter {
public:
    using LoginStateCallBack = AdapterCallBacks::LoginStateCallBack;
    using PayStateCallBack = AdapterCallBacks::PayStateCallBack;
    using SdkCallBack = AdapterCallBacks::SdkCallBack;

    virtual ~IAdapter() = default;
    virtual void PostSplash() = 0;
    virtual void Login(LoginStateCallBack callBack) = 0;
    virtual void SetServerId(const std::string& serverId) = 0;
    virtual void CreateRole(const std::string& serverId, const std::string& serverName,
                            const std::string& roleId, int nid, const std::string& roleName) = 0;
    virtual void EnterGame(const std::string& serverId, const std::string& serverName,
                           const std::string& roleId, int nid, const std::string& roleName) = 0;
    // 0 when the payment went to the platform, -1 (Failed) when it was refused here.
    virtual int Pay(const std::string& goodsId, const std::string& orderId,
                    PayStateCallBack callback) = 0;
    virtual void Logout(SdkCallBack callback) = 0;
    virtual void ExitGame(SdkCallBack callback) = 0;
    virtual void ShowUserCenter() = 0;
    virtual void CloseAccount() = 0;
    virtual bool IsChannelHasExitDialog() = 0;
};

}  // namespace vorn::platform
