#pragma once

// The messages the Java download service sends the listener, under arbitrary text. The input
// is a run of lines, each a message: its first character picks the handler ('p' progress,
// 'f' file in place, 'e' error, 'r' the download of the package named by the rest ends) and
// the rest is the message. Two running downloads are registered: "dlls", three files without
// a cache (a report alone counts), and "cached", one file whose cache never holds it.
// Promises: nothing escapes as an exception; no message fails a download or moves its bytes
// outside [0, total]; "dlls" succeeds exactly when each of its listed names was reported
// while it ran, "cached" never; a report writes nothing; a message for a package that is not
// running changes nothing; an error reaches the callback once, with the message's own first
// four fields, and only for a running package. Used by the fuzz target and, over the
// committed corpus, by an ordinary test.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/CacheFileSystem.h"
#include "launcher/download/AndroidNativeListenner.h"
#include "launcher/download/AndroidNativeResourceDownloaderOperation.h"

namespace vorn::launcher::fuzz {

inline std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

inline engine::assets::ManifestBundle FuzzBundle(const std::string& name, int64_t size,
                                                 char hashDigit) {
    return {name, "Assets/" + name, size, std::string(64, hashDigit), "0000abcd", ".bytes"};
}

// cacheRoot: a folder that does not exist; no report may create it.
inline std::string RunDownloadMessagesHarness(std::span<const uint8_t> data,
                                              const std::filesystem::path& cacheRoot) {
    using engine::assets::BundleInfo;
    using engine::assets::OperationStatus;
    using Operation = AndroidNativeResourceDownloaderOperation;
    const std::set<std::string> listed = {"dlls_a.bytes", "dlls_b.bytes", "dlls_c.bytes"};
    std::vector<BundleInfo> files;
    char digit = '1';
    for (const auto& name : listed) files.push_back({FuzzBundle(name, 100, digit++), nullptr});
    auto dlls = std::make_shared<Operation>("dlls", files, 4, 3, 60);
    auto cache = std::make_shared<engine::assets::CacheFileSystem>(
        "cached", engine::assets::CacheFileSystemParameters{{}, false, cacheRoot.string()});
    auto cached = std::make_shared<Operation>(
        "cached", std::vector<BundleInfo>{{FuzzBundle("cached_a.bytes", 50, 'e'), cache}}, 4, 3,
        60);

    std::vector<std::vector<std::string>> errors;
    AndroidNativeListenner::SetErrorCallback([&](const std::string& p, const std::string& b,
                                                 const std::string& t, const std::string& m) {
        errors.push_back({p, b, t, m});
    });
    struct ResetCallback {
        ~ResetCallback() { AndroidNativeListenner::SetErrorCallback(nullptr); }
    } resetCallback;

    auto listener = std::make_shared<AndroidNativeListenner>();
    listener->AddDownloadOperation("dlls", dlls);
    listener->AddDownloadOperation("cached", cached);
    std::set<std::string> running = {"dlls", "cached"};
    std::set<std::string> reported;  // listed names of "dlls" reported while it ran

    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    for (const auto& line : SplitAt(text, '\n')) {
        if (line.empty()) continue;
        const char kind = line[0];
        const std::string message = line.substr(1);
        const auto fields = SplitAt(message, '|');
        const bool toRunning = running.count(fields[0]) > 0;
        const int64_t bytesBefore[] = {dlls->CurrentDownloadBytes(),
                                       cached->CurrentDownloadBytes()};
        const size_t errorsBefore = errors.size();
        try {
            switch (kind) {
                case 'p':
                    listener->OnDownloadProgress(message);
                    break;
                case 'f':
                    listener->OnFileDownloaded(message);
                    break;
                case 'e':
                    listener->OnDownloadError(message);
                    break;
                case 'r':
                    listener->RemoveDownloadOperation(message);
                    running.erase(message);
                    break;
                default:
                    continue;
            }
        } catch (const std::exception& e) {
            return std::string("threw: ") + e.what();
        }
        if (kind == 'f' && fields[0] == "dlls" && toRunning && fields.size() >= 2 &&
            listed.count(fields[1]))
            reported.insert(fields[1]);

        for (const auto* op : {dlls.get(), cached.get()}) {
            if (op->status() == OperationStatus::Failed) return "a message failed a download";
            if (op->CurrentDownloadBytes() < 0 ||
                op->CurrentDownloadBytes() > op->TotalDownloadBytes())
                return "bytes outside [0, total]";
        }
        if ((dlls->status() == OperationStatus::Succeeded) != (reported == listed))
            return reported == listed ? "every file reported, yet not succeeded"
                                      : "succeeded before every listed file was reported";
        if (cached->status() == OperationStatus::Succeeded || cache->RecordCount() != 0)
            return "a file the cache does not hold was counted";
        if (std::filesystem::exists(cacheRoot)) return "a report wrote into the cache";
        const bool moved = dlls->CurrentDownloadBytes() != bytesBefore[0] ||
                           cached->CurrentDownloadBytes() != bytesBefore[1];
        if (moved && !(kind == 'p' && toRunning) && dlls->status() != OperationStatus::Succeeded)
            return "bytes moved by a message that is no progress of a running download";
        if (errors.size() > errorsBefore + 1) return "one error reported twice";
        const bool errorExpected = kind == 'e' && toRunning && fields.size() >= 4;
        if ((errors.size() > errorsBefore) != errorExpected)
            return errorExpected ? "an error of a running download was not reported"
                                 : "an error reported for no running download";
        if (errorExpected &&
            errors.back() != std::vector<std::string>(fields.begin(), fields.begin() + 4))
            return "an error reported with other fields than the message's";
    }
    return {};
}

}  // namespace vorn::launcher::fuzz
