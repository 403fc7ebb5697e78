/*
 * Provides the storage for the SDK's callback slots and empties them all in one call. The slots
 * are static, so the whole process shares one set, and a callback stays in place until it is
 * replaced or Clear runs. Callbacks still waiting for payments are handled by PendingPayments,
 * which Clear empties too.
 */
#include "platform/sdk/VornUSDKCallback.h"

#include "engine/core/MainThreadCheck.h"
#include "platform/sdk/PendingPayments.h"

namespace vorn::platform {

using C = VornUSDKCallback;
// A default-built std::function is empty, and Invoke skips an empty slot, so a result that arrives
// before its slot is set is dropped.
C::SdkCallBack C::OnProtocolAgreeCallBack;
C::SdkCallBack C::OnInitCallBack;
C::LoginStateCallBack C::OnLoginStateCallBack;
C::PayStateCallBack C::OnPayStateCallBack;
C::SdkCallBack C::OnLogoutCallBack;
C::SdkCallBack C::OnShowUserCenterCallBack;
C::SdkCallBack C::OnGetGaidCallBack;
C::SdkCallBack C::OnGetOAIDCallBack;
C::SdkCallBack C::OnShareCallBack;
C::SdkCallBack C::OpenInnerBrowserCallBack;
C::SdkCallBack C::OnShowAdBannerCallBack;
C::SdkCallBack C::OnShowAdInterstialBannerCallBack;
C::SdkCallBack C::OnShowAdVideoSdkCallBack;
C::SdkCallBack C::OnGetGoogleSkuDetailsCallBack;
C::SdkCallBack C::OnGetAppSetIdCallBack;
C::SdkCallBack C::OnGetAppsflyerOneLinkUrlCallBack;
C::GetIDFAAndIDFV C::OnGetIDEACallBack;
C::GetIDFAAndIDFV C::OnGetIDFVCallBack;
C::SdkCallBack C::OnCpKickOffCallBack;
C::SdkCallBack C::OnExitCallBack;
C::SdkCallBack C::OnAccountCancelCallBack;
C::SdkCallBack C::OnAccountUnCanncelCallBack;
// This type takes the code as a plain int, not as EPcsdkErrorCode.
C::AppsFlyerConversionCallBacck C::OnAppsFlyerConversionCallBack;
C::SdkCallBack C::OnOpenInnerBrowserNewCallBack;
C::SdkCallBack C::OnUnBindHarmonyCallBack;

void VornUSDKCallback::Clear() {
    // The slots have no lock; staying on one thread is what protects them.
    VORN_MAIN_THREAD_ONLY("VornUSDKCallback::Clear");
    // The braces need pointers of a single type, so only the 20 SdkCallBack slots fit here; the
    // other five are reset below. A new slot must be added by hand, or its callback and whatever
    // it captured outlive Clear.
    for (auto* slot : {&OnProtocolAgreeCallBack,
                       &OnInitCallBack,
                       &OnLogoutCallBack,
                       &OnShowUserCenterCallBack,
                       &OnGetGaidCallBack,
                       &OnGetOAIDCallBack,
                       &OnShareCallBack,
                       &OpenInnerBrowserCallBack,
                       &OnShowAdBannerCallBack,
                       &OnShowAdInterstialBannerCallBack,
                       &OnShowAdVideoSdkCallBack,
                       &OnGetGoogleSkuDetailsCallBack,
                       &OnGetAppSetIdCallBack,
                       &OnGetAppsflyerOneLinkUrlCallBack,
                       &OnCpKickOffCallBack,
                       &OnExitCallBack,
                       &OnAccountCancelCallBack,
                       &OnAccountUnCanncelCallBack,
                       &OnOpenInnerBrowserNewCallBack,
                       &OnUnBindHarmonyCallBack})
        *slot = nullptr;
    OnLoginStateCallBack = nullptr;
    OnPayStateCallBack = nullptr;
    // Emptying the pay slot does not touch these, so they need a call of their own.
    PendingPayments::Clear();
    OnGetIDEACallBack = nullptr;
    OnGetIDFVCallBack = nullptr;
    OnAppsFlyerConversionCallBack = nullptr;
}

}  // namespace vorn::platform
