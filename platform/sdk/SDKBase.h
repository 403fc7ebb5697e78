/*
 * Declares the operation set that the game can call without knowing the platform. The operations
 * are virtual with working defaults rather than pure, so a platform class overrides just what it
 * supports and the rest stays harmless to call. Requests that take a callback return at once with
 * no result; the answer arrives later through the matching slot in VornUSDKCallback. Getters
 * return their value directly.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/sdk/SdkEnums.h"
#include "platform/sdk/SdkRecords.h"
#include "platform/sdk/VornUSDKCallback.h"

namespace vorn::platform {

// Base of the platform implementations. Its own behaviour per operation: write the
// operation's base text through UDebug and, where the operation takes a callback, put it in
// its slot; or answer an empty text, 0 or false; or nothing.
class SDKBase {
public:
    using SdkCallBack = VornUSDKCallback::SdkCallBack;
    using PayStateCallBack = VornUSDKCallback::PayStateCallBack;
    using GetIDFAAndIDFV = VornUSDKCallback::GetIDFAAndIDFV;

    // Fills marketBundleMap, so the map is ready before a derived constructor body runs.
    SDKBase();
    // Virtual so that a platform object can be destroyed through a pointer to SDKBase.
    virtual ~SDKBase() = default;
    // Copying is ruled out: callers share one platform object, and a copy would still write to the
    // same static slots and user record.
    SDKBase(const SDKBase&) = delete;
    SDKBase& operator=(const SDKBase&) = delete;

    // Maps an event to the text used as its JSON key when event switches are sent to the platform.
    // An event without an entry has no key to be sent under.
    std::map<MARKET_EVENT, std::string> marketBundleMap;
    // Starts at 0 and is not changed by the base.
    int ChannelType = 0;
    // The kept user record, overwritten by login and account-switch results. Main thread.
    static std::shared_ptr<UserInfo> userInfo;

    // Parameters travel as a TextDict, so numbers and flags have to be turned into text by the
    // caller.
    virtual void LogEvent_Mobile(const std::string& eventName, const TextDict& parameters);
    virtual void LogPurchaseWithOrderId_Mobile(const std::string& orderId, double amount,
                                               const std::string& currency,
                                               const TextDict& parameters);
    virtual void SetDisableMarketEvent_Android(const MarketEventBundle& bundle);
    // The callback is taken by value, so a caller may pass a temporary and the implementation can
    // move it on into the slot without another copy.
    virtual void Init(SdkCallBack callBack);
    virtual std::string GetProtocolResult_Mobile();
    virtual void SetAgreeProtocol_Mobile();
    virtual void Login();
    // The order's cpOrder is the key under which the pending payment is recorded, so the caller
    // has to fill it before calling.
    virtual void pay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo,
                     PayStateCallBack callBack);
    virtual void logout();
    virtual void Exit_Android();
    virtual void switchAccount();
    virtual void ShowUserCenter();
    virtual void EnterGame(const GameRoleInfo& roleInfo);
    virtual void CreateRole(const GameRoleInfo& roleInfo);
    virtual void RoleLevelUp(const GameRoleInfo& roleInfo);
    virtual void PostSplashScreenEndSuccess_Ios();
    // An empty text means no value is available; it does not tell an unsupported operation from a
    // failed one.
    virtual std::string GetDeviceNum();
    virtual std::string GetChannelName();
    virtual std::string GetSdkId_Ios();
    virtual void GetGAID_Android(SdkCallBack callBack);
    virtual std::string GetChannelSdkVersionName_Mobile();
    virtual bool IsChannelHasExitDialog_Android();
    virtual bool CallExtendApi_Android(int extendType);
    virtual void GetOAID_Android(SdkCallBack callBack);
    virtual void Share_Mobile(const ShareInfo& shareInfo, SdkCallBack callBack);
    virtual void AddPicToAlbum_Mobile(const std::string& imagePath, const std::string& albumName);
    virtual void OpenInnerBrowser_Mobile(const std::string& OpenId, SdkCallBack callBack);
    virtual void ShowAdBanner_Android(const std::string& bannerID, SdkCallBack callBack);
    virtual void ShowAdInterstialBanner_Android(const std::string& interstialId,
                                                SdkCallBack callBack);
    virtual void ShowAdVideo_Mobile(const std::string& videoID, SdkCallBack callBack);
    virtual void HideAdBanner_Android();
    virtual void GetGoogleSkuDetailsList_Android(const std::string& gameGoods,
                                                 SdkCallBack callBack);
    virtual std::string GetAppsflyerUID_Android();
    virtual void ReportAccountInfo_Android(const std::string& serverId,
                                           const std::string& serverName, const std::string& roleId,
                                           const std::string& roleName, const std::string& cpExt);
    virtual void GetAppSetId_Android(SdkCallBack callBack);
    // The user getters depend on login: until a result has filled the user record there is no name
    // or id to return.
    virtual std::string GetUserName();
    virtual std::string GetUserId();
    virtual int GetChannelId();
    virtual std::string GetProjectId();
    virtual void CancelAccount_Mobile();
    virtual void ShowScanViewWithExt_Mobile(const std::string& exit);
    virtual void LogoutAndSowLoginView_Ios();
    virtual void GetAppsflyerOneLinkUrl_Android(const TextDict& bundle, SdkCallBack callBack);
    virtual std::string GetAppsflyerOneLinkData_Android();
    virtual void GetIDEA_Ios(GetIDFAAndIDFV callBack);
    virtual void GetIDFV_Ios(GetIDFAAndIDFV callBack);
    virtual void CpKickOffCallBackWithResult(const std::string& result);
    // Distinct from getCii below, which differs in name beyond its case; an override of one does
    // not affect the other.
    virtual int GetCii_Android();
    virtual void OpenServiceView_Mobile();
    virtual std::string GetChannelMsg_Android();
    virtual void CustomService();
    virtual void SetProxyAppsFlyerConversionListener_Android();
    virtual void OpenInnerBrowserNew_Mobile(const std::string& OpenId, SdkCallBack callBack);
    virtual int getCii();
    virtual void SetWebBrowserFunc();
    virtual void UnregisterLifeCycle();
    // Takes the time step as a float; the base ignores it.
    virtual void RegisterUpdate(float dataTime);
    virtual void Unbind_Harmony();

    // These helpers are outside the virtual set, and SetStepAssert is static, so it can be called
    // without a platform object.
    void SetAssert(int type);
    void SetStep(int type);
    static void SetStepAssert(int type, int sdkCode);
};

}  // namespace vorn::platform
