/*
 * Runs one package's download by delegation: the Java service fetches the bytes, while this object
 * writes the instructions, relays progress and ends. OnStart saves the list, sends the task and
 * registers with the listener; from then on the listener drives UpdateProgress and MarkSucceeded.
 * OnAbort undoes the registration and stops the task.
 */
#include "launcher/download/AndroidNativeResourceDownloaderOperation.h"

#include <stdexcept>

#include "engine/assets/ContentNames.h"
#include "engine/core/Application.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/io/AtomicFile.h"
#include "launcher/download/AndroidNativeDownloader.h"
#include "launcher/download/AndroidNativeListenner.h"

namespace vorn::launcher {

using engine::assets::ContentNames;

std::string AndroidNativeResourceDownloaderOperation::DownloadListPath(
    const std::string& packageName) {
    return engine::Application::persistentDataPath() + "/download_list_" + packageName + ".txt";
}

Result<std::string> AndroidNativeResourceDownloaderOperation::FormatLine(
    const engine::assets::BundleInfo& info) {
    const auto& b = info.bundle;
    std::string main, fallback;
    // Without a remote service both URLs stay empty but keep their places, so the line still has
    // nine columns: file|a|crc|10|ext|||hash|id.
    if (auto remote = info.fileSystem ? info.fileSystem->GetRemoteServices() : nullptr) {
        main = remote->GetRemoteMainURL(b.StoredName());
        fallback = remote->GetRemoteFallbackURL(b.StoredName());
    }
    const std::string fields[] = {b.bundleName,    b.fileCrc,  std::to_string(b.fileSize),
                                  b.fileExtension, main,       fallback,
                                  b.fileHash,      b.CacheId()};
    std::string line = "file";
    for (const auto& field : fields) {
        // A separator inside a field would shift the columns after it and a line break would split
        // the record, so the whole line is refused.
        if (!ContentNames::IsListField(field))
            return Error{-1,
                         "download list: a field of " + b.bundleName + " carries \"|\", CR or LF"};
        line += "|" + field;
    }
    return line + "\n";
}

Result<void> AndroidNativeResourceDownloaderOperation::SaveDownloadList() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeResourceDownloaderOperation::SaveDownloadList");
    if (!ContentNames::IsSafeName(packageName()))
        return Result<void>::Fail(-1, "refused package name \"" + packageName() + "\"");
    std::string text;
    for (const auto& info : downloadList()) {
        auto line = FormatLine(info);
        if (!line) return std::move(line).error();
        text += *line;
    }
    if (auto written = engine::AtomicFile::Write(DownloadListPath(packageName()), text); !written)
        return written;
    // The task carries just the package name, so the list must be on disk first; one bad line
    // returns earlier, with nothing written or sent.
    AndroidNativeDownloader::SendDownloadTask(packageName());
    return Ok();
}

void AndroidNativeResourceDownloaderOperation::OnStart() {
    // Checked first, so no task goes to the Java side that nobody would hear.
    auto listener = AndroidNativeListenner::Instance();
    if (!listener)
        throw std::runtime_error(
            "no live AndroidNativeListenner: the download service must start a frame before "
            "the download");
    if (auto saved = SaveDownloadList(); !saved) return Fail(saved.message());
    listener->AddDownloadOperation(
        packageName(),
        std::static_pointer_cast<AndroidNativeResourceDownloaderOperation>(shared_from_this()));
}

void AndroidNativeResourceDownloaderOperation::OnUpdate() {
    SetProcessing();
}

void AndroidNativeResourceDownloaderOperation::OnAbort() {
    // Unregistered first, so a report that arrives late finds no operation, even if the Java call
    // below throws.
    if (auto listener = AndroidNativeListenner::Instance())
        listener->RemoveDownloadOperation(packageName());
    AndroidNativeDownloader::StopDownloadTask(packageName());
}

void AndroidNativeResourceDownloaderOperation::UpdateProgress(int64_t bytesDone) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeResourceDownloaderOperation::UpdateProgress");
    if (IsDone()) return;
    SetProcessing();
    // With 1000 bytes due, a report of 1200 shows 1000 and -5 shows 0. Reaching the total does not
    // finish the operation; that takes MarkSucceeded.
    SetCurrentBytes(std::clamp<int64_t>(bytesDone, 0, TotalDownloadBytes()));
}

}  // namespace vorn::launcher
