#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/ResourceDownloaderOperation.h"

namespace vorn::launcher {

// The asset-package system's resource downloader on Android: starting it writes the
// package's download list file and hands the package to the Java download service; it
// succeeds when the listener has had every listed file reported and checked. Its limits are
// kept by the base and not passed to the Java side. Main thread.
class AndroidNativeResourceDownloaderOperation
    : public engine::assets::ResourceDownloaderOperation {
public:
    using ResourceDownloaderOperation::ResourceDownloaderOperation;

    // "download_list_" + package + ".txt" under the persistent data folder.
    static std::string DownloadListPath(const std::string& packageName);
    // "file|name|crc|size|extension|main URL|fallback URL|hash|identifier"; an error when a
    // field would carry "|", CR or LF.
    static Result<std::string> FormatLine(const engine::assets::BundleInfo& info);

    // Writes the list file whole (in the order of the list), then sends the task; an error
    // when the package name or a line is refused or the file cannot be written.
    Result<void> SaveDownloadList();
    void UpdateProgress(int64_t bytesDone);
    // Called by the listener once every file came in.
    void MarkSucceeded() { Succeed(); }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;
};

}  // namespace vorn::launcher
