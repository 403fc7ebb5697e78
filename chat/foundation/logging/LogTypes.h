#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::chat {

// Log levels; ALL selects every level in queries and is never an entry's level.
enum class LogEnum : int32_t { INFO = 0, WARNING = 1, ERROR = 2, TRACK = 3, ALL = 4 };
enum class CallStackLogMode : int32_t { None = 0, OnlyError = 1 };
enum class LogPathType : int32_t {
    persistentDataPath = 0,
    dataPath = 1,
    streamingAssetsPath = 2,
    custom = 3
};

std::string ToString(LogEnum level);

// One log entry.
struct LogObject {
    int32_t logId = 0;    // entries waiting in the run's file buffer when it was made
    std::string content;  // the formatted line
    std::string logTime;  // local "yyyy-MM-dd HH:mm:ss"
    LogEnum logType = LogEnum::INFO;
};

// The run's file and the entries not yet written to it.
struct LogFile {
    std::string filePath;
    std::vector<LogObject> allLogObjects;
};

// The settings asset "LogHelperData". Init overwrites IsRegularlyCleaned, savaLimitTime,
// isEnableGUI and callStackLogMode from its argument; SetDebug sets IsEnable.
struct LogHelperData {
    bool IsEnable = false;
    bool IsSava = true;  // not read
    LogPathType saveLogPathType = LogPathType::persistentDataPath;
    std::string saveCustomPath;
    bool IsRegularlyCleaned = true;
    int32_t retainedMaxNum = 10;     // not read
    std::vector<bool> isWriteFiles;  // not read
    int32_t savaLimitTime = 10000;   // milliseconds between two saves
    bool isEnableGUI = false;
    CallStackLogMode callStackLogMode = CallStackLogMode::None;
};

struct LogHelperInitArg {
    LogHelperInitArg() = default;
    LogHelperInitArg(bool isEnableGUI, bool isEnableLogCleanUp, int32_t savaLimitTime,
                     CallStackLogMode callStackLogMode)
        : IsEnableLogCleanUp(isEnableLogCleanUp),
          SavaLimitTime(savaLimitTime),
          IsEnableGUI(isEnableGUI),
          callStackLogMode(callStackLogMode) {}

    bool IsEnableLogCleanUp = true;
    int32_t SavaLimitTime = 10000;
    bool IsEnableGUI = false;
    CallStackLogMode callStackLogMode = CallStackLogMode::None;
};

// Level of the log tracer protocol (logtracer.client.v1.LogLevel).
enum class LogReportLevel : int32_t {
    LEVEL_INFO = 0,
    LEVEL_DEBUG = 1,
    LEVEL_WARN = 2,
    LEVEL_ERROR = 3,
    LEVEL_FATAL = 4,
};

struct LogReportItemStruct {
    int64_t Timestamp = 0;  // Unix milliseconds
    std::string AccountID;
    LogReportLevel Level = LogReportLevel::LEVEL_INFO;
    std::string LOGType;
    std::string Content;
};

// A log report for upload.
struct ReportLogReq {
    std::string DeviceID;
    std::vector<LogReportItemStruct> ItemStructs;
};

LogReportLevel ReportLevelOf(LogEnum level);

}  // namespace vorn::chat
