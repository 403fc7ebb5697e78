#pragma once

#include <string>
#include <vector>

namespace vorn::engine {

enum class PlatformKind {
    Android,
    Ios,
    WindowsApp,
    EditorOnWindows,
    LinuxApp,
    MacApp,
    HarmonyOs,
};

// Numbered as the engine numbers them.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// Numbered as the engine numbers them (0 Afrikaans to 41 Chinese Traditional, 42 unknown):
// the numbers cross into stored preferences and the game's records.
enum class SystemLanguage : int {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// The member's name ("SerboCroatian"); a number outside the list gives "Unknown".
const char* SystemLanguageName(SystemLanguage language);
// The members' names ("Android", "ReachableViaLocalAreaNetwork"), as telemetry sends them.
const char* PlatformKindName(PlatformKind platform);
const char* NetworkReachabilityName(NetworkReachability reachability);

// Application facts the runtime reads; every value is settable so tests can play any device.
// Any thread (values are guarded by one lock).
class Application {
public:
    static PlatformKind platform();
    static void SetPlatform(PlatformKind platform);
    static bool isMobilePlatform();

    static std::string version();
    static void SetVersion(const std::string& version);
    static std::string identifier();
    static void SetIdentifier(const std::string& identifier);
    static std::string productName();
    static void SetProductName(const std::string& name);

    // The folders live under one root (by default the user's data folder); setting the root
    // moves all of them. Each is created when first asked for.
    static std::string dataRoot();
    static void SetDataRoot(const std::string& root);
    static std::string persistentDataPath();
    static std::string dataPath();
    static std::string temporaryCacheFolder();
    static std::string streamingAssetsPath();

    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // Records and logs the link and answers true; nothing is run through a shell. A link
    // whose scheme no app handles (SetUrlSchemeHandled) is refused: false, nothing recorded.
    static bool OpenURL(const std::string& url);
    static void SetUrlSchemeHandled(const std::string& scheme, bool handled);
    static std::vector<std::string> openedUrls();

    // Asks the current engine to quit at the end of the frame.
    static void Quit();
    static bool isRunning();

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace vorn::engine
