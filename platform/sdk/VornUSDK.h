/*
 * Gives the game one object through which it reaches the platform SDK. Callers fetch it with
 * getInstance, and each operation passes its arguments to the SDKBase object held in SDK, so the
 * choice of platform is made in the constructor alone. Getters hand back the implementation's
 * result directly, while operations with a callback pass it on by move. The facade keeps no other
 * state and checks no arguments.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/sdk/SDKBase.h"

namespace vorn::platform {

// The client's single door to the platform SDK: every operation forwards to the platform
// implementation, which is always the Android one here. Main thread: the first getInstance
// creates the scene object "VornSdk".
class VornUSDK {
public:
    using SdkCallBack = SDKBase::SdkCallBack;
    using PayStateCallBack = SDKBase::PayStateCallBack;
    using GetIDFAAndIDFV = SDKBase::GetIDFAAndIDFV;

    // The reference stays valid until ResetForTests destroys the object, so avoid storing it
    // across a reset.
    static VornUSDK& getInstance();
    // Whether the facade exists yet (nothing is created).
    static bool HasInstance();
    // Forgets the facade, the kept user record, the slots and queued results (tests).
    static void ResetForTests();

    // Owned by the facade and filled by the constructor. It is public and can be replaced, but it
    // must not be left empty: the operations dereference it without a check.
    std::unique_ptr<SDKBase> SDK;

    // The callback is taken by value and moved on, here and in the methods below, so whatever it
    // captured is not copied a second time.
    void Init(SdkCallBack callBack) { SDK->Init(std::move(callBack)); }
    void Login() { SDK->Login(); }
    // Order and role are only borrowed for the call; the callback is the one argument whose
    // ownership moves on. It has its own type, which receives a payment order beside the code and
    // the message.
    void pay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo, PayStateCallBack callBack) {
        SDK->pay(orderInfo, roleInfo, std::move(callBack));
    }
    void logout() { SDK->logout(); }
    void switchAccount() { SDK->switchAccount(); }
    void ShowUserCenter() { SDK->ShowUserCenter(); }
    // The name differs from the implementation's Exit_Android, so a search for one does not find
    // the other.
    void Exit() { SDK->Exit_Android(); }
    void EnterGame(const GameRoleInfo& roleInfo) { SDK->EnterGame(roleInfo); }
    void CreateRole(const GameRoleInfo& roleInfo) { SDK->CreateRole(roleInfo); }
    void RoleLevelUp(const GameRoleInfo& roleInfo) { SDK->RoleLevelUp(roleInfo); }
    std::string GetProtocolResult_Mobile() { return SDK->GetProtocolResult_Mobile(); }
    std::string GetChannelName() { return SDK->GetChannelName(); }
    std::string GetChannelSdkVersionName_Mobile() { return SDK->GetChannelSdkVersionName_Mobile(); }
    bool IsChannelHasExitDialog_Android() { return SDK->IsChannelHasExitDialog_Android(); }
    // The number goes through unchecked, and the bool is the implementation's own answer.
    bool CallExtendApi_Android(int extendType) { return SDK->CallExtendApi_Android(extendType); }
    void GetGAID_Android(SdkCallBack callBack) { SDK->GetGAID_Android(std::move(callBack)); }
    void GetOAID_Android(SdkCallBack callBack) { SDK->GetOAID_Android(std::move(callBack)); }
    // A ShareInfo left at its defaults has platform None and type Link, so callers should set both
    // for any other kind of share.
    void Share_Mobile(const ShareInfo& shareInfo, SdkCallBack callBack) {
        SDK->Share_Mobile(shareInfo, std::move(callBack));
    }
    void AddPicToAlbum_Mobile(const std::string& imagePath, const std::string& albumName) {
        SDK->AddPicToAlbum_Mobile(imagePath, albumName);
    }
    void OpenInnerBrowser_Mobile(const std::string& OpenId, SdkCallBack callBack) {
        SDK->OpenInnerBrowser_Mobile(OpenId, std::move(callBack));
    }
    void OpenInnerBrowserNew_Mobile(const std::string& OpenId, SdkCallBack callBack) {
        SDK->OpenInnerBrowserNew_Mobile(OpenId, std::move(callBack));
    }
    void ShowAdBanner_Android(const std::string& bannerID, SdkCallBack callBack) {
        SDK->ShowAdBanner_Android(bannerID, std::move(callBack));
    }
    void ShowAdInterstialBanner_Android(const std::string& interstialId, SdkCallBack callBack) {
        SDK->ShowAdInterstialBanner_Android(interstialId, std::move(callBack));
    }
    void ShowAdVideo_Mobile(const std::string& videoID, SdkCallBack callBack) {
        SDK->ShowAdVideo_Mobile(videoID, std::move(callBack));
    }
    // Takes neither a banner id nor a callback, unlike ShowAdBanner_Android, so a caller cannot
    // name the banner to hide and gets no result.
    void HideAdBanner_Android() { SDK->HideAdBanner_Android(); }
    void GetGoogleSkuDetailsList_Android(const std::string& gameGoods, SdkCallBack callBack) {
        SDK->GetGoogleSkuDetailsList_Android(gameGoods, std::move(callBack));
    }
    std::string GetAppsflyerUID_Android() { return SDK->GetAppsflyerUID_Android(); }
    // The one operation defined in the .cpp: it also writes a log line, and keeping the body there
    // spares this header the logger's include.
    void ReportAccountInfo_Android(const std::string& serverId, const std::string& serverName,
                                   const std::string& roleId, const std::string& roleName,
                                   const std::string& cpExt);
    void GetAppSetId_Android(SdkCallBack callBack) {
        SDK->GetAppSetId_Android(std::move(callBack));
    }
    std::string GetUserName() { return SDK->GetUserName(); }
    std::string GetUserId() { return SDK->GetUserId(); }
    int GetChannelId() { return SDK->GetChannelId(); }
    std::string GetProjectId() { return SDK->GetProjectId(); }
    void CancelAccount_Mobile() { SDK->CancelAccount_Mobile(); }
    // Despite its name the parameter is just a text that is passed on; it does not end anything.
    void ShowScanViewWithExt_Mobile(const std::string& exit) {
        SDK->ShowScanViewWithExt_Mobile(exit);
    }
    // TextDict is a vector of pairs, so order and repeated keys reach the implementation as the
    // caller gave them.
    void GetAppsflyerOneLinkUrl_Android(const TextDict& bundle, SdkCallBack callBack) {
        SDK->GetAppsflyerOneLinkUrl_Android(bundle, std::move(callBack));
    }
    std::string GetAppsflyerOneLinkData_Android() { return SDK->GetAppsflyerOneLinkData_Android(); }
    void CpKickOffCallBackWithResult(const std::string& result) {
        SDK->CpKickOffCallBackWithResult(result);
    }
    // Shares its target with CustomService below, so a change to the implementation's
    // CustomService affects both.
    void OpenServiceView_Mobile() { SDK->CustomService(); }
    void CustomService() { SDK->CustomService(); }
    std::string GetChannelMsg_Android() { return SDK->GetChannelMsg_Android(); }
    void SetProxyAppsFlyerConversionListener_Android() {
        SDK->SetProxyAppsFlyerConversionListener_Android();
    }
    // The implementation spells this getCii, with a small g.
    int GetCii() { return SDK->getCii(); }
    void LogEvent_Mobile(const std::string& eventName, const TextDict& parameters) {
        SDK->LogEvent_Mobile(eventName, parameters);
    }
    // The amount is handed over as a double with no rounding, and the currency text is not checked
    // here.
    void LogPurchaseWithOrderId_Mobile(const std::string& orderId, double amount,
                                       const std::string& currency, const TextDict& parameters) {
        SDK->LogPurchaseWithOrderId_Mobile(orderId, amount, currency, parameters);
    }
    // Each pair joins an event with a bool; a repeated event is not merged here.
    void SetDisableMarketEvent_Android(const MarketEventBundle& bundle) {
        SDK->SetDisableMarketEvent_Android(bundle);
    }
    // This callback and the one of GetIDFV_Ios take two texts between the code and the message, so
    // a plain SdkCallBack does not fit.
    void GetIDEA_Ios(GetIDFAAndIDFV callBack) { SDK->GetIDEA_Ios(std::move(callBack)); }
    void GetIDFV_Ios(GetIDFAAndIDFV callBack) { SDK->GetIDFV_Ios(std::move(callBack)); }
    std::string GetDeviceNum() { return SDK->GetDeviceNum(); }
    std::string GetSdkId_Ios() { return SDK->GetSdkId_Ios(); }
    void PostSplashScreenEndSuccess_Ios() { SDK->PostSplashScreenEndSuccess_Ios(); }
    void LogoutAndSowLoginView_Ios() { SDK->LogoutAndSowLoginView_Ios(); }
    void SetWebBrowserFunc() { SDK->SetWebBrowserFunc(); }
    // Nothing in this class calls it by itself; the code that owns the update loop has to pass the
    // time in.
    void RegisterUpdate(float dataTime) { SDK->RegisterUpdate(dataTime); }
    void UnregisterLifeCycle() { SDK->UnregisterLifeCycle(); }
    void Unbind_Harmony() { SDK->Unbind_Harmony(); }

private:
    // Private, so getInstance is the only way to obtain a facade and a second one cannot arise by
    // accident.
    VornUSDK();
};

}  // namespace vorn::platform
