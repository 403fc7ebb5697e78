#pragma once

#include <string>

namespace vorn::launcher {

// Calls the download service of the app's Java part ("com.kelvo.downloader.DownloadPlugin",
// static methods, the current activity first). Set up once, on first use, and only on
// Android: the activity from the engine player class's "currentActivity" and an instance of
// the plug-in; from then on the asset-package system makes the native download operation in
// place of its own downloader. Elsewhere, or when the plug-in cannot be made, every call does
// nothing. A Java exception raised by a call reaches the caller. Main thread.
class AndroidNativeDownloader {
public:
    static constexpr const char* kPluginClass = "com.kelvo.downloader.DownloadPlugin";

    // The set-up above; later calls do nothing.
    static void Initialize();
    static bool IsAvailable();

    // Makes the listener (a kept object "AndroidNativeListenner") when there is none, then
    // "startDownloadService" with the persistent data folder.
    static void StartDownloadService();
    // "stopDownloadService", then destroys the listener's object.
    static void StopDownloadService();
    // Makes the listener when there is none, then "sendDownloadTask".
    static void SendDownloadTask(const std::string& packageName);
    static void StopDownloadTask(const std::string& packageName);
    static void RetryDownload(const std::string& packageName, const std::string& bundleName);
    static void RequestSyncProgress();

    // Forgets the set-up (a new run of the app in tests).
    static void ResetForTests();
};

}  // namespace vorn::launcher
