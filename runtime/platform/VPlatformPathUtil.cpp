/*
 * Builds paths from the engine's folders, with a separate layout inside the editor. Each file
 * getter first passes its name through Checked, then joins it to a folder with Combine. In the
 * editor, document and cache paths lie under the project folder and their directories are created
 * on the way; elsewhere the engine's folders are used as they are and nothing is created here.
 */
#include "runtime/platform/VPlatformPathUtil.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace vorn::runtime {
namespace {

using engine::Application;
using engine::PlatformKind;

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The project folder in the editor: the data folder without its trailing "Assets".
std::string ProjectFolder() {
    // Both "C:\game\Assets" and "C:/game" come out as "C:/game/": the first loses its ending, the
    // second gains a slash.
    std::string data = Slashes(Application::dataPath());
    constexpr std::string_view kAssets = "Assets";
    if (data.size() >= kAssets.size() &&
        data.compare(data.size() - kAssets.size(), kAssets.size(), kAssets) == 0)
        data.resize(data.size() - kAssets.size());
    else if (!data.empty() && data.back() != '/')
        data += "/";
    return data;
}

std::string EditorPath(std::string_view folder, std::string_view fileName) {
    std::string path =
        VPlatformPathUtil::Combine(VPlatformPathUtil::Combine(ProjectFolder(), folder), fileName);
    std::error_code ec;
    // An empty name asks for the folder itself, so the whole path is created; for "a/b.txt" only
    // the folder "a" is. Errors go to ec and are ignored, so the path is returned either way.
    auto dir =
        fileName.empty() ? std::filesystem::path(path) : std::filesystem::path(path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    return path;
}

// Returns the refusal as well as logging it; callers go on only when it is empty.
std::string Checked(std::string_view fileName) {
    std::string refusal = VPlatformPathUtil::RefusalOf(fileName);
    if (!refusal.empty()) engine::Debug::LogWarning(refusal);
    return refusal;
}

}  // namespace

bool VPlatformPathUtil::IsEditor() {
    return Application::platform() == PlatformKind::EditorOnWindows;
}

std::string VPlatformPathUtil::Combine(std::string_view folder, std::string_view fileName) {
    std::string a = Slashes(std::string(folder));
    std::string b = Slashes(std::string(fileName));
    // An empty name returns the folder untouched by a separator, and an empty folder leaves the
    // name relative. Otherwise "C:\d" and "a\b" give "C:/d/a/b".
    if (b.empty()) return a;
    if (a.empty()) return b;
    if (a.back() != '/') a += "/";
    return a + b;
}

std::string VPlatformPathUtil::RefusalOf(std::string_view fileName) {
    // Slashes are unified first so that "..\x" is caught like "../x".
    std::string name = Slashes(std::string(fileName));
    if (!name.empty() && name.front() == '/') return "fileName start with /";
    size_t start = 0;
    for (;;) {
        size_t at = name.find('/', start);
        // Whole segments are compared: "a/../b" is refused at its second segment, while "a..b"
        // passes. A last segment without a slash after it is tested too.
        std::string_view segment = std::string_view(name).substr(
            start, at == std::string::npos ? std::string::npos : at - start);
        if (segment == "..") return "fileName contains ..";
        if (at == std::string::npos) return "";
        start = at + 1;
    }
}

std::string VPlatformPathUtil::GetDocumentFilePath(std::string_view fileName) {
    if (!Checked(fileName).empty()) return "";
    if (IsEditor()) return EditorPath("_doc_", fileName);
    return Combine(Application::persistentDataPath(), fileName);
}

std::string VPlatformPathUtil::GetTemporaryCacheFilePath(std::string_view fileName) {
    if (!Checked(fileName).empty()) return "";
    if (IsEditor()) return EditorPath("_cachePath_", fileName);
    return Combine(Application::temporaryCacheFolder(), fileName);
}

std::string VPlatformPathUtil::GetStreamingAssetsPath() {
    return Application::streamingAssetsPath();
}

std::string VPlatformPathUtil::GetStreamingAssetsFilePath(std::string_view fileName) {
    if (!Checked(fileName).empty()) return "";
    return Combine(GetStreamingAssetsPath(), fileName);
}

std::string VPlatformPathUtil::GetApplicationPath() {
    switch (Application::platform()) {
        case PlatformKind::MacApp:
            // The ".." parts are left in the text for the file system to resolve, and the ending
            // slash lets Combine add a name directly.
            return Application::dataPath() + "/../../";
        case PlatformKind::WindowsApp:
            return Application::dataPath() + "/../";
        default:
            // In the editor this also creates the cache folder.
            return GetTemporaryCacheFolderPath();
    }
}

std::string VPlatformPathUtil::GetApplicationFilePath(std::string_view fileName) {
    if (!Checked(fileName).empty()) return "";
    return Combine(GetApplicationPath(), fileName);
}

}  // namespace vorn::runtime
