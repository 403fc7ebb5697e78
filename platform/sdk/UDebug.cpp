/*
 * Logs the platform bridge's messages to the engine console and to a text file, as long as m_Log
 * is on. InitLogTxt has to run first: it takes the switch from the project settings, sets the file
 * path and removes the previous file. The three log methods then share Write, which stamps and
 * scrubs the text before handing it to both outputs.
 */
#include "platform/sdk/UDebug.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "platform/sdk/VornUProject.h"
#include "runtime/encoding/SecretMask.h"

namespace vorn::platform {
namespace {
vorn::Mutex g_mutex;  // guards g_path and the file appends
std::string g_path GUARDED_BY(g_mutex);

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view value) {
    if (!UDebug::m_Log) return;
    std::string time = UDebug::GetCurrTime();
    // Scrubbing comes before either line is built, so console and file get the same scrubbed text.
    std::string text = runtime::SecretMask::Scrub(value);
    std::string console = time + ":" + UDebug::kTag + ":==>" + text;
    switch (level) {
        case Level::Info:
            engine::Debug::Log(console);
            break;
        case Level::Warning:
            engine::Debug::LogWarning(console);
            break;
        case Level::Error:
            engine::Debug::LogError(console);
            break;
    }
    // Only the file line spells out the level, directly after the time, as in
    // "Error:VornUSDK:==>"; for Info nothing is added. The console has a separate call per level
    // instead.
    const char* kind = level == Level::Error ? "Error" : level == Level::Warning ? "Warning" : "";
    UDebug::WriteLogTxt(time + kind + ":" + UDebug::kTag + ":==>" + text);
}
}  // namespace

std::atomic<bool> UDebug::m_Log{false};

void UDebug::Log(std::string_view value) {
    Write(Level::Info, value);
}
void UDebug::LogWarning(std::string_view value) {
    Write(Level::Warning, value);
}
void UDebug::LogError(std::string_view value) {
    Write(Level::Error, value);
}

std::string UDebug::GetCurrTime() {
    auto now = std::chrono::system_clock::now();
    // The remainder is the part within the current second: 5042 ms leaves 42, printed as ":042".
    // Both parts come from the same clock reading, so they belong to the same instant.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // Fills the caller's own struct, unlike localtime, whose shared buffer other threads could
    // overwrite.
    localtime_r(&t, &local);
    // Room for any year an int holds, so the text is never cut.
    char date[40];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char millis[16];
    std::snprintf(millis, sizeof millis, ":%03d", static_cast<int>(ms.count()));
    return std::string(date) + millis;
}

void UDebug::WriteLogTxt(const std::string& line) {
    if (!m_Log) return;
    // Declared before the stream, so the file is closed before the lock is released and lines from
    // two threads cannot mix.
    vorn::MutexLock lock(g_mutex);
    // The path is empty before InitLogTxt has switched logging on and after Reset.
    if (g_path.empty()) return;
    // Opened anew for each line; append mode creates the file when it is absent, and binary mode
    // keeps '\n' untranslated. If the open fails, the line is dropped silently.
    std::ofstream out(g_path, std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
}

void UDebug::InitLogTxt() {
    m_Log = VornUProject::Flag("isDebug");
    if (!m_Log) return;
    std::string path = engine::Application::persistentDataPath() + "/logText.txt";
    {
        // The inner scope frees the lock before the console call and the file removal.
        vorn::MutexLock lock(g_mutex);
        g_path = path;
    }
    engine::Debug::Log("LOG=======:" + path);
    std::error_code ec;
    // With the error code overload a failed removal does not throw; new lines are then appended to
    // the old file.
    std::filesystem::remove(path, ec);
}

std::string UDebug::logTxtPath() {
    vorn::MutexLock lock(g_mutex);
    return g_path;
}

void UDebug::Reset() {
    m_Log = false;
    // A writer that passed the m_Log check earlier finds the path empty once it gets the lock, and
    // writes nothing.
    vorn::MutexLock lock(g_mutex);
    g_path.clear();
}

}  // namespace vorn::platform
