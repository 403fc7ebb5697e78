/*
 * Turns the Java service's text reports into progress, success or retry on the running download
 * operations. Two maps keyed by package name carry the state: the operation, and the set of its
 * bundles already accepted; both are filled and erased together. A message is split by Fields,
 * matched to its operation, and dropped when either step fails. Awake registers the handlers,
 * while Start publishes the instance that an operation looks up, so an operation can register
 * itself only after Start.
 */
#include "launcher/download/AndroidNativeListenner.h"

#include <charconv>
#include <vector>

#include "engine/assets/CacheFileSystem.h"
#include "engine/assets/ContentNames.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "launcher/download/AndroidNativeDownloader.h"
#include "launcher/download/AndroidNativeResourceDownloaderOperation.h"

namespace vorn::launcher {
namespace {

// Main thread only.
std::weak_ptr<AndroidNativeListenner> g_instance;
// Kept outside the class instance, so the callback survives the listener being destroyed and made
// again, and can be set before one exists.
AndroidNativeListenner::OnDownloadErrorCallback g_onDownloadError;

// Keeps empty fields: "a||b" gives "a", "" and "b", and an empty message gives one empty field, so
// the handlers' size checks count separators, not content.
std::vector<std::string> Fields(const std::string& message) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = message.find('|', start);
        fields.push_back(message.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return fields;
}

// The whole text must be a number that fits int64_t: "42" and "-1" pass, while "42x", "+42" and an
// out-of-range value do not.
bool ParseLong(const std::string& text, int64_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::shared_ptr<AndroidNativeListenner> AndroidNativeListenner::Instance() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::Instance");
    auto live = g_instance.lock();
    // A weak pointer can still lock while some other holder keeps a destroyed component, so the
    // engine's own liveness test decides.
    return engine::Alive(live) ? live : nullptr;
}

void AndroidNativeListenner::SetErrorCallback(OnDownloadErrorCallback callback) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::SetErrorCallback");
    g_onDownloadError = std::move(callback);
}

void AndroidNativeListenner::Awake() {
    RegisterMessage("OnDownloadProgress", [this](const std::string& m) { OnDownloadProgress(m); });
    RegisterMessage("OnFileDownloaded", [this](const std::string& m) { OnFileDownloaded(m); });
    RegisterMessage("OnDownloadError", [this](const std::string& m) { OnDownloadError(m); });
}

void AndroidNativeListenner::Start() {
    g_instance = std::static_pointer_cast<AndroidNativeListenner>(shared_from_this());
}

void AndroidNativeListenner::OnDestroy() {
    if (g_instance.lock().get() == this) g_instance.reset();
}

void AndroidNativeListenner::OnApplicationPause(bool paused) {
    if (paused) return;
    try {
        // Coming back to the foreground asks Java for current figures; an exception is logged here
        // so it does not escape into the engine's callback.
        AndroidNativeDownloader::RequestSyncProgress();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

void AndroidNativeListenner::AddDownloadOperation(
    const std::string& packageName,
    std::shared_ptr<AndroidNativeResourceDownloaderOperation> operation) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::AddDownloadOperation");
    _downloadOperations[packageName] = operation;
    // A package started again begins with an empty set; files accepted for the previous operation
    // do not count towards the new one.
    _completedFiles[packageName] = {};
    // An empty list would get no file report, and so no other chance to succeed.
    if (operation && operation->TotalDownloadCount() == 0) operation->MarkSucceeded();
}

void AndroidNativeListenner::RemoveDownloadOperation(const std::string& packageName) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::RemoveDownloadOperation");
    _downloadOperations.erase(packageName);
    _completedFiles.erase(packageName);
}

void AndroidNativeListenner::OnDownloadProgress(const std::string& message) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::OnDownloadProgress");
    auto f = Fields(message);
    int64_t done = 0, total = 0;
    if (f.size() < 3 || !ParseLong(f[1], done) || !ParseLong(f[2], total)) return;
    auto it = _downloadOperations.find(f[0]);
    if (it == _downloadOperations.end() || !it->second) return;
    it->second->UpdateProgress(done);  // the total comes from the manifest
}

void AndroidNativeListenner::OnFileDownloaded(const std::string& message) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::OnFileDownloaded");
    auto f = Fields(message);
    if (f.size() < 2) return;
    const std::string& packageName = f[0];
    const std::string& bundleName = f[1];
    auto completed = _completedFiles.find(packageName);
    if (completed == _completedFiles.end()) return;
    if (completed->second.count(bundleName)) return;  // a repeated report counts once
    auto it = _downloadOperations.find(packageName);
    if (it == _downloadOperations.end() || !it->second) return;
    auto operation = it->second;
    if (!engine::assets::ContentNames::IsSafeName(bundleName)) {
        engine::Debug::LogError("[" + packageName + "] refused bundle name in a download report");
        return;
    }
    const engine::assets::BundleInfo* info = nullptr;
    for (const auto& candidate : operation->downloadList())
        if (candidate.bundle.bundleName == bundleName) info = &candidate;
    if (!info) {
        engine::Debug::LogWarning("[" + packageName + "] reported file " + bundleName +
                                  " is not in the download list");
        return;
    }
    if (auto cache = std::dynamic_pointer_cast<engine::assets::CacheFileSystem>(info->fileSystem)) {
        // The Java side's word is not enough: the file must match the manifest.
        auto admitted = cache->AdmitFile(info->bundle);
        if (!admitted) {
            engine::Debug::LogError("[" + packageName + "] " + bundleName +
                                    " refused: " + admitted.message());
            try {
                AndroidNativeDownloader::RetryDownload(packageName, bundleName);
            } catch (const std::exception& e) {
                engine::Debug::LogException(e);
            }
            return;
        }
    }
    // Recorded only after admission, so a refused file's later report is treated afresh. With
    // three listed files, the third distinct accepted name brings the size to 3 and ends the
    // operation.
    completed->second.insert(bundleName);
    if (static_cast<int>(completed->second.size()) >= operation->TotalDownloadCount())
        operation->MarkSucceeded();
}

void AndroidNativeListenner::OnDownloadError(const std::string& message) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeListenner::OnDownloadError");
    auto f = Fields(message);
    if (f.size() < 4) return;
    if (!_downloadOperations.count(f[0]) || !g_onDownloadError) return;
    // The copy keeps the function alive if the callback replaces itself through SetErrorCallback
    // while running.
    auto callback = g_onDownloadError;
    callback(f[0], f[1], f[2], f[3]);
}

}  // namespace vorn::launcher
