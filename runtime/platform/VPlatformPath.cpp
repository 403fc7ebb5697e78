/*
 * Holds the platform and its three root folders in one mutex-guarded state and joins checked file
 * names to them. InitPath works out the roots through VPlatformPathUtil and publishes them
 * together; the readers then copy single fields out under the lock. An empty dataPathRoot is the
 * sign that InitPath has not run, and readers then warn but still return the field's current
 * value. The file methods reject bad names before they read a root.
 */
#include "runtime/platform/VPlatformPath.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/platform/VPlatformPathUtil.h"

namespace vorn::runtime {
namespace {

using engine::Application;
using engine::PlatformKind;

// dataPathRoot doubles as the initialised flag, so it must be set together with the other roots
// and cleared with them. Until then platform reads as Android and the folders as "".
struct State {
    vorn::Mutex mutex;
    bool log_ GUARDED_BY(mutex) = false;
    PlatformKind platform GUARDED_BY(mutex) = PlatformKind::Android;
    std::string dataPathRoot GUARDED_BY(mutex);
    std::string documentFolderPath GUARDED_BY(mutex);
    std::string cacheFolderPath GUARDED_BY(mutex);
};

State& S() {
    static State s;
    return s;
}

bool Logging() {
    vorn::MutexLock lock(S().mutex);
    return S().log_;
}

// The initialisation check of every reader.
template <class T>
T Read(T State::*field) {
    bool initialised;
    T value;
    {
        // The flag and the value are copied under one lock so that they belong to the same state;
        // the warning is logged after the lock is released.
        vorn::MutexLock lock(S().mutex);
        initialised = !S().dataPathRoot.empty();
        value = S().*field;
    }
    if (!initialised)
        engine::Debug::LogWarning("ArgumentException: please use VPlatformPath. InitPath()");
    return value;
}

bool Refused(std::string_view fileName) {
    // Tested here because RefusalOf lets an empty name pass, as the folder getters of
    // VPlatformPathUtil need.
    if (fileName.empty()) {
        engine::Debug::LogWarning("fileName is empty!");
        return true;
    }
    std::string refusal = VPlatformPathUtil::RefusalOf(fileName);
    if (refusal.empty()) return false;
    engine::Debug::LogWarning(refusal);
    return true;
}

std::string DataRootFor(PlatformKind p) {
    // In the editor the root is a relative path, whatever platform was passed in.
    if (VPlatformPathUtil::IsEditor()) return "Assets/StreamingAssets/";
    std::string data = Application::dataPath();
    switch (p) {
        case PlatformKind::WindowsApp:
            return VPlatformPathUtil::Combine(data, "StreamingAssets");
        case PlatformKind::Ios:
            return VPlatformPathUtil::Combine(data, "Raw");
        case PlatformKind::Android:
            // Joining an empty name adds no trailing slash; it only turns backslashes into
            // slashes.
            return VPlatformPathUtil::Combine(Application::persistentDataPath(), "");
        case PlatformKind::MacApp:
            return VPlatformPathUtil::Combine(data, "Resources/Data/StreamingAssets");
        default:
            return VPlatformPathUtil::Combine(data, "StreamingAssets");
    }
}

}  // namespace

void VPlatformPath::SetDebug(bool debug) {
    vorn::MutexLock lock(S().mutex);
    S().log_ = debug;
}

void VPlatformPath::InitPath() {
    bool done, log;
    {
        vorn::MutexLock lock(S().mutex);
        done = !S().dataPathRoot.empty();
        log = S().log_;
    }
    if (done) {
        if (log) engine::Debug::Log("ArgumentException: has InitPath VPlatformPath, pass init");
        return;
    }
    // The paths are worked out without the lock, since finding the document and cache folders can
    // create directories in the editor. The price is that two threads may both do this work, hence
    // the second test under the lock.
    PlatformKind platform = Application::platform();
    std::string root = DataRootFor(platform);
    std::string documents = VPlatformPathUtil::GetDocumentFolderPath();
    std::string cache = VPlatformPathUtil::GetTemporaryCacheFolderPath();
    vorn::MutexLock lock(S().mutex);
    if (!S().dataPathRoot.empty()) return;  // another thread got there first
    S().platform = platform;
    S().dataPathRoot = root;
    S().documentFolderPath = documents;
    S().cacheFolderPath = cache;
}

engine::PlatformKind VPlatformPath::ApplicationPlatform() {
    return Read(&State::platform);
}
std::string VPlatformPath::DataPathRoot() {
    return Read(&State::dataPathRoot);
}
std::string VPlatformPath::DocumentFolderPath() {
    return Read(&State::documentFolderPath);
}
std::string VPlatformPath::CacheFolderPath() {
    return Read(&State::cacheFolderPath);
}

std::string VPlatformPath::DataPathRootFile(std::string_view fileName) {
    if (Refused(fileName)) return "";
    std::string path = VPlatformPathUtil::Combine(DataPathRoot(), fileName);
    // With an error code, exists returns false instead of throwing when the path cannot be
    // examined, so that case also goes on to the creation below.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        // Opening in append mode creates a missing file but keeps the content of one that another
        // thread or process made since the test. The result is not checked: the path is returned
        // even if nothing could be created.
        std::ofstream create(path, std::ios::binary | std::ios::app);
        if (Logging()) engine::Debug::Log(path);
    }
    return path;
}

std::string VPlatformPath::DocumentFolderFile(std::string_view fileName) {
    if (Refused(fileName)) return "";
    std::string path = VPlatformPathUtil::Combine(DocumentFolderPath(), fileName);
    if (Logging()) {
        // A thread id is turned into text through its stream operator.
        std::ostringstream id;
        id << std::this_thread::get_id();
        engine::Debug::Log("VPlatformPath DocumentFolderFile " + path +
                           " RunThreadID: " + id.str());
    }
    return path;
}

std::string VPlatformPath::CacheFolderFile(std::string_view fileName) {
    if (Refused(fileName)) return "";
    std::string path = VPlatformPathUtil::Combine(CacheFolderPath(), fileName);
    if (Logging()) engine::Debug::Log("VPlatformPath CacheFolderFile " + path);
    return path;
}

// The SetDebug choice survives a reset.
void VPlatformPath::Reset() {
    vorn::MutexLock lock(S().mutex);
    S().platform = PlatformKind::Android;
    S().dataPathRoot.clear();
    S().documentFolderPath.clear();
    S().cacheFolderPath.clear();
}

}  // namespace vorn::runtime
