#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/sdk/SdkEnums.h"
#include "platform/sdk/SdkRecords.h"

namespace vorn::platform {

// The callback slots of the platform SDK's results, one per result kind. Each holds one
// callback (setting replaces); dispatching does not empty them. Owned by the main thread: the
// operations that set them and the dispatch that calls them both run there.
class VornUSDKCallback {
public:
    using SdkCallBack = std::function<void(EPcsdkErrorCode code, const std::string& msg)>;
    using LoginStateCallBack =
        std::function<void(EPcsdkErrorCode code, std::shared_ptr<UserInfo> userInfo,
                           const std::string& msg, bool isSwitchAccount)>;
    using PayStateCallBack = std::function<void(
        EPcsdkErrorCode code, std::shared_ptr<VornUPaymentOrder> order, const std::string& msg)>;
    using AppsFlyerConversionCallBacck =
        std::function<void(int code, const std::string& funName, const std::string& msg)>;
    using GetIDFAAndIDFV = std::function<void(EPcsdkErrorCode code, const std::string& first,
                                              const std::string& current, const std::string& msg)>;

    static SdkCallBack OnProtocolAgreeCallBack;
    static SdkCallBack OnInitCallBack;
    static LoginStateCallBack OnLoginStateCallBack;
    static PayStateCallBack OnPayStateCallBack;
    static SdkCallBack OnLogoutCallBack;
    static SdkCallBack OnShowUserCenterCallBack;
    static SdkCallBack OnGetGaidCallBack;
    static SdkCallBack OnGetOAIDCallBack;
    static SdkCallBack OnShareCallBack;
    static SdkCallBack OpenInnerBrowserCallBack;
    static SdkCallBack OnShowAdBannerCallBack;
    static SdkCallBack OnShowAdInterstialBannerCallBack;
    static SdkCallBack OnShowAdVideoSdkCallBack;
    static SdkCallBack OnGetGoogleSkuDetailsCallBack;
    static SdkCallBack OnGetAppSetIdCallBack;
    static SdkCallBack OnGetAppsflyerOneLinkUrlCallBack;
    static GetIDFAAndIDFV OnGetIDEACallBack;
    static GetIDFAAndIDFV OnGetIDFVCallBack;
    static SdkCallBack OnCpKickOffCallBack;
    static SdkCallBack OnExitCallBack;
    static SdkCallBack OnAccountCancelCallBack;
    static SdkCallBack OnAccountUnCanncelCallBack;
    static AppsFlyerConversionCallBacck OnAppsFlyerConversionCallBack;
    static SdkCallBack OnOpenInnerBrowserNewCallBack;
    static SdkCallBack OnUnBindHarmonyCallBack;

    // Calls the slot, when set, through a copy: a callback may replace its own slot while it
    // runs (a failed login retried from inside its callback sets a new handler).
    template <class Slot, class... A>
    static void Invoke(const Slot& slot, A&&... args) {
        if (!slot) return;
        Slot running = slot;
        running(std::forward<A>(args)...);
    }

    // Empties every slot (tests, and a process that starts the bridge afresh).
    static void Clear();
};

}  // namespace vorn::platform
