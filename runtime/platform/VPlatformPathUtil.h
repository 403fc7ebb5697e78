#pragma once

#include <string>
#include <string_view>

namespace vorn::runtime {

// Document, cache, streaming-assets and application paths from the engine's folders, with
// "/" as separator. File names are relative: one that starts with "/" or holds a ".."
// segment is refused with a warning and answered with "".
class VPlatformPathUtil {
public:
    static std::string GetDocumentFilePath(std::string_view fileName);
    static std::string GetTemporaryCacheFilePath(std::string_view fileName);
    static std::string GetDocumentFolderPath() { return GetDocumentFilePath(""); }
    static std::string GetTemporaryCacheFolderPath() { return GetTemporaryCacheFilePath(""); }
    static std::string GetStreamingAssetsPath();
    static std::string GetStreamingAssetsFilePath(std::string_view fileName);
    static std::string GetApplicationPath();
    static std::string GetApplicationFilePath(std::string_view fileName);

    // Inside the engine's editor.
    static bool IsEditor();
    // The folder and the name joined as the platform joins paths, backslashes made slashes.
    static std::string Combine(std::string_view folder, std::string_view fileName);
    // Empty when the name may be joined to a root; otherwise the warning text.
    static std::string RefusalOf(std::string_view fileName);
};

}  // namespace vorn::runtime
