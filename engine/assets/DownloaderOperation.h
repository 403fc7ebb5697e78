#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ParallelDownloader.h"
#include "engine/assets/ResourceDownloaderOperation.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine::assets {

// The asset-package system's own downloader: fetches the list with a ParallelDownloader
// (the given number of files at once, the given retries over the main and fallback URLs,
// the time-out without data) straight into the cache. A file counts only once its size and
// hash matched the manifest and it is recorded. Main thread; the downloader's thread only
// hands finished files over.
class DownloaderOperation : public ResourceDownloaderOperation {
public:
    using ResourceDownloaderOperation::ResourceDownloaderOperation;
    ~DownloaderOperation() override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;

private:
    struct Finished {
        size_t index;
        bool ok;
        std::string error;
    };
    struct Inbox {
        Mutex mutex;
        std::vector<Finished> items GUARDED_BY(mutex);
    };

    void Settle();

    std::unique_ptr<ParallelDownloader> downloader_;
    std::shared_ptr<Inbox> inbox_;
    size_t waitingFor_ = 0;
    int64_t doneBytes_ = 0;
    int doneCount_ = 0;
    int failures_ = 0;
    std::string firstError_;
};

}  // namespace vorn::engine::assets
