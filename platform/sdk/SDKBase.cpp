/*
 * Supplies the default behaviour that platform classes build on. Operations with a callback move
 * it into a static slot of VornUSDKCallback, from which a later result can be delivered; no
 * platform call is made here. An override therefore calls the base version first, so that the slot
 * is filled before its own request goes out. Payments are also recorded in PendingPayments under
 * the order's cpOrder. The slots and the user record are static, so they are shared by the whole
 * process rather than held per instance.
 */
#include "platform/sdk/SDKBase.h"

#include "engine/core/Debug.h"
#include "platform/sdk/PendingPayments.h"
#include "platform/sdk/UDebug.h"

namespace vorn::platform {

using CB = VornUSDKCallback;

// Created during static initialisation with an empty record, so the getters of a derived class can
// dereference it before any login result has arrived.
std::shared_ptr<UserInfo> SDKBase::userInfo = std::make_shared<UserInfo>();

// Fills the event-to-name table that a derived class uses to translate event switches into text
// keys.
SDKBase::SDKBase() {
    // The bound is inclusive, so values 0 to 9 give ten entries. An enum member with a value above
    // 9 would be missing from the map until this bound is raised.
    for (int i = 0; i <= 9; ++i) {
        auto e = static_cast<MARKET_EVENT>(i);
        marketBundleMap[e] = MARKET_EVENTName(e);
    }
}

void SDKBase::LogEvent_Mobile(const std::string&, const TextDict&) {
    UDebug::Log("LogEvent_Mobile");
}
void SDKBase::LogPurchaseWithOrderId_Mobile(const std::string&, double, const std::string&,
                                            const TextDict&) {
    UDebug::Log("LogPurchaseWithOrderId_Mobil");
}
void SDKBase::SetDisableMarketEvent_Android(const MarketEventBundle&) {
    engine::Debug::Log("SetDisableMarketEvent_Android=====Base");
}
// There is one slot per operation, not a queue: a second Init before the first result replaces the
// first callback. The other callback operations below follow the same rule.
void SDKBase::Init(SdkCallBack callBack) {
    UDebug::Log("Init======Base");
    CB::OnInitCallBack = std::move(callBack);
}
std::string SDKBase::GetProtocolResult_Mobile() {
    return {};
}
void SDKBase::SetAgreeProtocol_Mobile() {}
void SDKBase::Login() {
    UDebug::Log("login======Base");
}
// The callback is kept twice: once in PendingPayments under this order's cpOrder, and once in the
// general payment slot, which the next payment overwrites.
void SDKBase::pay(const OrderInfo& orderInfo, const GameRoleInfo&, PayStateCallBack callBack) {
    UDebug::Log("pay======Base");
    // This must stay ahead of the next line. Add is given callBack while it still holds its
    // target; after the move its content is unspecified, so swapping the two lines could record an
    // order without a usable callback.
    PendingPayments::Add(orderInfo.cpOrder, callBack);
    CB::OnPayStateCallBack = std::move(callBack);
}
void SDKBase::logout() {
    UDebug::Log("logout======Base");
}
void SDKBase::Exit_Android() {
    UDebug::Log("Exit======Base");
}
void SDKBase::switchAccount() {
    UDebug::Log("switchAccount======Base");
}
void SDKBase::ShowUserCenter() {
    UDebug::Log("ShowUserCenter======Base");
}
void SDKBase::EnterGame(const GameRoleInfo&) {
    UDebug::Log("EnterGame======Base");
}
void SDKBase::CreateRole(const GameRoleInfo&) {
    UDebug::Log("CreateRole======Base");
}
void SDKBase::RoleLevelUp(const GameRoleInfo&) {
    UDebug::Log("RoleLevelUp======Base");
}
void SDKBase::PostSplashScreenEndSuccess_Ios() {}
// An empty text is the answer of a platform that has no such value, so callers must be ready for
// it.
std::string SDKBase::GetDeviceNum() {
    return {};
}
std::string SDKBase::GetChannelName() {
    return {};
}
std::string SDKBase::GetSdkId_Ios() {
    return {};
}
void SDKBase::GetGAID_Android(SdkCallBack callBack) {
    UDebug::Log("GetGAID_Android======Base");
    CB::OnGetGaidCallBack = std::move(callBack);
}
std::string SDKBase::GetChannelSdkVersionName_Mobile() {
    return {};
}
// False tells the caller that the channel brings no exit dialog of its own.
bool SDKBase::IsChannelHasExitDialog_Android() {
    return false;
}
bool SDKBase::CallExtendApi_Android(int) {
    return false;
}
void SDKBase::GetOAID_Android(SdkCallBack callBack) {
    UDebug::Log("GetOAID_Android======Base");
    CB::OnGetOAIDCallBack = std::move(callBack);
}
// The share content is ignored at this level; only the callback is kept.
void SDKBase::Share_Mobile(const ShareInfo&, SdkCallBack callBack) {
    UDebug::Log("Share_Mobile======Base");
    CB::OnShareCallBack = std::move(callBack);
}
void SDKBase::AddPicToAlbum_Mobile(const std::string&, const std::string&) {
    UDebug::Log("AddPicToAlbum_Mobile======Base");
}
void SDKBase::OpenInnerBrowser_Mobile(const std::string&, SdkCallBack callBack) {
    UDebug::Log("OpenInnerBrowser_Mobile======Base");
    CB::OpenInnerBrowserCallBack = std::move(callBack);
}
void SDKBase::ShowAdBanner_Android(const std::string&, SdkCallBack callBack) {
    UDebug::Log("ShowAdBanner_Android======Base");
    CB::OnShowAdBannerCallBack = std::move(callBack);
}
void SDKBase::ShowAdInterstialBanner_Android(const std::string&, SdkCallBack callBack) {
    UDebug::Log("ShowAdInterstialBanner_Android======Base");
    CB::OnShowAdInterstialBannerCallBack = std::move(callBack);
}
void SDKBase::ShowAdVideo_Mobile(const std::string&, SdkCallBack callBack) {
    UDebug::Log("ShowAdVideo_Mobile=====Base");
    CB::OnShowAdVideoSdkCallBack = std::move(callBack);
}
void SDKBase::HideAdBanner_Android() {
    UDebug::Log("HideAdBanner_Android=====Base");
}
void SDKBase::GetGoogleSkuDetailsList_Android(const std::string&, SdkCallBack callBack) {
    UDebug::Log("GetGoogleSkuDetailsList_Android=====Base");
    CB::OnGetGoogleSkuDetailsCallBack = std::move(callBack);
}
std::string SDKBase::GetAppsflyerUID_Android() {
    return {};
}
void SDKBase::ReportAccountInfo_Android(const std::string&, const std::string&, const std::string&,
                                        const std::string&, const std::string&) {
    UDebug::Log("ReportAccountInfo_Android======Base");
}
void SDKBase::GetAppSetId_Android(SdkCallBack callBack) {
    UDebug::Log("GetAppSetId_Android======Base");
    CB::OnGetAppSetIdCallBack = std::move(callBack);
}
// The base answers empty even when userInfo is filled; reading the kept record is left to the
// override.
std::string SDKBase::GetUserName() {
    return {};
}
std::string SDKBase::GetUserId() {
    return {};
}
int SDKBase::GetChannelId() {
    return 0;
}
std::string SDKBase::GetProjectId() {
    return {};
}
void SDKBase::CancelAccount_Mobile() {}
void SDKBase::ShowScanViewWithExt_Mobile(const std::string&) {}
void SDKBase::LogoutAndSowLoginView_Ios() {}
void SDKBase::GetAppsflyerOneLinkUrl_Android(const TextDict&, SdkCallBack callBack) {
    UDebug::Log("GetAppsflyerOneLinkUrl_Android=====Base");
    CB::OnGetAppsflyerOneLinkUrlCallBack = std::move(callBack);
}
std::string SDKBase::GetAppsflyerOneLinkData_Android() {
    return {};
}
// This and GetIDFV_Ios take the GetIDFAAndIDFV callback type instead of SdkCallBack, and each has
// a slot of its own, so the two requests can be outstanding together.
void SDKBase::GetIDEA_Ios(GetIDFAAndIDFV callBack) {
    UDebug::Log("GetIDEA_Ios=====Base");
    CB::OnGetIDEACallBack = std::move(callBack);
}
void SDKBase::GetIDFV_Ios(GetIDFAAndIDFV callBack) {
    UDebug::Log("GetIDFV_Ios=====Base");
    CB::OnGetIDFVCallBack = std::move(callBack);
}
void SDKBase::CpKickOffCallBackWithResult(const std::string&) {
    UDebug::Log("CpKickOffCallBackWithResult=====Base");
}
int SDKBase::GetCii_Android() {
    return 0;
}
void SDKBase::OpenServiceView_Mobile() {
    UDebug::Log("OpenServiceView_Mobile");
}
std::string SDKBase::GetChannelMsg_Android() {
    return {};
}
void SDKBase::CustomService() {}
void SDKBase::SetProxyAppsFlyerConversionListener_Android() {}
// This slot is separate from the one OpenInnerBrowser_Mobile fills, so neither operation replaces
// the other's callback.
void SDKBase::OpenInnerBrowserNew_Mobile(const std::string&, SdkCallBack callBack) {
    UDebug::Log("OnOpenInnerBrowserNewCallBack======Base");
    CB::OnOpenInnerBrowserNewCallBack = std::move(callBack);
}
int SDKBase::getCii() {
    return 0;
}
// This and the next three are empty defaults, so a platform without such hooks need not override
// them.
void SDKBase::SetWebBrowserFunc() {}
void SDKBase::UnregisterLifeCycle() {}
void SDKBase::RegisterUpdate(float) {}
void SDKBase::Unbind_Harmony() {}

// The last three are not virtual: a derived class cannot change what a call through SDKBase does,
// which is nothing.
void SDKBase::SetAssert(int) {}
void SDKBase::SetStep(int) {}
void SDKBase::SetStepAssert(int, int) {}

}  // namespace vorn::platform
