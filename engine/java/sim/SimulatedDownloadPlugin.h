#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/ParallelDownloader.h"
#include "engine/core/ThreadSafety.h"
#include "engine/java/sim/SimulatedJavaClass.h"

namespace vorn::engine::java {

// The download service of the app's Java part, "com.kelvo.downloader.DownloadPlugin": six
// static methods, each taking the activity first. A task reads the package's download list
// file under the persistent data folder, fetches every listed file with the engine's
// downloader (http and https only, size and hash checked, renamed into place) into the asset
// cache's layout (data file and "__info"), and reports to the scene object
// "AndroidNativeListenner" from a Java thread: "OnDownloadProgress" (package|done|total)
// while it runs, "OnFileDownloaded" (package|bundle) for each file in place, and
// "OnDownloadError" (package|bundle|type|message) for each failure. A failed file is tried
// again every second (a setting) without limit, so no file waits for someone to retry it. A
// file already whole on the disk is reported at once. Any thread.
class SimulatedDownloadPlugin final : public SimulatedJavaClass {
public:
    static constexpr const char* kClass = "com.kelvo.downloader.DownloadPlugin";
    static constexpr const char* kListener = "AndroidNativeListenner";

    static std::shared_ptr<SimulatedDownloadPlugin> Install();
    ~SimulatedDownloadPlugin() override;

    void SetRetryDelayMs(int ms);
    // Matches the cache's keep-extension setting.
    void SetAppendFileExtension(bool append);
    // Stops every task and waits for its transfers (before the engine goes).
    void Shutdown();
    bool running() const;
    // Files reported downloaded so far, per package.
    int reportedFiles(const std::string& packageName) const;

private:
    struct Entry {
        std::string bundleName, crc, extension, mainUrl, fallbackUrl, hash;
        int64_t size = 0;
        bool done = false;
        bool active = false;
    };
    struct Task {
        std::string packageName;
        std::vector<Entry> entries;
        std::unique_ptr<assets::ParallelDownloader> downloader;
        uint64_t generation = 0;
    };

    SimulatedDownloadPlugin() = default;
    void Register();
    void Start(const std::string& persistentPath);
    void Stop();
    void SendTask(const std::string& packageName);
    void StopTask(const std::string& packageName);
    void Retry(const std::string& packageName, const std::string& bundleName);
    void SyncProgress();
    void Fetch(Task& task, size_t index) REQUIRES(mutex_);
    void ReportProgress(const std::string& packageName);
    void ScheduleProgress(const std::string& packageName, uint64_t generation);
    std::string DataPath(const std::string& packageName, const Entry& e) const REQUIRES(mutex_);
    std::string InfoPath(const std::string& packageName, const Entry& e) const REQUIRES(mutex_);
    static void Send(const std::string& method, const std::string& text);

    mutable Mutex mutex_;
    std::string persistentPath_ GUARDED_BY(mutex_);
    bool running_ GUARDED_BY(mutex_) = false;
    bool appendExtension_ GUARDED_BY(mutex_) = false;
    int retryDelayMs_ GUARDED_BY(mutex_) = 1000;
    uint64_t generations_ GUARDED_BY(mutex_) = 0;
    std::map<std::string, std::unique_ptr<Task>> tasks_ GUARDED_BY(mutex_);
    std::map<std::string, int> reported_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::java
