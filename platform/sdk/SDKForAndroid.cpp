/*
 * Sends game requests to the Java activity and turns Java failures into ordinary results. A
 * typical request first runs the base version, which fills the callback slot, then passes a lambda
 * to Java, which runs it under a catch. If the lambda throws, Refused logs the text and, where a
 * kind was given, queues a failure through the listener's hop. Getters go through Ask, which
 * returns a fallback instead. The constructor must have fetched the activity and registered the
 * listener before requests can be answered.
 */
#include "platform/sdk/SDKForAndroid.h"

#include "engine/core/Debug.h"
#include "engine/core/SceneObject.h"
#include "platform/sdk/MainThreadDispatcher.h"
#include "platform/sdk/PlatformCallbackDispatch.h"
#include "platform/sdk/UDebug.h"

namespace vorn::platform {

using engine::java::JavaClassRef;
using engine::java::JavaObjectRef;
using engine::java::JavaProxyPtr;
using engine::java::JavaVM;
using CB = VornUSDKCallback;
using K = FunctionType;

namespace {
// The answer decides who learns of the failure: with a kind, its slot hears Failed later on the
// main thread; with nullopt, the log line is the sole trace.
void Refused(const char* op, const std::string& what, std::optional<FunctionType> answer) {
    engine::Debug::LogError(std::string("VornUSDK ") + op +
                            ": the Java side refused the call: " + what);
    // Going through Hop rather than calling DispatchFailure directly keeps the failure behind
    // results already received and lets the requesting method return before its callback runs. The
    // text is copied into the lambda because the exception that owned it is gone by then.
    if (answer)
        PlatformCallbackListener::Hop(
            [kind = *answer, what] { PlatformCallbackDispatch::DispatchFailure(kind, what); });
}
}  // namespace

// The lambda runs before this returns, so callers may capture their parameters by reference.
// Anything thrown inside it that derives from std::exception counts as a refusal, including an
// error from a ToJson written in the lambda; other exception types pass through. True means that
// the call returned, not that the operation succeeded.
template <class F>
bool SDKForAndroid::Java(const char* op, std::optional<FunctionType> answer, F&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        Refused(op, e.what(), answer);
        return false;
    }
}

// For calls whose value is needed at once. R is named explicitly at most call sites because a
// fallback such as {} gives the compiler nothing to deduce from. No kind is passed on to Refused,
// since the fallback is already the caller's answer.
template <class R, class F>
R SDKForAndroid::Ask(const char* op, R fallback, F&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        Refused(op, e.what(), std::nullopt);
        return fallback;
    }
}

// The order matters: the dispatcher is attached first, so a result arriving right after
// registration has somewhere to go, and the activity is fetched before setlistener is called on
// it.
SDKForAndroid::SDKForAndroid() {
    auto go = engine::SceneObject::Create("VornSdk");
    go->Attach<MainThreadDispatcher>();
    listener = std::make_shared<PlatformCallbackListener>();
    // The two steps are guarded separately, so a failure to get the activity is logged and
    // construction still completes. No slot is told, as no game request is waiting yet.
    Java("currentActivity", std::nullopt, [&] {
        ao = JavaClassRef(JavaVM::kPlayerClass).GetStatic<JavaObjectRef>(JavaVM::kCurrentActivity);
    });
    Java("setlistener", std::nullopt, [&] { ao.Call("setlistener", JavaProxyPtr(listener)); });
}

void SDKForAndroid::LogEvent_Mobile(const std::string& eventName, const TextDict& parameters) {
    SDKBase::LogEvent_Mobile(eventName, parameters);
    // The JSON is built outside the guarded call so that an empty text, treated here as a failed
    // conversion, can stop the event before Java sees it. An empty dictionary is no error unless
    // ToJson gives an empty text for it.
    std::string json = ToJson(parameters);
    if (json.empty()) {
        engine::Debug::LogError("=========> logEvent jsonEncode Error <=========");
        return;
    }
    Java("LogEvent_Mobile", std::nullopt, [&] { ao.Call("LogEvent_Mobile", eventName, json); });
}

void SDKForAndroid::LogPurchaseWithOrderId_Mobile(const std::string& orderId, double amount,
                                                  const std::string& currency,
                                                  const TextDict& parameters) {
    SDKBase::LogPurchaseWithOrderId_Mobile(orderId, amount, currency, parameters);
    std::string json = ToJson(parameters);
    if (json.empty()) {
        engine::Debug::LogError("=========> logEvent jsonEncode Error <=========");
        return;
    }
    // The amount crosses as a double next to the currency text, while the extra parameters share
    // one JSON argument.
    Java("LogPurchaseWithOrderId_Mobile", std::nullopt,
         [&] { ao.Call("LogPurchaseWithOrderId_Mobile", orderId, amount, currency, json); });
}

// Turns event switches into text pairs keyed by the names in marketBundleMap. A bundle with one
// known event set to true and another set to false becomes two pairs with the values "true" and
// "false".
void SDKForAndroid::SetDisableMarketEvent_Android(const MarketEventBundle& bundle) {
    SDKBase::SetDisableMarketEvent_Android(bundle);
    TextDict dict;
    for (auto& [event, off] : bundle) {
        auto it = marketBundleMap.find(event);
        // Events without a name in the map are left out, while the remaining ones are still sent.
        // The flag goes as text because TextDict holds text values.
        if (it != marketBundleMap.end()) dict.emplace_back(it->second, off ? "true" : "false");
    }
    std::string json = ToJson(dict);
    if (json.empty()) {
        UDebug::LogError("========> 屏蔽市场插件SDK默认埋点转化JSON失败 <===========");
        return;
    }
    Java("SetDisableMarketEvent", std::nullopt, [&] { ao.Call("SetDisableMarketEvent", json); });
}

void SDKForAndroid::Init(SdkCallBack callBack) {
    // The callback is stored before the Java call so that even a refusal finds it in the slot. The
    // same order holds in the other callback operations below.
    SDKBase::Init(std::move(callBack));
    Java("Init", K::Init, [&] { ao.Call("Init"); });
}

std::string SDKForAndroid::GetProtocolResult_Mobile() {
    return Ask<std::string>("GetProtocolResult_Mobile", {},
                            [&] { return ao.Call<std::string>("GetProtocolResult_Mobile"); });
}

void SDKForAndroid::SetAgreeProtocol_Mobile() {
    // No callback is taken here, yet a refusal is still reported under the AgreeProtocol kind.
    Java("SetAgreeProtocol", K::AgreeProtocol, [&] { ao.Call("SetAgreeProtocol"); });
}

void SDKForAndroid::Login() {
    SDKBase::Login();
    Java("Login", K::Login, [&] { ao.Call("Login"); });
}

// The base records the order and fills the payment slot before Java is called, so a refusal under
// K::Pay has a callback to reach.
void SDKForAndroid::pay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo,
                        PayStateCallBack callBack) {
    SDKBase::pay(orderInfo, roleInfo, std::move(callBack));
    // Both records are converted inside the guarded lambda, so an exception from either conversion
    // is logged and answered as a refused payment instead of escaping to the game.
    Java("pay", K::Pay, [&] { ao.Call("pay", ToJson(orderInfo), ToJson(roleInfo)); });
}

void SDKForAndroid::logout() {
    SDKBase::logout();
    Java("logout", K::Logout, [&] { ao.Call("logout"); });
}

void SDKForAndroid::Exit_Android() {
    SDKBase::Exit_Android();
    Java("Exit", K::Exit, [&] { ao.Call("Exit"); });
}

void SDKForAndroid::switchAccount() {
    SDKBase::switchAccount();
    UDebug::Log("android: switchAccount:");
    // The second trace is written just when Java returned normally, so the first one without it in
    // the log marks a refused call.
    if (Java("switchAccount", K::Switch, [&] { ao.Call("switchAccount"); }))
        UDebug::Log("android: switchAccount:111");
}

void SDKForAndroid::ShowUserCenter() {
    SDKBase::ShowUserCenter();
    Java("ShowUserCenter", K::ShowUserCenter, [&] { ao.Call("ShowUserCenter"); });
}

void SDKForAndroid::EnterGame(const GameRoleInfo& roleInfo) {
    SDKBase::EnterGame(roleInfo);
    // The role reports carry no kind: there is no slot for their outcome, so a refusal ends with
    // the error log and the game carries on.
    Java("EnterGame", std::nullopt, [&] { ao.Call("EnterGame", ToJson(roleInfo)); });
}

void SDKForAndroid::CreateRole(const GameRoleInfo& roleInfo) {
    SDKBase::CreateRole(roleInfo);
    Java("CreateRole", std::nullopt, [&] { ao.Call("CreateRole", ToJson(roleInfo)); });
}

void SDKForAndroid::RoleLevelUp(const GameRoleInfo& roleInfo) {
    SDKBase::RoleLevelUp(roleInfo);
    Java("RoleLevelUp", std::nullopt, [&] { ao.Call("RoleLevelUp", ToJson(roleInfo)); });
}

void SDKForAndroid::PostSplashScreenEndSuccess_Ios() {}
// Answers empty without asking Java, so no refusal can be logged here.
std::string SDKForAndroid::GetDeviceNum() {
    return {};
}

std::string SDKForAndroid::GetChannelName() {
    return Ask<std::string>("GetChannelName", {},
                            [&] { return ao.Call<std::string>("GetChannelName"); });
}

std::string SDKForAndroid::GetSdkId_Ios() {
    return {};
}

// The Java method is named without the platform suffix. The texts given to ao.Call must match the
// Java side exactly, so they cannot be derived from the C++ names.
void SDKForAndroid::GetGAID_Android(SdkCallBack callBack) {
    SDKBase::GetGAID_Android(std::move(callBack));
    Java("GetGAID", K::GetGaid, [&] { ao.Call("GetGAID"); });
}

std::string SDKForAndroid::GetChannelSdkVersionName_Mobile() {
    return Ask<std::string>("GetChannelSdkVersionName_Mobile", {}, [&] {
        return ao.Call<std::string>("GetChannelSdkVersionName_Mobile");
    });
}

bool SDKForAndroid::IsChannelHasExitDialog_Android() {
    return Ask<bool>("IsChannelHasExitDialog_Android", false,
                     [&] { return ao.Call<bool>("IsChannelHasExitDialog_Android"); });
}

bool SDKForAndroid::CallExtendApi_Android(int extendType) {
    // False covers both a negative answer from Java and a call that threw; the log tells them
    // apart.
    return Ask<bool>("CallExtendApi_Android", false,
                     [&] { return ao.Call<bool>("CallExtendApi_Android", extendType); });
}

void SDKForAndroid::GetOAID_Android(SdkCallBack callBack) {
    SDKBase::GetOAID_Android(std::move(callBack));
    Java("GetOAID_Android", K::GetOAID, [&] { ao.Call("GetOAID_Android"); });
}

// Filters combinations of platform and content before anything is sent. Facebook with text stops
// at the first check, Twitter with a link or text at the second; Twitter with another type, or
// Facebook with a link, goes on to the conversion.
void SDKForAndroid::Share_Mobile(const ShareInfo& shareInfo, SdkCallBack callBack) {
    SDKBase::Share_Mobile(shareInfo, std::move(callBack));
    auto platform = shareInfo.sharePlatform;
    auto type = shareInfo.shareType;
    if (platform == SharePlatform::FaceBook && type == ShareType::VornUSDKShareTypeText) {
        UDebug::LogError("========> Facebook 不支持文本分享 <=========");
        return;
    }
    if (platform == SharePlatform::Tweets &&
        (type == ShareType::VornUSDKShareTypeLink || type == ShareType::VornUSDKShareTypeText)) {
        UDebug::LogError("===========> Twitter 仅支持图片分享 <===========");
        return;
    }
    // Converted ahead of the call because an empty text stops the request here, whereas pay passes
    // its converted texts straight on.
    std::string json = ToJson(shareInfo);
    if (json.empty()) {
        UDebug::Log("=================> 解析分享模型失败 <=================");
        return;
    }
    Java("Share_Mobile", K::Share, [&] { ao.Call("Share_Mobile", json); });
}

void SDKForAndroid::AddPicToAlbum_Mobile(const std::string& imagePath,
                                         const std::string& albumName) {
    SDKBase::AddPicToAlbum_Mobile(imagePath, albumName);
    // Without a slot for the outcome, the caller cannot learn from this method whether the picture
    // was saved.
    Java("AddPicToAlbum_Mobile", std::nullopt,
         [&] { ao.Call("AddPicToAlbum_Mobile", imagePath, albumName); });
}

void SDKForAndroid::OpenInnerBrowser_Mobile(const std::string& OpenId, SdkCallBack callBack) {
    SDKBase::OpenInnerBrowser_Mobile(OpenId, std::move(callBack));
    Java("OpenInnerBrowser_Mobile", K::OpenInnerBrowser,
         [&] { ao.Call("OpenInnerBrowser_Mobile", OpenId); });
}

void SDKForAndroid::ShowAdBanner_Android(const std::string& bannerID, SdkCallBack callBack) {
    SDKBase::ShowAdBanner_Android(bannerID, std::move(callBack));
    Java("ShowAdBanner", K::ShowAdBanner, [&] { ao.Call("ShowAdBanner", bannerID); });
}

void SDKForAndroid::ShowAdInterstialBanner_Android(const std::string& interstialId,
                                                   SdkCallBack callBack) {
    SDKBase::ShowAdInterstialBanner_Android(interstialId, std::move(callBack));
    Java("ShowAdInterstialBanner", K::ShowAdInterstialBanner,
         [&] { ao.Call("ShowAdInterstialBanner", interstialId); });
}

void SDKForAndroid::ShowAdVideo_Mobile(const std::string& videoID, SdkCallBack callBack) {
    SDKBase::ShowAdVideo_Mobile(videoID, std::move(callBack));
    // The kind passed here has to belong to the slot the base just filled; a mismatched pair would
    // send the failure to another operation's callback.
    Java("ShowAdVideo_Mobile", K::ShowAdVideo, [&] { ao.Call("ShowAdVideo_Mobile", videoID); });
}

void SDKForAndroid::HideAdBanner_Android() {
    SDKBase::HideAdBanner_Android();
    Java("HideAdBanner_Android", std::nullopt, [&] { ao.Call("HideAdBanner_Android"); });
}

void SDKForAndroid::GetGoogleSkuDetailsList_Android(const std::string& gameGoods,
                                                    SdkCallBack callBack) {
    SDKBase::GetGoogleSkuDetailsList_Android(gameGoods, std::move(callBack));
    // The goods text is handed over as received, with no conversion or check on this side.
    Java("GetGoogleSkuDetailsList", K::GetGoogleSkuDetails,
         [&] { ao.Call("GetGoogleSkuDetailsList", gameGoods); });
}

std::string SDKForAndroid::GetAppsflyerUID_Android() {
    return Ask<std::string>("GetAppsflyerUID", {},
                            [&] { return ao.Call<std::string>("GetAppsflyerUID"); });
}

void SDKForAndroid::ReportAccountInfo_Android(const std::string& serverId,
                                              const std::string& serverName,
                                              const std::string& roleId,
                                              const std::string& roleName,
                                              const std::string& cpExt) {
    SDKBase::ReportAccountInfo_Android(serverId, serverName, roleId, roleName, cpExt);
    Java("ReportAccountInfo", std::nullopt,
         [&] { ao.Call("ReportAccountInfo", serverId, serverName, roleId, roleName, cpExt); });
}

void SDKForAndroid::GetAppSetId_Android(SdkCallBack callBack) {
    SDKBase::GetAppSetId_Android(std::move(callBack));
    Java("GetAppSetId", K::GetAppSetId, [&] { ao.Call("GetAppSetId"); });
}

// Reads the kept record instead of calling Java, so the value is that of the latest login or
// account-switch result. Main thread, like the record itself.
std::string SDKForAndroid::GetUserName() {
    return userInfo->userName;
}
std::string SDKForAndroid::GetUserId() {
    return userInfo->userId;
}

int SDKForAndroid::GetChannelId() {
    // Zero is also the fallback, so a caller cannot tell a refused call from a channel whose id is
    // 0.
    return Ask<int>("GetChannelId", 0, [&] { return ao.Call<int>("GetChannelId"); });
}

std::string SDKForAndroid::GetProjectId() {
    return Ask<std::string>("GetProjectId", {},
                            [&] { return ao.Call<std::string>("GetProjectId"); });
}

void SDKForAndroid::CancelAccount_Mobile() {
    // The base version is empty, so it is not called; the result is reported under AccountCancel,
    // a kind whose name differs from the operation's.
    Java("CancelAccount_Mobile", K::AccountCancel, [&] { ao.Call("CancelAccount_Mobile"); });
}

void SDKForAndroid::ShowScanViewWithExt_Mobile(const std::string& exit) {
    Java("ShowScanViewWithExt_Mobile", std::nullopt,
         [&] { ao.Call("ShowScanViewWithExt_Mobile", exit); });
}

void SDKForAndroid::LogoutAndSowLoginView_Ios() {}

void SDKForAndroid::GetAppsflyerOneLinkUrl_Android(const TextDict& bundle, SdkCallBack callBack) {
    SDKBase::GetAppsflyerOneLinkUrl_Android(bundle, std::move(callBack));
    // The dictionary is converted after the callback is stored; an empty conversion is logged and
    // the Java method is not called.
    std::string json = ToJson(bundle);
    if (json.empty()) {
        UDebug::LogError("========> getAppsflyerOneLinkUrl转化JSON失败 <===========");
        return;
    }
    Java("GetAppsflyerOneLinkUrl_Android", K::GetAppsflyerOneLinkUrl,
         [&] { ao.Call("GetAppsflyerOneLinkUrl_Android", json); });
}

std::string SDKForAndroid::GetAppsflyerOneLinkData_Android() {
    return Ask<std::string>("GetAppsflyerOneLinkData_Android", {}, [&] {
        return ao.Call<std::string>("GetAppsflyerOneLinkData_Android");
    });
}

void SDKForAndroid::CpKickOffCallBackWithResult(const std::string& result) {
    SDKBase::CpKickOffCallBackWithResult(result);
    Java("CpKickOffCallBackWithResult", std::nullopt,
         [&] { ao.Call("CpKickOffCallBackWithResult", result); });
}

namespace {
// Used instead of Ask so that the failure text is written to both logs with a wording of its own
// for each caller. Like Ask, it handles std::exception and queues nothing; the returned 0 may be a
// real value or a failure.
int CiiOrZero(const JavaObjectRef& ao, const char* method, const char* failText) {
    try {
        return ao.Call<int>(method);
    } catch (const std::exception& e) {
        std::string line = std::string(failText) + e.what();
        UDebug::LogError(line);
        engine::Debug::LogError(line);
        return 0;
    }
}
}  // namespace

int SDKForAndroid::GetCii_Android() {
    return CiiOrZero(ao, "GetCii", "========> GetCii_Android 获取Cii失败 <=========");
}

int SDKForAndroid::getCii() {
    // Java method names are case-sensitive, so this reaches a different method from the "GetCii"
    // used above; the two texts must not be merged.
    return CiiOrZero(ao, "getCii", "========> getCii 获取Cii失败 <=========");
}

void SDKForAndroid::OpenServiceView_Mobile() {
    SDKBase::OpenServiceView_Mobile();
    Java("OpenServiceView_Mobile", std::nullopt, [&] { ao.Call("OpenServiceView_Mobile"); });
}

std::string SDKForAndroid::GetChannelMsg_Android() {
    return Ask<std::string>("GetChannelMsg_Android", {},
                            [&] { return ao.Call<std::string>("GetChannelMsg_Android"); });
}

void SDKForAndroid::CustomService() {
    // Opens the same Java view as OpenServiceView_Mobile but skips that operation's base log line.
    // A refusal is logged under the shared Java name, so the log does not show which of the two
    // was called.
    Java("OpenServiceView_Mobile", std::nullopt, [&] { ao.Call("OpenServiceView_Mobile"); });
}

void SDKForAndroid::SetProxyAppsFlyerConversionListener_Android() {
    Java("SetProxyAppsFlyerConversionListener_Android", std::nullopt,
         [&] { ao.Call("SetProxyAppsFlyerConversionListener_Android"); });
}

void SDKForAndroid::OpenInnerBrowserNew_Mobile(const std::string& OpenId, SdkCallBack callBack) {
    // The new browser has its own slot and kind, so its result cannot be taken for that of
    // OpenInnerBrowser_Mobile even when both are open.
    SDKBase::OpenInnerBrowserNew_Mobile(OpenId, std::move(callBack));
    Java("OpenInnerBrowserNew_Mobile", K::OpenInnerBrowserNew,
         [&] { ao.Call("OpenInnerBrowserNew_Mobile", OpenId); });
}

}  // namespace vorn::platform
