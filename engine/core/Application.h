#pragma once

#include <string>
#include <vector>

namespace vorn::engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    WindowsEditor,
    LinuxPlayer,
    OSXPlayer,
    OpenHarmony,
};

// Numbered as the engine numbers them.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

enum class SystemLanguage {
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    English,
    French,
    German,
    Indonesian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Vietnamese,
    Unknown,
};

const char* SystemLanguageName(SystemLanguage language);

// Application facts the runtime reads; every value is settable so tests can play any device.
// Any thread (values are guarded by one lock).
class Application {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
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
    static std::string temporaryCachePath();
    static std::string streamingAssetsPath();

    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // Records and logs the link; nothing is run through a shell.
    static void OpenURL(const std::string& url);
    static std::vector<std::string> openedUrls();

    // Asks the current engine to quit at the end of the frame.
    static void Quit();
    static bool isPlaying();

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace vorn::engine
