/*
 * Records a yes-or-no fact as the presence of an empty file. Nothing is cached in memory: the
 * query looks at the disk at each call, so the answer outlasts a restart and follows the file if
 * it disappears.
 */
#include "launcher/content/ExternPackageFlag.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/io/AtomicFile.h"

namespace vorn::launcher {
namespace fs = std::filesystem;

std::string ExternPackageFlag::GetFlagFilePath() {
    return engine::Application::persistentDataPath() + "/extern_package_downloaded.flag";
}

bool ExternPackageFlag::IsExternPackageDownloaded() {
    VORN_MAIN_THREAD_ONLY("ExternPackageFlag::IsExternPackageDownloaded");
    // With an error_code the lookup does not throw; a failed one reads as not downloaded.
    std::error_code ec;
    return fs::exists(GetFlagFilePath(), ec);
}

void ExternPackageFlag::SetExternPackageDownloaded() {
    VORN_MAIN_THREAD_ONLY("ExternPackageFlag::SetExternPackageDownloaded");
    const std::string path = GetFlagFilePath();
    auto written = engine::AtomicFile::Write(path, "");
    if (written)
        engine::Debug::Log("已创建Extern包下载标记文件: " + path);
    else
        engine::Debug::LogError("创建Extern包下载标记文件失败: " + written.message());
}

void ExternPackageFlag::ClearExternPackageDownloaded() {
    VORN_MAIN_THREAD_ONLY("ExternPackageFlag::ClearExternPackageDownloaded");
    const std::string path = GetFlagFilePath();
    std::error_code ec;
    // An absent file is already the wanted state, so it ends here; remove would return false for
    // it and log an error.
    if (!fs::exists(path, ec)) return;
    if (fs::remove(path, ec))
        engine::Debug::Log("已删除Extern包下载标记文件: " + path);
    else
        engine::Debug::LogError("删除Extern包下载标记文件失败: " + ec.message());
}

}  // namespace vorn::launcher
