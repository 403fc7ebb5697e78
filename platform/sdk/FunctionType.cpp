/*
 * Maps platform result kinds to names and back through one table, where a kind's position is its
 * enum value less one.
 */
#include "platform/sdk/FunctionType.h"

#include <charconv>

namespace vorn::platform {
namespace {
// The order must follow the enum, whose values run from 1 without gaps: Init = 1 sits at index 0,
// OpenInnerBrowserNew = 31 at index 30. A name left out or misplaced would shift the meaning of
// those after it.
constexpr const char* kNames[] = {
    "Init",
    "Login",
    "Switch",
    "Pay",
    "Logout",
    "ShowUserCenter",
    "GetGaid",
    "GetOAID",
    "Share",
    "OpenInnerBrowser",
    "ShowAdBanner",
    "ShowAdInterstialBanner",
    "ShowAdVideo",
    "GetGoogleSkuDetails",
    "GetAppSetId",
    "GetAppsflyerOneLinkUrl",
    "GetIDEA",
    "GetIDFV",
    "CpKickOffCallBackWith",
    "ScreenShotCallBack",
    "AccountCancel",
    "LoginInvalid",
    "AgreeProtocol",
    "AccountUnCanncel",
    "TrackDataCallBack",
    "GlobalBindStateCallBack",
    "GlobalBindAccountCallBack",
    "AdPlayCallBack",
    "Exit",
    "setProxyAppsFlyerConversionListener",
    "OpenInnerBrowserNew",
};
constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);
}  // namespace

const char* FunctionTypeName(FunctionType kind) {
    int v = static_cast<int>(kind);
    // A value outside the table gives an empty string, not null, so callers can append the result
    // to a std::string.
    return v >= 1 && v <= kCount ? kNames[v - 1] : "";
}

std::optional<FunctionType> ParseFunctionType(std::string_view text) {
    for (int i = 0; i < kCount; ++i)
        if (text == kNames[i]) return static_cast<FunctionType>(i + 1);
    // Numbers are tried only after the names. "7" and "007" both give GetGaid; "0", "32", "7x" and
    // "0007" give nothing.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > kCount)
        return std::nullopt;
    return static_cast<FunctionType>(v);
}

}  // namespace vorn::platform
