#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AssetOperation.h"
#include "engine/assets/IFileSystem.h"

namespace vorn::engine::assets {

// A file that could not be fetched.
struct DownloadErrorData {
    std::string PackageName;
    std::string FileName;
    std::string ErrorInfo;
};

// Fetches a list of a package's bundles into their file systems. Its counts and bytes are
// what a progress display reads; BeginDownload starts it, and starts it again after a failure
// (files already in place are not fetched again). Once it succeeds, its bytes and files done
// equal its totals. Main thread.
class ResourceDownloaderOperation : public AssetOperation {
public:
    using ErrorCallback = std::function<void(const DownloadErrorData&)>;

    ResourceDownloaderOperation(std::string packageName, std::vector<BundleInfo> downloadList,
                                int downloadingMaxNumber, int failedTryAgain, int timeout);

    const std::string& packageName() const { return packageName_; }
    const std::vector<BundleInfo>& downloadList() const { return downloadList_; }
    int downloadingMaxNumber() const { return maxNumber_; }
    int failedTryAgain() const { return tryAgain_; }
    int timeout() const { return timeout_; }

    int TotalDownloadCount() const { return static_cast<int>(downloadList_.size()); }
    int64_t TotalDownloadBytes() const { return totalBytes_; }
    int CurrentDownloadCount() const { return currentCount_; }
    int64_t CurrentDownloadBytes() const { return currentBytes_; }

    // Called once per file that could not be fetched.
    ErrorCallback DownloadErrorCallback;
    // Called when the download succeeds (the package keeps its version then).
    std::function<void()> DownloadSucceededCallback;

    void BeginDownload();

protected:
    void SetCurrentBytes(int64_t bytes);
    void SetCurrentCount(int count) { currentCount_ = count; }
    void ReportError(const std::string& fileName, const std::string& error);
    void OnEnded() override;

private:
    std::string packageName_;
    std::vector<BundleInfo> downloadList_;
    int maxNumber_;
    int tryAgain_;
    int timeout_;
    int64_t totalBytes_ = 0;
    int currentCount_ = 0;
    int64_t currentBytes_ = 0;
};

}  // namespace vorn::engine::assets
