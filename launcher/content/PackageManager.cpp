/*
 * Drives a set of PackageInfo records through initialising, update check and download, in that
 * order. InitializePackages creates or refreshes the records from a configuration list,
 * CheckUpdates goes through them singly and adds up the bytes due, and DownloadPackages asks the
 * network checker for leave, then runs the downloads side by side while a second coroutine reports
 * progress. The downloaders are made during CheckUpdates, so a download without that check finds
 * nothing to fetch. Records and callbacks sit in a shared State.
 */
#include "launcher/content/PackageManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "launcher/download/AndroidNativeDownloader.h"

namespace vorn::launcher {

using engine::Coroutine;
using engine::Debug;
using engine::Task;
using engine::assets::AddSizes;

// Separate from the manager so that a running download can own it and still has its checker,
// callbacks and records after the manager is destroyed.
struct PackageManager::State {
    std::vector<std::shared_ptr<PackageInfo>> packages;  // first-seen order
    ProgressCallback progress;
    NetworkChecker checker;
    NativeDownloadRetryHandler retry;
    NativeDownloadStopHandler stop;
};

PackageManager::PackageManager(ProgressCallback progress) : state_(std::make_shared<State>()) {
    state_->progress = std::move(progress);
    AndroidNativeDownloader::Initialize();
    state_->retry = [](const std::string& packageName, const std::string& fileName) {
        try {
            AndroidNativeDownloader::RetryDownload(packageName, fileName);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("调用Android原生下载器重试下载失败: ") + e.what());
        }
    };
    // The catch matters to DownloadSteps, which calls this just before it resolves: an exception
    // getting out would skip the Resolve.
    state_->stop = [] {
        try {
            AndroidNativeDownloader::StopDownloadService();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("调用Android原生下载器停止服务失败: ") + e.what());
        }
    };
}

PackageManager::~PackageManager() = default;

// The returned vector is a copy, so packages added later do not appear in it, but the records it
// points to are the shared ones.
std::vector<std::shared_ptr<PackageInfo>> PackageManager::GetPackages(PackageType type) const {
    std::vector<std::shared_ptr<PackageInfo>> matching;
    for (const auto& p : state_->packages)
        if (Matches(p->Type(), type)) matching.push_back(p);
    return matching;
}

// A record without a downloader adds 0, so the sum means something only after CheckUpdates.
int64_t PackageManager::GetTotalSize(PackageType type) const {
    int64_t total = 0;
    for (const auto& p : GetPackages(type)) total = AddSizes(total, p->TotalDownloadBytes());
    return total;
}

NetworkChecker& PackageManager::GetNetworkChecker() {
    return state_->checker;
}

// Replaces both handlers together. An empty one switches its step off, since the callers test for
// it first.
void PackageManager::SetNativeDownloadHandlers(NativeDownloadRetryHandler retry,
                                               NativeDownloadStopHandler stop) {
    state_->retry = std::move(retry);
    state_->stop = std::move(stop);
}

// Reaches only the records present now. DownloadPackages puts its own callback on the packages it
// downloads, in place of this one.
void PackageManager::SetDownloadErrorCallback(PackageInfo::ErrorCallback callback) {
    for (const auto& p : state_->packages) p->DownloadErrorCallback = callback;
}

void PackageManager::OnDownloadErrorCallback(const std::shared_ptr<State>& state,
                                             const engine::assets::DownloadErrorData& error) {
    Debug::Log("Download error: " + error.FileName + " " + error.ErrorInfo);
    if (!state->retry) return;
    // The package name is what stands before the first slash: "maps/a.bin" gives "maps", while
    // "a.bin" has no slash and gives "default". The handler still receives the full FileName.
    const auto slash = error.FileName.find('/');
    const std::string packageName =
        slash == std::string::npos ? std::string("default") : error.FileName.substr(0, slash);
    state->retry(packageName, error.FileName);
}

// --- initialisation ------------------------------------------------------------------------

Coroutine PackageManager::InitializeSteps(std::shared_ptr<State> /*state*/,
                                          std::vector<std::shared_ptr<PackageInfo>> selected,
                                          Task<bool> result) {
    // The tasks are all started before the first is awaited, so they overlap; awaiting in the
    // first loop would run them one by one. Their bools are not looked at: true here means that
    // they ended, and IsInitialized on a record tells whether it succeeded.
    std::vector<Task<bool>> started;
    for (const auto& p : selected) started.push_back(p->Initialize());
    for (auto& task : started) co_await task;
    result->Resolve(true);
}

Task<bool> PackageManager::InitializePackages(
    const std::optional<std::vector<PackageConfig>>& configs, PackageType type) {
    // An absent list comes back as a task that has already failed, not as a throw from this call.
    // An empty list is no error.
    if (!configs) {
        auto failed = std::make_shared<engine::AsyncResult<bool>>();
        failed->Fail(std::make_exception_ptr(
            std::invalid_argument("the configuration has no package list")));
        return failed;
    }
    for (const auto& config : *configs) {
        auto& packages = state_->packages;
        auto it = std::find_if(packages.begin(), packages.end(),
                               [&](const auto& p) { return p->Name() == config.PackageName; });
        // A known name keeps its record, and with it the downloader and the pointers others hold;
        // only URLs and type change. If a name is listed twice, the later entry wins.
        if (it != packages.end()) {
            (*it)->SetMainUrl(config.DefaultURL);
            (*it)->SetFallbackUrl(config.FallBackURL);
            (*it)->SetType(type);
        } else {
            packages.push_back(std::make_shared<PackageInfo>(config.PackageName, config.DefaultURL,
                                                             config.FallBackURL, type));
        }
        Debug::Log("[" + config.PackageName + "] 初始化包成功 " + config.DefaultURL + " " +
                   config.FallBackURL);
    }
    // Chosen by type from the whole set, not from this list alone, so an earlier package that is
    // still not initialised gets another try.
    std::vector<std::shared_ptr<PackageInfo>> selected;
    for (const auto& p : GetPackages(type))
        if (!p->IsInitialized()) selected.push_back(p);
    return engine::StartTask<bool>(nullptr, [s = state_, selected](auto result) {
        return InitializeSteps(s, selected, result);
    });
}

// --- update check --------------------------------------------------------------------------

Coroutine PackageManager::CheckUpdatesSteps(std::vector<std::shared_ptr<PackageInfo>> packages,
                                            Task<int64_t> result) {
    // A package's network checks retry until they succeed, so the total resolves only once the
    // packages that have a host have answered.
    int64_t total = 0;
    for (const auto& p : packages) {  // one after the other, never in parallel
        auto canUpdate = p->CanUpdate();
        const bool due = co_await canUpdate;
        if (due) total = AddSizes(total, p->TotalDownloadBytes());
    }
    result->Resolve(total);
}

Task<int64_t> PackageManager::CheckUpdates(PackageType type) {
    return engine::StartTask<int64_t>(nullptr, [packages = GetPackages(type)](auto result) {
        return CheckUpdatesSteps(packages, result);
    });
}

// --- download ------------------------------------------------------------------------------

Coroutine PackageManager::ProgressSteps(std::shared_ptr<State> state,
                                        std::vector<std::shared_ptr<PackageInfo>> packages,
                                        std::vector<Task<bool>> downloads) {
    int64_t total = 0;
    for (const auto& p : packages) total = AddSizes(total, p->TotalDownloadBytes());
    // Leaves before the division when the total is 0. In that case no progress is reported, not
    // even the final 1.0.
    if (total < 1 || !state->progress) co_return;
    auto allEnded = [&downloads] {
        return std::all_of(downloads.begin(), downloads.end(),
                           [](const auto& d) { return d->isDone(); });
    };
    for (;;) {
        int64_t done = 0;
        for (const auto& p : packages) done = AddSizes(done, p->CurrentDownloadBytes());
        // 3,000 of 12,000 bytes gives 0.25; in whole numbers the division would give 0 until the
        // end. The clamp below holds the value at 1 if the count runs past the total.
        const double share = static_cast<double>(done) / static_cast<double>(total);
        state->progress(static_cast<float>(std::clamp(share, 0.0, 1.0)));
        // Ends also once every download has ended, so it never spins after they are done.
        if (done >= total || allEnded()) break;
        co_await engine::WaitSeconds(0.1);
    }
    // Makes 1.0 the last value reported, also when the loop ended because the downloads had ended
    // with the count short of the total.
    state->progress(1.0f);
}

Coroutine PackageManager::DownloadSteps(std::shared_ptr<State> state,
                                        std::vector<std::shared_ptr<PackageInfo>> packages,
                                        CellularConfirmationHandler handler, Task<bool> result) {
    // The callback is stored on records that State owns, so a strong pointer in it would form a
    // cycle and neither would be freed. An error that arrives after State is gone is dropped.
    std::weak_ptr<State> weak = state;
    PackageInfo::ErrorCallback onError = [weak](const engine::assets::DownloadErrorData& e) {
        if (auto s = weak.lock()) OnDownloadErrorCallback(s, e);
    };
    int64_t total = 0;
    for (const auto& p : packages) {
        p->DownloadErrorCallback = onError;
        // An existing downloader took its callback when it was made, so setting the record's alone
        // would not reach it.
        if (p->downloader()) p->downloader()->DownloadErrorCallback = onError;
        total = AddSizes(total, p->TotalDownloadBytes());
    }
    // Asked once, for the summed size, before any download starts; a refusal resolves false with
    // nothing fetched.
    auto allowed = state->checker.CanDownloadAsync(total, std::move(handler));
    const bool mayDownload = co_await allowed;
    if (!mayDownload) {
        Debug::Log("由于网络限制或用户取消，无法下载资源包");
        result->Resolve(false);
        co_return;
    }
    std::vector<Task<bool>> downloads;
    for (const auto& p : packages) downloads.push_back(p->Download());
    // Runs beside this coroutine and is not awaited, so the last progress call and the resolving
    // of the result come in no fixed order.
    if (state->progress)
        engine::Engine::Current()->StartRoutine(ProgressSteps(state, packages, downloads));
    for (auto& download : downloads) co_await download;
    // Comes after the loop that awaits the downloads, so the service is not stopped while one of
    // them still runs.
    if (state->stop) state->stop();
    result->Resolve(true);
}

Task<bool> PackageManager::DownloadPackages(PackageType type, CellularConfirmationHandler handler) {
    return engine::StartTask<bool>(nullptr, [s = state_, packages = GetPackages(type),
                                             h = std::move(handler)](auto result) mutable {
        return DownloadSteps(s, packages, std::move(h), result);
    });
}

}  // namespace vorn::launcher
