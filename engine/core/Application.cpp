/*
 * Keeps one process-wide record of application facts behind a single mutex and hands out copies of
 * its values. Simple getters and setters go through the Get and Set templates, while the folder
 * getters go through Folder, which joins root, identifier and leaf and creates the result on disk.
 * OpenURL only records and logs, after looking the scheme up in the refused set. Quit and
 * isRunning leave the record alone and ask the current Engine.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
namespace {

// The initial values double as the defaults that Reset restores, since it assigns a fresh State.
struct State {
    PlatformKind platform = PlatformKind::Android;
    std::string version = "1.0.0";
    std::string identifier = "com.qdzvorn.game";
    std::string productName = "vorn";
    // Empty means not chosen yet: the first reader that needs it stores DefaultRoot() here.
    std::string dataRoot;
    SystemLanguage language = SystemLanguage::ChineseSimplified;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;
    // Holds only the refused schemes, so a scheme is handled until told otherwise.
    std::set<std::string> unhandledSchemes;
};

vorn::Mutex g_mutex;
// Built on the first call. The reference points at shared data, so use it only while g_mutex is
// held.
State& TheState() REQUIRES(g_mutex) {
    static State s;
    return s;
}

// Tries XDG_DATA_HOME, then HOME, then the temporary folder. A variable that is set but empty
// counts as unset; otherwise an empty XDG_DATA_HOME would give "/vorn" at the file system root.
std::string DefaultRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vorn";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vorn";
    return (std::filesystem::temp_directory_path() / "vorn").string();
}

// With root "/d", the default identifier and leaf "cache" the path is "/d/com.qdzvorn.game/cache",
// so changing the identifier moves the folders as well as changing the root does.
std::string Folder(const char* leaf) {
    std::string root;
    {
        // The lock covers only the read of the shared values; the folder is created after it is
        // released, so slow disk work does not block other threads.
        vorn::MutexLock lock(g_mutex);
        auto& s = TheState();
        if (s.dataRoot.empty()) s.dataRoot = DefaultRoot();
        root = s.dataRoot + "/" + s.identifier;
    }
    std::string path = root + "/" + leaf;
    // With an error code, a failed creation does not throw. The path is returned either way, so a
    // caller learns of the failure when it uses the folder.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

// The copy is made before the lock is released, so the caller's value is unaffected by later
// setters.
template <class T>
T Get(T State::*field) {
    vorn::MutexLock lock(g_mutex);
    return TheState().*field;
}

template <class T>
void Set(T State::*field, T value) {
    vorn::MutexLock lock(g_mutex);
    TheState().*field = std::move(value);
}

}  // namespace

const char* PlatformKindName(PlatformKind platform) {
    switch (platform) {
        case PlatformKind::Android:
            return "Android";
        case PlatformKind::Ios:
            return "Ios";
        case PlatformKind::WindowsApp:
            return "WindowsApp";
        case PlatformKind::EditorOnWindows:
            return "EditorOnWindows";
        case PlatformKind::LinuxApp:
            return "LinuxApp";
        case PlatformKind::MacApp:
            return "MacApp";
        case PlatformKind::HarmonyOs:
            return "HarmonyOs";
    }
    // Reached only by a number outside the enum, as every member returns above.
    return "Unknown";
}

const char* NetworkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

const char* SystemLanguageName(SystemLanguage language) {
    // Indexed by the enum's number, so the order here must follow SystemLanguage exactly: 40 is
    // "ChineseSimplified". A name inserted in the middle would shift all the later ones.
    static constexpr const char* kNames[] = {
        "Afrikaans",
        "Arabic",
        "Basque",
        "Belarusian",
        "Bulgarian",
        "Catalan",
        "Chinese",
        "Czech",
        "Danish",
        "Dutch",
        "English",
        "Estonian",
        "Faroese",
        "Finnish",
        "French",
        "German",
        "Greek",
        "Hebrew",
        "Hungarian",
        "Icelandic",
        "Indonesian",
        "Italian",
        "Japanese",
        "Korean",
        "Latvian",
        "Lithuanian",
        "Norwegian",
        "Polish",
        "Portuguese",
        "Romanian",
        "Russian",
        "SerboCroatian",
        "Slovak",
        "Slovenian",
        "Spanish",
        "Swedish",
        "Thai",
        "Turkish",
        "Ukrainian",
        "Vietnamese",
        "ChineseSimplified",
        "ChineseTraditional",
        "Unknown",
    };
    const int n = static_cast<int>(language);
    // The enum can hold any int, so both ends are checked: -1 and 43 give "Unknown".
    return n >= 0 && n < static_cast<int>(std::size(kNames)) ? kNames[n] : "Unknown";
}

PlatformKind Application::platform() {
    return Get(&State::platform);
}
void Application::SetPlatform(PlatformKind p) {
    Set(&State::platform, p);
}
bool Application::isMobilePlatform() {
    // Read once, so the three comparisons see the same value even if another thread changes the
    // platform.
    auto p = platform();
    return p == PlatformKind::Android || p == PlatformKind::Ios || p == PlatformKind::HarmonyOs;
}

std::string Application::version() {
    return Get(&State::version);
}
void Application::SetVersion(const std::string& v) {
    Set(&State::version, v);
}
std::string Application::identifier() {
    return Get(&State::identifier);
}
void Application::SetIdentifier(const std::string& id) {
    Set(&State::identifier, id);
}
std::string Application::productName() {
    return Get(&State::productName);
}
void Application::SetProductName(const std::string& n) {
    Set(&State::productName, n);
}

// Takes the lock itself instead of using Get because it may have to store the default. The folder
// is not created here, and the identifier is not part of the result.
std::string Application::dataRoot() {
    vorn::MutexLock lock(g_mutex);
    auto& s = TheState();
    if (s.dataRoot.empty()) s.dataRoot = DefaultRoot();
    return s.dataRoot;
}
// An empty root brings back the default, which is worked out again at the next read.
void Application::SetDataRoot(const std::string& root) {
    Set(&State::dataRoot, root);
}
std::string Application::persistentDataPath() {
    return Folder("persistent");
}
std::string Application::dataPath() {
    return Folder("data");
}
std::string Application::temporaryCacheFolder() {
    return Folder("cache");
}
std::string Application::streamingAssetsPath() {
    return Folder("data/StreamingAssets");
}

SystemLanguage Application::systemLanguage() {
    return Get(&State::language);
}
void Application::SetSystemLanguage(SystemLanguage l) {
    Set(&State::language, l);
}
NetworkReachability Application::internetReachability() {
    return Get(&State::reachability);
}
void Application::SetInternetReachability(NetworkReachability r) {
    Set(&State::reachability, r);
}

// The scheme is the text before the first colon: "tel:123" gives "tel". Without a colon the whole
// string is taken as the scheme. The comparison is case-sensitive.
bool Application::OpenURL(const std::string& url) {
    const std::string scheme = url.substr(0, url.find(':'));
    bool handled;
    {
        vorn::MutexLock lock(g_mutex);
        handled = TheState().unhandledSchemes.count(scheme) == 0;
        if (handled) TheState().openedUrls.push_back(url);
    }
    // Written after the lock is released, so g_mutex is not held while the log runs.
    Debug::Write(handled ? LogKind::Log : LogKind::Warning,
                 (handled ? "OpenURL: " : "OpenURL: no app opens ") + url);
    return handled;
}

// Pass the scheme without its colon, as OpenURL cuts it off before looking it up.
void Application::SetUrlSchemeHandled(const std::string& scheme, bool handled) {
    vorn::MutexLock lock(g_mutex);
    if (handled)
        TheState().unhandledSchemes.erase(scheme);
    else
        TheState().unhandledSchemes.insert(scheme);
}

std::vector<std::string> Application::openedUrls() {
    return Get(&State::openedUrls);
}

void Application::Quit() {
    if (auto* e = Engine::Current()) e->RequestQuit();
}

bool Application::isRunning() {
    auto* e = Engine::Current();
    return e && !e->hasQuit();
}

// Also forgets the opened links, the refused schemes and the chosen root. Folders already created
// stay on disk.
void Application::Reset() {
    vorn::MutexLock lock(g_mutex);
    TheState() = State{};
}

}  // namespace vorn::engine
