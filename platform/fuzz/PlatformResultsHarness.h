#pragma once

// A platform result under arbitrary kind, code and message, as the Java listener hands it on:
// it reaches at most one callback slot and throws nothing; a login success either fills the
// kept user record and reports it, or is reported as a failure. The kind's name parses back to
// the kind. Input layout: one byte for the kind, four for the code, the rest the message. Used
// by the fuzz target and, over the committed corpus, by an ordinary test.

#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "platform/sdk/FunctionType.h"
#include "platform/sdk/PlatformCallbackDispatch.h"
#include "platform/sdk/SDKBase.h"
#include "platform/sdk/VornUSDKCallback.h"

namespace vorn::platform::fuzz {

inline std::string RunPlatformResultsHarness(std::span<const uint8_t> bytes) {
    using CB = VornUSDKCallback;
    if (bytes.size() < 5) return {};
    const auto kind = static_cast<FunctionType>(1 + bytes[0] % 31);
    int32_t code = 0;
    std::memcpy(&code, bytes.data() + 1, 4);
    const std::string msg(reinterpret_cast<const char*>(bytes.data() + 5), bytes.size() - 5);

    if (ParseFunctionType(FunctionTypeName(kind)) != kind) return "the kind's name does not parse";
    if (ParseFunctionType(std::to_string(static_cast<int>(kind))) != kind)
        return "the kind's number does not parse";
    ParseFunctionType(msg);

    int calls = 0;
    bool loginSucceeded = false;
    auto count = [&calls](EPcsdkErrorCode, const std::string&) { ++calls; };
    for (auto* slot : {&CB::OnProtocolAgreeCallBack,
                       &CB::OnInitCallBack,
                       &CB::OnLogoutCallBack,
                       &CB::OnShowUserCenterCallBack,
                       &CB::OnGetGaidCallBack,
                       &CB::OnGetOAIDCallBack,
                       &CB::OnShareCallBack,
                       &CB::OpenInnerBrowserCallBack,
                       &CB::OnShowAdBannerCallBack,
                       &CB::OnShowAdInterstialBannerCallBack,
                       &CB::OnShowAdVideoSdkCallBack,
                       &CB::OnGetGoogleSkuDetailsCallBack,
                       &CB::OnGetAppSetIdCallBack,
                       &CB::OnGetAppsflyerOneLinkUrlCallBack,
                       &CB::OnCpKickOffCallBack,
                       &CB::OnExitCallBack,
                       &CB::OnAccountCancelCallBack,
                       &CB::OnAccountUnCanncelCallBack,
                       &CB::OnOpenInnerBrowserNewCallBack,
                       &CB::OnUnBindHarmonyCallBack})
        *slot = count;
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<UserInfo> user,
                                   const std::string&, bool) {
        ++calls;
        loginSucceeded = c == EPcsdkErrorCode::Success && user != nullptr;
    };
    CB::OnPayStateCallBack = [&](EPcsdkErrorCode, std::shared_ptr<VornUPaymentOrder>,
                                 const std::string&) { ++calls; };
    CB::OnAppsFlyerConversionCallBack = [&](int, const std::string&, const std::string&) {
        ++calls;
    };
    auto ids = [&](EPcsdkErrorCode, const std::string&, const std::string&, const std::string&) {
        ++calls;
    };
    CB::OnGetIDEACallBack = ids;
    CB::OnGetIDFVCallBack = ids;

    std::string fault;
    try {
        PlatformCallbackDispatch::Dispatch(kind, code, msg);
    } catch (const std::exception& e) {
        fault = std::string("threw: ") + e.what();
    }
    if (fault.empty() && calls > 1) fault = "more than one slot called";
    if (fault.empty() && (kind == FunctionType::Login || kind == FunctionType::Switch) &&
        code == 0 && calls != 1)
        fault = "a login result reached no slot";
    if (fault.empty() && loginSucceeded && !SDKBase::userInfo) fault = "success without a user";
    CB::Clear();
    return fault;
}

}  // namespace vorn::platform::fuzz
