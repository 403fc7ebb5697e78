/*
 * Keeps the totals, progress and callbacks of a bundle download, while a derived class moves the
 * bytes and reports through the protected setters.
 */
#include "engine/assets/ResourceDownloaderOperation.h"

#include "engine/assets/OperationSystem.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::assets {

ResourceDownloaderOperation::ResourceDownloaderOperation(std::string packageName,
                                                         std::vector<BundleInfo> downloadList,
                                                         int downloadingMaxNumber,
                                                         int failedTryAgain, int timeout)
    : packageName_(std::move(packageName)),
      downloadList_(std::move(downloadList)),
      maxNumber_(downloadingMaxNumber),
      tryAgain_(failedTryAgain),
      timeout_(timeout) {
    for (const auto& info : downloadList_)
        totalBytes_ = AddSizes(totalBytes_, info.bundle.fileSize);
}

// The object must already be owned by a shared_ptr, or shared_from_this throws.
void ResourceDownloaderOperation::BeginDownload() {
    VORN_MAIN_THREAD_ONLY("ResourceDownloaderOperation::BeginDownload");
    OperationSystem::StartOperation(shared_from_this());
}

void ResourceDownloaderOperation::SetCurrentBytes(int64_t bytes) {
    currentBytes_ = bytes;
    // With 512 of 2048 bytes the progress is 0.25. A total of 0, as with an empty list, counts as
    // complete and avoids dividing by zero.
    SetProgress(totalBytes_ >= 1 ? static_cast<float>(static_cast<double>(bytes) /
                                                      static_cast<double>(totalBytes_))
                                 : 1.0f);
}

void ResourceDownloaderOperation::ReportError(const std::string& fileName,
                                              const std::string& error) {
    if (DownloadErrorCallback) DownloadErrorCallback({packageName_, fileName, error});
}

void ResourceDownloaderOperation::OnEnded() {
    // After any other ending the counts stay where the last report left them.
    if (status() != OperationStatus::Succeeded) return;
    // Both figures reach their totals before the callback, so a handler that reads them sees the
    // finished state.
    currentBytes_ = totalBytes_;
    currentCount_ = TotalDownloadCount();
    if (DownloadSucceededCallback) DownloadSucceededCallback();
}

}  // namespace vorn::engine::assets
