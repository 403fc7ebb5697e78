/*
 * Brings the bundles of a download list into the cache. OnStart sorts the list into files already
 * present, files that cannot be fetched and requests for a ParallelDownloader. Results come back
 * through a mutex-guarded inbox, which OnUpdate drains to commit each file and count it. Settle
 * follows both steps and ends the operation once no request is outstanding. The counters are
 * touched by the main thread alone and need no lock.
 */
#include "engine/assets/DownloaderOperation.h"

#include <filesystem>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/CacheFileSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace vorn::engine::assets {

DownloaderOperation::~DownloaderOperation() {
    downloader_.reset();  // before the inbox its callbacks fill
}

void DownloaderOperation::OnStart() {
    SetProcessing();
    const auto& settings = AssetPackages::settings();
    auto* engine = Engine::Current();
    ParallelDownloader::Settings downloaderSettings;
    downloaderSettings.maxConcurrent = downloadingMaxNumber();
    downloaderSettings.clock = engine ? engine->sharedClock() : nullptr;
    downloaderSettings.stallWindowSeconds = settings.stallWindowSeconds;
    downloaderSettings.stallMinBytesPerSecond = settings.stallMinBytesPerSecond;
    // A new inbox for each start keeps results of an earlier run out of this run's counts.
    inbox_ = std::make_shared<Inbox>();
    waitingFor_ = 0;
    doneBytes_ = 0;
    doneCount_ = 0;
    failures_ = 0;
    firstError_.clear();
    std::vector<std::pair<size_t, DownloadRequest>> requests;
    const auto& list = downloadList();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& info = list[i];
        // A file already present counts as done from the start: of three bundles with one 100-byte
        // file present, progress opens at 1 file and 100 bytes.
        if (info.fileSystem && info.fileSystem->Exists(info.bundle)) {
            ++doneCount_;
            doneBytes_ = AddSizes(doneBytes_, info.bundle.fileSize);
            continue;
        }
        auto cache = std::dynamic_pointer_cast<CacheFileSystem>(info.fileSystem);
        auto remote = info.fileSystem ? info.fileSystem->GetRemoteServices() : nullptr;
        if (!cache || !remote) {
            ++failures_;
            firstError_ = info.bundle.bundleName + ": no remote service to fetch it from";
            ReportError(info.bundle.bundleName, firstError_);
            continue;
        }
        const std::string name = info.bundle.StoredName();
        DownloadRequest request;
        request.urls = {remote->GetRemoteMainURL(name), remote->GetRemoteFallbackURL(name)};
        // An empty URL would use up an attempt for nothing. If both are empty the request is still
        // queued, and the downloader fails it with "no URL to fetch".
        std::erase_if(request.urls, [](const std::string& url) { return url.empty(); });
        request.destination = cache->GetDataFilePath(info.bundle);
        request.expectedSize = info.bundle.fileSize;
        request.expectedSha256 = info.bundle.fileHash;
        request.retries = failedTryAgain();
        request.retryDelaySeconds = settings.retryDelaySeconds;
        request.timeoutSeconds = timeout();
        request.onAttemptFailed = [package = packageName(), bundle = info.bundle.bundleName](
                                      const std::string& error, int attempt) {
            Debug::LogWarning("[" + package + "] " + bundle + " attempt " +
                              std::to_string(attempt + 1) + " failed: " + error);
        };
        std::error_code ec;
        std::filesystem::create_directories(cache->GetBundleFolder(info.bundle.CacheId()), ec);
        requests.emplace_back(i, std::move(request));
    }
    // Counts requests, not list entries: present and refused entries never reach the inbox, so
    // waiting for them would never end.
    waitingFor_ = requests.size();
    SetCurrentCount(doneCount_);
    SetCurrentBytes(doneBytes_);
    if (!requests.empty()) {
        downloader_ = std::make_unique<ParallelDownloader>(downloaderSettings);
        for (auto& [index, request] : requests) {
            // Runs on the downloader's thread, so it captures the inbox and the list position
            // instead of the operation.
            request.onFinished = [inbox = inbox_, index = index](DownloadOutcome outcome) {
                MutexLock lock(inbox->mutex);
                inbox->items.push_back({index, outcome.ok, std::move(outcome.error)});
            };
            downloader_->Add(std::move(request));
        }
    }
    Settle();
}

void DownloaderOperation::OnUpdate() {
    std::vector<Finished> finished;
    {
        MutexLock lock(inbox_->mutex);
        // Swapping under the lock keeps it short: the commits below do not hold up the
        // downloader's callbacks.
        finished.swap(inbox_->items);
    }
    const auto& list = downloadList();
    for (auto& item : finished) {
        --waitingFor_;
        const auto& info = list[item.index];
        if (item.ok) {
            // OnStart queued only entries for which this cast succeeded, so there is no null
            // check; this relies on the list staying unchanged while the operation runs.
            auto cache = std::dynamic_pointer_cast<CacheFileSystem>(info.fileSystem);
            auto committed = cache->CommitVerified(info.bundle);
            if (committed) {
                ++doneCount_;
                doneBytes_ = AddSizes(doneBytes_, info.bundle.fileSize);
                continue;
            }
            item.error = committed.message();
        }
        ++failures_;
        if (firstError_.empty()) firstError_ = info.bundle.bundleName + ": " + item.error;
        ReportError(info.bundle.bundleName, item.error);
    }
    Settle();
}

void DownloaderOperation::Settle() {
    SetCurrentCount(doneCount_);
    // Can go down as well as up: with 300 bytes committed and 50 in flight it shows 350, and falls
    // back to 300 when that attempt fails.
    SetCurrentBytes(AddSizes(doneBytes_, downloader_ ? downloader_->bytesInFlight() : 0));
    if (waitingFor_ > 0) return;
    downloader_.reset();
    // One failed file fails the operation, but only after every other request has reported; files
    // committed by then stay counted.
    if (failures_ > 0)
        Fail(firstError_);
    else
        Succeed();
}

void DownloaderOperation::OnAbort() {
    // Destroying the downloader joins its thread, so no callback fills the inbox after this line.
    downloader_.reset();
    waitingFor_ = 0;
}

}  // namespace vorn::engine::assets
