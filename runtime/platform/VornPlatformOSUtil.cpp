/*
 * Opens the store page, quits or restarts the app, and reports the kind of network. Most calls
 * pass straight to Application; the restart is done here by replacing the process image through
 * execv. Its order matters: quit hooks and preferences come first, then the arguments are gathered
 * and descriptors marked, because nothing after a successful execv runs.
 */
#include "runtime/platform/VornPlatformOSUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::runtime {
namespace {

using engine::Application;
using engine::NetworkReachability;

// This program's own arguments, as it was started.
std::vector<std::string> OwnArguments() {
    // The kernel ends each argument with a NUL: "app\0-x\0" yields "app" and "-x". Empty arguments
    // are kept, and an unreadable file yields an empty list.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// The new program image must not inherit our sockets and files; marked close-on-exec rather
// than closed so that nothing is lost if the exec fails.
void MarkDescriptorsCloseOnExec() {
    std::error_code ec;
    // Numbers are collected before any flag is set. The directory iterator's own descriptor may be
    // among them, but it is closed by the second loop, where F_GETFD then fails and it is skipped.
    std::vector<int> fds;
    for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = std::atoi(entry.path().filename().c_str());
        // Standard input, output and error stay open for the new image.
        if (fd > 2) fds.push_back(fd);
    }
    for (int fd : fds) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace

std::string VornPlatformOSUtil::PercentEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give valid table indexes: 0xE9 becomes "%E9", and a
    // space "%20".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

void VornPlatformOSUtil::OpenMarketApp(std::string_view appID) {
    // Encoding keeps a "&" or "=" in the id from being read as further query parameters.
    Application::OpenURL("market://details?id=" + PercentEncode(appID));
}

void VornPlatformOSUtil::QuitGame() {
    Application::Quit();
}

bool VornPlatformOSUtil::RestartApp() {
    engine::Debug::LogError("alarm_manager set time " +
                            std::to_string(VornDateFormatUtil::TimeStamp()) + "1000");
    // End the app as a quit would: hooks, then the preferences on disk.
    auto* engine = engine::Engine::Current();
    // Off the main thread the engine's quit is skipped, but the preferences are still closed.
    if (engine && engine::Engine::IsMainThread()) engine->Quit();
    engine::PlayerPreferences::Close();

    std::vector<std::string> args = OwnArguments();
    // Gives the new image an argv[0] when the argument list could not be read.
    if (args.empty()) args.push_back("/proc/self/exe");
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which must stay unchanged until execv.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    MarkDescriptorsCloseOnExec();
    execv("/proc/self/exe", argv.data());
    // Reached only on failure, since a successful execv does not return. The preferences are
    // already closed by then, so false does not mean that the app is as it was.
    engine::Debug::LogError(std::string("RestartApp: the app could not be started again: ") +
                            std::strerror(errno));
    return false;
}

std::string VornPlatformOSUtil::GetNetworkType() {
    switch (Application::internetReachability()) {
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "wifi";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "wan";
        case NetworkReachability::NotReachable:
            return "NotReachable";
    }
    // Covers a value outside the named enumerators, for which the switch returns nothing.
    return "NotReachable";
}

bool VornPlatformOSUtil::IsNetworkCanUse() {
    return Application::internetReachability() != NetworkReachability::NotReachable;
}

}  // namespace vorn::runtime
