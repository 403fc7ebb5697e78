#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "platform/adapter/IAdapter.h"
#include "platform/adapter/ILogAdapter.h"
#include "platform/sdk/SdkRecords.h"
#include "platform/telemetry/VornNewQDZListeners.h"

namespace vorn::platform {

// The one implementation of both adapters: wires the bridge's callback slots, starts the
// bridge, starts telemetry once the bridge reports its init result, and forwards logins,
// payments and events. Main thread, but for events (Adapter::Log may be called from any
// thread: they read only the role id); the telemetry init result arrives on the library's
// thread and is handed to the main thread before it touches the bridge.
class SDK : public engine::Component,
            public IAdapter,
            public ILogAdapter,
            public VornNewQDZInitListener {
public:
    struct Info {
        std::string ChannelId, AppChannelId, ImgChannelId, DeviceId, Oaid, Gaid, AdsJson;
    };

    SDK() = default;

    void PostSplash() override;
    void Login(LoginStateCallBack callBack) override;
    void SetServerId(const std::string& serverId) override;
    void CreateRole(const std::string& serverId, const std::string& serverName,
                    const std::string& roleId, int nid, const std::string& roleName) override;
    void EnterGame(const std::string& serverId, const std::string& serverName,
                   const std::string& roleId, int nid, const std::string& roleName) override;
    int Pay(const std::string& goodsId, const std::string& orderId,
            PayStateCallBack callback) override;
    void Logout(SdkCallBack callback) override;
    void ExitGame(SdkCallBack callback) override;
    void ShowUserCenter() override;
    void CloseAccount() override;
    bool IsChannelHasExitDialog() override;

    void RecordTrackByDict(const std::string& eventName, QDZObject properties) override;
    void RecordUserByDict(int userEventType, QDZObject properties, int userType) override;
    std::string GetInfo() override;

    void onVornNewQDZSDKInitSuccess() override;
    void onVornNewQDZSDKInitFailed(const std::string& errorMsg) override;

    // The game's return-to-login prompt lives in its content: the layer that loads content
    // registers how to show it (true when shown).
    static void SetReturnToLoginPrompt(std::function<bool()> show);

    const std::string& serverId() const { return _serverId; }
    const std::string& accountId() const { return _accountId; }
    int nid() const { return _nid; }
    static const std::optional<GameRoleInfo>& roleInfo() { return _roleInfo; }
    static void ResetForTests();

protected:
    void Awake() override;
    void OnApplicationQuit() override;

private:
    void ReportRole(bool create, const std::string& serverId, const std::string& serverName,
                    int nid, const std::string& roleName);
    void OnInitResult(int code, const std::string& msg);
    void OnKickOff(int code, const std::string& msg);
    void OnLogoutResult(int code, const std::string& msg);
    void StartIdentifiers();

    std::string _serverId;
    std::string _accountId;
    std::atomic<int> _nid{0};  // read by events logged from any thread
    SdkCallBack _logoutCallback;
    static std::optional<GameRoleInfo> _roleInfo;
    std::string _oaid;
    std::string _gaid;
};

}  // namespace vorn::platform
