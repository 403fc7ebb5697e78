#pragma once

#include <memory>
#include <string>

#include "engine/pc/ReVaro.h"
#include "platform/sdk/SDKBase.h"

namespace vorn::platform {

// The Windows implementation: calls the native platform-SDK library instead of Java. Its
// result handlers are static (the native library holds plain function pointers); each copies
// the native text and hands the work to the main thread, where the slots are called.
class SDKPC final : public SDKBase {
public:
    // Reads the project settings and registers the life cycle with the native library.
    // Nothing (and an ERROR) when the "platform" setting is not an integer.
    static std::unique_ptr<SDKPC> Create();

    bool SetEnableLog = false;
    bool isPublishPackage = false;

    void Init(SdkCallBack callBack) override;
    void Login() override;
    void pay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo,
             PayStateCallBack callBack) override;
    void logout() override;
    void switchAccount() override;
    void ShowUserCenter() override;
    void EnterGame(const GameRoleInfo& roleInfo) override;
    void CreateRole(const GameRoleInfo& roleInfo) override;
    void RoleLevelUp(const GameRoleInfo& roleInfo) override;
    std::string GetDeviceNum() override;
    std::string GetChannelName() override;
    std::string GetUserName() override;
    std::string GetUserId() override;
    int GetChannelId() override;
    std::string GetProjectId() override;
    void CancelAccount_Mobile() override;
    void CpKickOffCallBackWithResult(const std::string& result) override;
    void CustomService() override;
    int getCii() override;
    void SetWebBrowserFunc() override;
    void UnregisterLifeCycle() override;
    void RegisterUpdate(float dataTime) override;

    static void SetDebug();
    static engine::pc::WindowHandle GetEngineWindowHandle();

    // The native result handlers.
    static void InitHandler(int code, const char* args);
    static void ProtocolAgreeHandler(int code, const char* args);
    static void LoginHandler(int code, const char* args);
    static void SwitchAccountHandler(int code, const char* args);
    static void PayHandler(int code, const char* args);
    static void LogoutHandler(int code, const char* args);
    static void ShowUserCenterHandler(int code, const char* args);
    static void KickOffHandler(int code, const char* args);
    static void OpenUrlHandler(const char* url);

private:
    SDKPC() = default;
    bool RegisterLifeCycle();
    bool ReadChannelType();
};

}  // namespace vorn::platform
