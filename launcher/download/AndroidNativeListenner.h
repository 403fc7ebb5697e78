#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Component.h"

namespace vorn::launcher {

class AndroidNativeResourceDownloaderOperation;

// The scene object through which the Java download service reports: progress, files in
// place and errors, as text messages with fields separated by "|", delivered on the main
// thread. A reported file counts only once it is checked: the cache's record table admits it
// when its data file's size and hash (and its info file) match the manifest; otherwise it is
// deleted, counts nothing and is asked for again. Only names of the operation's list count,
// each once; an operation is marked succeeded when every one of them came in. Malformed
// messages and messages naming no running operation are ignored. Main thread.
class AndroidNativeListenner : public engine::Component {
public:
    static constexpr const char* TAG = "AndroidNativeListenner";
    using OnDownloadErrorCallback =
        std::function<void(const std::string& packageName, const std::string& bundleName,
                           const std::string& errorType, const std::string& errorMessage)>;

    // The live listener: from the engine's start of the component until its destruction.
    static std::shared_ptr<AndroidNativeListenner> Instance();
    static void SetErrorCallback(OnDownloadErrorCallback callback);

    void AddDownloadOperation(const std::string& packageName,
                              std::shared_ptr<AndroidNativeResourceDownloaderOperation> operation);
    void RemoveDownloadOperation(const std::string& packageName);

    void OnDownloadProgress(const std::string& message);
    void OnFileDownloaded(const std::string& message);
    void OnDownloadError(const std::string& message);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    std::map<std::string, std::shared_ptr<AndroidNativeResourceDownloaderOperation>>
        _downloadOperations;
    std::map<std::string, std::set<std::string>> _completedFiles;
};

}  // namespace vorn::launcher
