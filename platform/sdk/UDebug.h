#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace vorn::platform {

// The platform bridge's own logger: silent unless switched on (only the Windows build does,
// from the project settings). Each line goes to the engine console and is appended to the
// debug log file. Secret members of logged JSON are masked. Any thread (file appends are
// serialised).
class UDebug {
public:
    static constexpr const char* kTag = "VornUSDK";
    static std::atomic<bool> m_Log;

    static void Log(std::string_view value);
    static void LogWarning(std::string_view value);
    static void LogError(std::string_view value);

    // Local time now, "yyyy-MM-dd HH:mm:ss:fff".
    static std::string GetCurrTime();
    static void WriteLogTxt(const std::string& line);
    // Reads "isDebug" of the project settings; when on, starts a fresh "logText.txt" in the
    // persistent data folder.
    static void InitLogTxt();

    static std::string logTxtPath();
    // Back to silent with no file (tests).
    static void Reset();
};

}  // namespace vorn::platform
