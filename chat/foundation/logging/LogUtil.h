#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/foundation/logging/LogTypes.h"

namespace vorn::chat {

// The store behind LogHelper: the run's log file and its buffer, the per-level lists of the
// on-screen viewer, the log device id and the report buffer.
//
// Threads: any thread stores entries; the periodic save (a timer thread) hands the buffer to
// the SDK worker, which alone writes the file; Init and Dispose run on the main thread. One
// lock (the file buffer's) guards all of this state; nothing is called under it.
class LogUtil {
public:
    using Receiver = std::function<void(const LogObject&)>;
    using ReportSink = std::function<void(const ReportLogReq&)>;

    static constexpr size_t kReportBatch = 20;
    // While saves keep failing the buffer keeps at most this many entries (oldest dropped).
    static constexpr size_t kMaxBuffered = 20000;
    // The fixed account text of report items.
    static constexpr const char* kReportAccountId = "CPP";

    // Root and file of this run, the viewer lists, the periodic save and the device id.
    static void Init(const LogHelperData& settings);
    // Makes the entry, stores it and, when a receiver is given, hands it to the main thread.
    static LogObject SetLogCache(const std::string& text, LogEnum level, const Receiver& receiver);
    // The periodic step: hands the buffer to the SDK worker (written in place when the
    // worker is not running).
    static void SaveLog();
    // Writes the buffered entries to the run's file (appending), then empties the buffer.
    // A failure goes to the console and the entries wait for the next save.
    static void SaveLogThread();
    // At initialisation when the settings ask for it.
    static void CleanLogFile(const LogHelperData& settings);
    // Deletes the *.log files (extension exactly "log") directly in the log folder of the
    // settings' root; the first error ends it quietly.
    static void ClearLogFiles();
    // Stops the periodic save and writes what is pending on the calling thread, then closes
    // the file. A second call does nothing.
    static void Dispose();
    // Empties the viewer lists, the report buffer and the unwritten entries.
    static void ClearAll();

    // The viewer list of a level (nothing for ALL or while the lists are not kept).
    static std::optional<std::vector<LogObject>> GetList(LogEnum level);
    static int GetListAll();
    static void ClearLists();
    // Files with that extension ("log" or ".log") in the folder and its sub-folders.
    static int GetFiles(const std::string& folder, std::string_view extension);
    static void LogSystemInfo(const Receiver& receiver);

    // The log device id (preference "DeviceId"); the current role id is appended once.
    static std::string DeviceId();
    static void DeviceId(const std::string& id);
    // Seeds the source of the number a new device id mixes in (nothing: from the system), so
    // a test's clock and seed give the same id on every run.
    static void SetRandomSeed(std::optional<uint32_t> seed);
    // The bytes as UTF-8 text whatever encoding is named (invalid sequences become U+FFFD).
    static std::string ToEncoding(std::string_view bytes, std::string_view encoding);

    // Editor aids: open the folder in the desktop file browser (through the engine's URL
    // opener; no shell). Elsewhere they raise std::runtime_error "Not support open folder on
    // '<platform>' platform.", and "找不到路径:<folder>" for a folder that does not exist.
    static void OpenLogDictory();
    static void OpenLogDictory(const std::string& folder);
    static void Execute(const std::string& folder);

    // "\n# <path>.<line> @<function>" for each frame, from the caller of the logging machinery
    // outward ("<module>.<offset>" for a frame without debug information).
    static std::string CallStack();
    static std::string Path();
    static std::string FilePath();
    static int NowFileId();
    static size_t PendingCount();
    // Where full report batches go (nothing by default). Called on the logging thread.
    static void SetReportSink(ReportSink sink);

    // Back to the state before Init (stops the save; pending entries are dropped). Tests.
    static void Reset();
};

}  // namespace vorn::chat
