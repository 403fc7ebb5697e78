/*
 * Supplies the log settings, either from a replaceable loader function or by parsing the JSON text
 * asset over the built-in defaults. Load copies the loader under a mutex and picks the source. An
 * empty result means the settings could not be read, which differs from a missing asset, where the
 * defaults are returned.
 */
#include "chat/foundation/logging/LogHelperDataAsset.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "engine/resources/Resources.h"

namespace vorn::chat {
namespace {

vorn::Mutex& Mutex() {
    static vorn::Mutex m;
    return m;
}

std::function<std::optional<LogHelperData>()>& Loader() REQUIRES(Mutex()) {
    static std::function<std::optional<LogHelperData>()> f;
    return f;
}

std::optional<LogHelperData> LoadFromResources() {
    auto text = engine::Resources::LoadText(LogHelperDataAsset::kAssetName);
    LogHelperData data;
    if (!text) return data;
    try {
        auto j = nlohmann::json::parse(*text);
        // Each read passes the current default, which is kept when the key is absent:
        // {"savaLimitTime": 5000} changes that field and leaves isEnableGUI false. A key of an
        // incompatible type throws instead.
        data.IsEnable = j.value("IsEnable", data.IsEnable);
        data.IsSava = j.value("IsSava", data.IsSava);
        data.saveLogPathType = static_cast<LogPathType>(
            j.value("saveLogPathType", static_cast<int32_t>(data.saveLogPathType)));
        data.saveCustomPath = j.value("saveCustomPath", data.saveCustomPath);
        data.IsRegularlyCleaned = j.value("IsRegularlyCleaned", data.IsRegularlyCleaned);
        data.retainedMaxNum = j.value("retainedMaxNum", data.retainedMaxNum);
        data.isWriteFiles = j.value("isWriteFiles", data.isWriteFiles);
        data.savaLimitTime = j.value("savaLimitTime", data.savaLimitTime);
        data.isEnableGUI = j.value("isEnableGUI", data.isEnableGUI);
        data.callStackLogMode = static_cast<CallStackLogMode>(
            j.value("callStackLogMode", static_cast<int32_t>(data.callStackLogMode)));
        return data;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("LogHelperData asset unreadable: ") + e.what());
        // Fields read before the failure are discarded with data, so half-applied settings are not
        // returned.
        return std::nullopt;
    }
}

}  // namespace

std::optional<LogHelperData> LogHelperDataAsset::Load() {
    std::function<std::optional<LogHelperData>()> loader;
    {
        vorn::MutexLock lock(Mutex());
        loader = Loader();
    }
    // Runs on the copy after the lock is released, so a loader may itself call SetLoader.
    return loader ? loader() : LoadFromResources();
}

void LogHelperDataAsset::SetLoader(std::function<std::optional<LogHelperData>()> loader) {
    vorn::MutexLock lock(Mutex());
    Loader() = std::move(loader);
}

}  // namespace vorn::chat
