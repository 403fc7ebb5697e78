#pragma once

#include <string>
#include <string_view>

namespace vorn::runtime {

// A few calls into the device, through the engine stand-in (main thread).
class VornPlatformOSUtil {
public:
    // Opens "market://details?id=" + the percent-encoded app id.
    static void OpenMarketApp(std::string_view appID);
    static void QuitGame();
    // Ends the app (quit hooks run and the preferences are saved) and starts it again by
    // re-executing this program with its arguments; never through a shell. Answers false,
    // after a logged error, only when the program could not be started again.
    static bool RestartApp();
    static std::string GetIOS_IDFA() { return ""; }
    static std::string GetIOS_IDFV() { return ""; }
    // "wifi", "wan" or "NotReachable".
    static std::string GetNetworkType();
    static bool IsNetworkCanUse();

    // RFC 3986 percent-encoding of everything but the unreserved characters.
    static std::string PercentEncode(std::string_view text);
};

}  // namespace vorn::runtime
