/*
 * Reads files below the streaming assets folder. Both public loaders go through Read, which checks
 * the relative path before touching the disk and logs each failure.
 */
#include "launcher/util/ShippedFileLoader.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/AtomicFile.h"

namespace vorn::launcher {
namespace fs = std::filesystem;

std::optional<std::string> ShippedFileLoader::Read(const std::string& path) {
    const std::string full = engine::Application::streamingAssetsPath() + "/" + path;
    engine::Debug::Log(full);
    bool inside = !path.empty() && path[0] != '/';
    // Whole path parts are compared: "a/../b" is refused although it would stay inside, while
    // "a..b" passes.
    for (const auto& part : fs::path(path))
        if (part == "..") inside = false;
    auto bytes =
        inside ? engine::AtomicFile::Read(full) : Result<std::string>(Error{-1, "refused path"});
    if (!bytes) {
        engine::Debug::LogError(bytes.message() + " " + full);
        return std::nullopt;
    }
    return std::move(*bytes);
}

std::string ShippedFileLoader::LoadText(const std::string& path) {
    // An empty file and a failed read both give ""; LoadBinary tells them apart.
    return Read(path).value_or("");
}

std::optional<std::string> ShippedFileLoader::LoadBinary(const std::string& path) {
    return Read(path);
}

}  // namespace vorn::launcher
