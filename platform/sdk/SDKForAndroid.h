#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/java/JavaBridge.h"
#include "platform/sdk/FunctionType.h"
#include "platform/sdk/PlatformCallbackListener.h"
#include "platform/sdk/SDKBase.h"

namespace vorn::platform {

// The Android implementation: each operation calls a Java method by name on the current
// activity, synchronously on the caller's (main) thread, with records as JSON texts; results
// come back later through the listener. A Java call that throws is logged at ERROR; when the
// operation has a result slot, that slot then hears Failed once (through the dispatcher), so
// the game is never left waiting. Getters answer their empty value instead.
class SDKForAndroid final : public SDKBase {
public:
    // Main thread: creates the scene object "VornSdk" with the dispatcher.
    SDKForAndroid();

    engine::java::JavaObjectRef ao;
    std::shared_ptr<PlatformCallbackListener> listener;

    void LogEvent_Mobile(const std::string& eventName, const TextDict& parameters) override;
    void LogPurchaseWithOrderId_Mobile(const std::string& orderId, double amount,
                                       const std::string& currency,
                                       const TextDict& parameters) override;
    void SetDisableMarketEvent_Android(const MarketEventBundle& bundle) override;
    void Init(SdkCallBack callBack) override;
    std::string GetProtocolResult_Mobile() override;
    void SetAgreeProtocol_Mobile() override;
    void Login() override;
    void pay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo,
             PayStateCallBack callBack) override;
    void logout() override;
    void Exit_Android() override;
    void switchAccount() override;
    void ShowUserCenter() override;
    void EnterGame(const GameRoleInfo& roleInfo) override;
    void CreateRole(const GameRoleInfo& roleInfo) override;
    void RoleLevelUp(const GameRoleInfo& roleInfo) override;
    void PostSplashScreenEndSuccess_Ios() override;
    std::string GetDeviceNum() override;
    std::string GetChannelName() override;
    std::string GetSdkId_Ios() override;
    void GetGAID_Android(SdkCallBack callBack) override;
    std::string GetChannelSdkVersionName_Mobile() override;
    bool IsChannelHasExitDialog_Android() override;
    bool CallExtendApi_Android(int extendType) override;
    void GetOAID_Android(SdkCallBack callBack) override;
    void Share_Mobile(const ShareInfo& shareInfo, SdkCallBack callBack) override;
    void AddPicToAlbum_Mobile(const std::string& imagePath, const std::string& albumName) override;
    void OpenInnerBrowser_Mobile(const std::string& OpenId, SdkCallBack callBack) override;
    void ShowAdBanner_Android(const std::string& bannerID, SdkCallBack callBack) override;
    void ShowAdInterstialBanner_Android(const std::string& interstialId,
                                        SdkCallBack callBack) override;
    void ShowAdVideo_Mobile(const std::string& videoID, SdkCallBack callBack) override;
    void HideAdBanner_Android() override;
    void GetGoogleSkuDetailsList_Android(const std::string& gameGoods,
                                         SdkCallBack callBack) override;
    std::string GetAppsflyerUID_Android() override;
    void ReportAccountInfo_Android(const std::string& serverId, const std::string& serverName,
                                   const std::string& roleId, const std::string& roleName,
                                   const std::string& cpExt) override;
    void GetAppSetId_Android(SdkCallBack callBack) override;
    std::string GetUserName() override;
    std::string GetUserId() override;
    int GetChannelId() override;
    std::string GetProjectId() override;
    void CancelAccount_Mobile() override;
    void ShowScanViewWithExt_Mobile(const std::string& exit) override;
    void LogoutAndSowLoginView_Ios() override;
    void GetAppsflyerOneLinkUrl_Android(const TextDict& bundle, SdkCallBack callBack) override;
    std::string GetAppsflyerOneLinkData_Android() override;
    void CpKickOffCallBackWithResult(const std::string& result) override;
    int GetCii_Android() override;
    void OpenServiceView_Mobile() override;
    std::string GetChannelMsg_Android() override;
    void CustomService() override;
    void SetProxyAppsFlyerConversionListener_Android() override;
    void OpenInnerBrowserNew_Mobile(const std::string& OpenId, SdkCallBack callBack) override;
    int getCii() override;

private:
    // Runs a Java call; false when the Java side refused it.
    template <class F>
    bool Java(const char* op, std::optional<FunctionType> answer, F&& call);
    template <class R, class F>
    R Ask(const char* op, R fallback, F&& call);
};

}  // namespace vorn::platform
