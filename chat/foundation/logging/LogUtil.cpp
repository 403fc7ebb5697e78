/*
 * Collects log entries in memory, writes them to one file per run at intervals and passes them on
 * in batches to a report sink. SetLogCache formats an entry and puts it in the run's buffer, the
 * report buffer and, when the viewer is enabled, a per-level list. Init starts a timer whose
 * SaveLog step leads to SaveLogThread, either on the worker or in place, and Dispose does a last
 * save before closing the file. The state sits in one process-wide Store behind one lock, which is
 * released before the sink, the console or the connection service is called, because these may log
 * again.
 */
#include "chat/foundation/logging/LogUtil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "chat/foundation/logging/CsdkChatConnServiceView.h"
#include "chat/foundation/logging/LogHelperDataAsset.h"
#include "chat/foundation/utils/ChatTime.h"
#include "chat/foundation/utils/PeriodicTimer.h"
#include "chat/foundation/utils/VornMd5Encipher.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/RandomSource.h"
#include "engine/core/StackTrace.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/encoding/Utf8.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDeviceIdKey = "DeviceId";

// The state shared by the LogUtil methods. Entries can be buffered before Init, but SaveLog and
// SaveLogThread leave them alone until initialised is set. After Dispose initialised stays true
// and disposed is what stops further writes.
struct Store {
    vorn::Mutex mutex;  // the file buffer's lock
    bool initialised GUARDED_BY(mutex) = false;
    bool disposed GUARDED_BY(mutex) = false;
    std::string path GUARDED_BY(mutex);
    // Keyed by file id; the entry under nowFileId holds the path and the unwritten entries of the
    // current run.
    std::map<int, LogFile> logFiles GUARDED_BY(mutex);
    int nowFileId GUARDED_BY(mutex) = 0;
    bool keepLists GUARDED_BY(mutex) = false;
    // Init creates the keys when the viewer is enabled, and SetLogCache appends only to levels
    // that have a key, so emptying a list must keep its key.
    std::map<LogEnum, std::vector<LogObject>> logEnumDicts GUARDED_BY(mutex);
    CallStackLogMode callStackLogMode GUARDED_BY(mutex) = CallStackLogMode::None;
    std::ofstream sw
        GUARDED_BY(mutex);  // the run's open file (written by one saver at a time, under the lock)
    // Entries waiting to fill a report batch, separate from the file buffer, so a file save and a
    // report can each take their own copy.
    std::vector<LogObject> targetTempMoreDatas GUARDED_BY(mutex);
    std::string deviceId GUARDED_BY(mutex);
    bool isHasKey GUARDED_BY(mutex) = false;  // the role id is appended
    // Limits the buffer-full warning to one per overflow period; a successful save or Reset arms
    // it again.
    bool overflowReported GUARDED_BY(mutex) = false;
    LogUtil::ReportSink reportSink GUARDED_BY(mutex);
};

Store& S() {
    static Store* s = new Store();  // logging threads may outlive static destruction
    return *s;
}

// Touched only by the main thread (Init, Dispose, Reset).
PeriodicTimer& Timer() {
    static PeriodicTimer* t = new PeriodicTimer();
    return *t;
}

// Indexing creates an empty record when the id is unknown, so writers can log before Init. Queries
// that should not add a record use find instead.
LogFile& RunFile(Store& s) REQUIRES(s.mutex) {
    return s.logFiles[s.nowFileId];
}

// The numbers are not zero-padded: 5 March 2024, 09:07:02 gives "2024-3-5-9-7-2.log". Names
// therefore do not sort by time as text.
std::string FileNameFor(const DateTimeFields& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           "-" + std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" +
           std::to_string(t.second) + ".log";
}

// The source path as an entry shows it: the file name split at the separators, its parts from
// the fourth on, each followed by a separator.
std::string EntryPath(const std::string& file) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = file.find('/', start);
        parts.push_back(file.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    std::string out;
    // "/src/chat/util/a.cpp" splits into "", "src", "chat", "util" and "a.cpp", and the result is
    // "util/a.cpp/". A path with fewer than four parts gives an empty string.
    for (size_t i = 3; i < parts.size(); ++i) out += parts[i] + "/";
    return out;
}

// Gives the root without the "Logs" folder, which the caller appends. A path type without its own
// case falls back to the persistent data path.
std::string RootFor(const LogHelperData& data) {
    switch (data.saveLogPathType) {
        case LogPathType::dataPath:
            return engine::Application::dataPath();
        case LogPathType::streamingAssetsPath:
            return engine::Application::streamingAssetsPath();
        case LogPathType::custom:
            return data.saveCustomPath;
        default:
            return engine::Application::persistentDataPath();
    }
}

ReportLogReq MakeReport(const std::string& deviceId, const std::vector<LogObject>& entries) {
    ReportLogReq req;
    req.DeviceID = deviceId;
    // One time is taken for the whole batch, so the items carry the moment of reporting; the
    // moment of logging remains in the content text.
    int64_t now = ChatTime::UtcNowMs();
    for (const auto& e : entries) {
        req.ItemStructs.push_back(LogReportItemStruct{now, LogUtil::kReportAccountId,
                                                      ReportLevelOf(e.logType), ToString(e.logType),
                                                      e.content});
    }
    return req;
}

// The connection service's role id, when it has an authentication manager. Read without
// the store's lock: the service is code of the layer above and may log while it answers.
std::optional<std::string> CurrentRole() {
    auto service = CsdkChatConnServiceView::Current();
    if (!service || !service->hasAuthMrg()) return std::nullopt;
    return service->roleId();
}

bool ServiceIsInit() {
    auto service = CsdkChatConnServiceView::Current();
    return service && service->isInit();
}

// Returns the text to append to the device id, at most once per run: isHasKey is set as soon as a
// role is seen, so a later change of role leaves the id alone. With id "ab_" and role "7" the
// suffix is "___7" and the id becomes "ab____7"; a run that loads "ab____7" finds that ending and
// gets an empty suffix.
std::string RoleSuffixLocked(Store& s, const std::optional<std::string>& role) REQUIRES(s.mutex) {
    if (!role || s.isHasKey) return {};
    s.isHasKey = true;
    std::string suffix = "___" + *role;
    // An id stored with the role already (an earlier run) does not get it twice.
    if (s.deviceId.size() >= suffix.size() &&
        s.deviceId.compare(s.deviceId.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return {};
    }
    return suffix;
}

engine::RandomSource& DeviceIdRandom() {
    static engine::RandomSource random;
    return random;
}

// Loads the saved device id or builds a new one, then puts it in the store. The lock is held just
// for the assignment, because preferences, the random source and the connection service are called
// on the way.
void InitDeviceId() {
    std::string stored = engine::PlayerPreferences::GetString(kDeviceIdKey);
    std::string id = stored;
    if (id.empty()) {
        // The hashed text joins the current milliseconds and a random number, for example
        // "1700000000000&42&", so two devices starting in the same millisecond are still likely to
        // differ.
        std::string seed = std::to_string(ChatTime::UtcNowMs()) + "&" +
                           std::to_string(DeviceIdRandom().Between(0, 9998)) + "&";
        id = VornMd5Encipher::GetMD5Hash(seed) + "_";
        auto service = CsdkChatConnServiceView::Current();
        if (!service || !service->hasAuthMrg()) {
            id += "_____";
        } else {
            id += service->roleId().value_or("");
        }
    }
    {
        auto& s = S();
        vorn::MutexLock lock(s.mutex);
        s.deviceId = id;
    }
    // The value is read back through DeviceId(), which may append the role, so this must come
    // after the store is filled and its lock released. An id that was already saved is not written
    // again.
    if (stored.empty()) engine::PlayerPreferences::SetString(kDeviceIdKey, LogUtil::DeviceId());
}

}  // namespace

// Takes effect on a new id only when called before Init, since the number is drawn there, and only
// if no id is saved yet.
void LogUtil::SetRandomSeed(std::optional<uint32_t> seed) {
    DeviceIdRandom().Seed(seed);
}

// "\n# <path>.<line> @<function>" for each frame, from the caller of the logging machinery
// outward; a frame of a module without debug information shows "<module>.<offset>" instead.
std::string LogUtil::CallStack() {
    auto frames = engine::StackTrace::Capture();
    size_t first = 0;
    // The scan does not stop at the first match, so the last logging frame decides: matches at 0,
    // 1 and 3 make the output start at frame 4. Without a match it starts at frame 0.
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& name = frames[i].function;  // templates carry their result type first
        if (name.find("vorn::chat::LogUtil::") != std::string::npos ||
            name.find("vorn::chat::LogHelper::") != std::string::npos)
            first = i + 1;  // the caller of the innermost logging frames
    }
    std::string out;
    for (size_t i = first; i < frames.size(); ++i) {
        const auto& f = frames[i];
        if (!f.file.empty()) {
            out += "\n# " + EntryPath(f.file) + "." + std::to_string(f.line) + " @" + f.function;
            continue;
        }
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%zx", static_cast<size_t>(f.offset));
        out += "\n# " + f.module + "." + hex + " @" + f.function;
    }
    return out;
}

// Prepares the folder, file name and file id first, then publishes them together under the lock.
// The log file itself is not opened here but at the first save that has entries; a failure to
// create the folder shows up there as well.
void LogUtil::Init(const LogHelperData& settings) {
    VORN_MAIN_THREAD_ONLY("LogUtil::Init");
    std::string root = engine::Application::persistentDataPath();
    std::error_code ec;
    fs::create_directories(fs::path(root) / "Logs", ec);
    // The id is the number of .log files already below the root, so three existing files give id
    // 3.
    int fileId = GetFiles(root, "log");
    std::string file = root + "/Logs/" + FileNameFor(ChatTime::LocalNow());
    {
        auto& s = S();
        vorn::MutexLock lock(s.mutex);
        s.initialised = true;
        s.disposed = false;
        s.path = root;
        s.nowFileId = fileId;
        s.logFiles[fileId].filePath = file;
        s.keepLists = settings.isEnableGUI;
        s.callStackLogMode = settings.callStackLogMode;
        // Creating the keys here is what turns collection on for these four levels; any other
        // level has no list.
        if (s.keepLists) {
            for (auto level : {LogEnum::INFO, LogEnum::WARNING, LogEnum::ERROR, LogEnum::TRACK}) {
                s.logEnumDicts[level];
            }
        }
    }
    // Started after the store is filled, because a tick that finds initialised still false does
    // nothing.
    Timer().Start(std::chrono::milliseconds(settings.savaLimitTime), [] { SaveLog(); });
    InitDeviceId();
}

// Works in two locked steps with the slow part between them: the mode is read, the stack and text
// are built without the lock, and the finished entry is then stored. Whatever calls out (console,
// sink, receiver queue) waits until the second lock is released.
LogObject LogUtil::SetLogCache(const std::string& text, LogEnum level, const Receiver& receiver) {
    auto& s = S();
    CallStackLogMode mode;
    {
        vorn::MutexLock lock(s.mutex);
        mode = s.callStackLogMode;
    }
    // Capturing a stack is costly, so it is done just for errors, and just in the OnlyError mode.
    std::string stack = (level == LogEnum::ERROR && mode == CallStackLogMode::OnlyError)
                            ? LogUtil::CallStack()
                            : "";
    std::string now = ChatTime::LocalNow().ToText();
    LogObject entry;
    entry.content = "[" + ToString(level) + "] " + now + "=>" + text + "   " + stack + "]";
    entry.logTime = now;
    entry.logType = level;

    std::vector<LogObject> batch;
    std::string deviceId;
    ReportSink sink;
    bool overflow = false;
    {
        vorn::MutexLock lock(s.mutex);
        auto& buffer = RunFile(s).allLogObjects;
        // This is the number of entries waiting in the buffer, not a run-wide number: it starts
        // again from 0 after a save has emptied the buffer.
        entry.logId = static_cast<int32_t>(buffer.size());
        if (s.keepLists) {
            auto it = s.logEnumDicts.find(level);
            if (it != s.logEnumDicts.end()) it->second.push_back(entry);
        }
        // Dropping a tenth at once avoids shifting the whole vector for each new entry. At 20000
        // entries the oldest 2000 go, and the new one makes 18001.
        if (buffer.size() >= kMaxBuffered) {
            buffer.erase(buffer.begin(),
                         buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() / 10));
            overflow = !s.overflowReported;
            s.overflowReported = true;
        }
        buffer.push_back(entry);
        s.targetTempMoreDatas.push_back(entry);
        // The twentieth entry completes a batch. The swap leaves the report buffer empty, and the
        // device id and sink are copied so that the call can be made after the lock is released.
        if (s.targetTempMoreDatas.size() >= kReportBatch) {
            batch.swap(s.targetTempMoreDatas);
            deviceId = s.deviceId;
            sink = s.reportSink;
        }
    }
    if (overflow) {
        engine::Debug::LogWarning("log buffer full: the oldest unwritten entries were dropped");
    }
    // Without a sink the full batch is discarded, which keeps the report buffer from growing.
    if (!batch.empty() && sink) sink(MakeReport(deviceId, batch));
    if (receiver) {
        // The receiver and entry are captured by value, because the lambda runs after this call
        // may have returned.
        runtime::VSLoom::QueueOnMainThread([receiver, entry] { receiver(entry); });
    }
    return entry;
}

// The pending check spares the worker an empty task. SaveLogThread checks again, since the buffer
// may be emptied between the two.
void LogUtil::SaveLog() {
    bool pending;
    {
        auto& s = S();
        vorn::MutexLock lock(s.mutex);
        pending = s.initialised && !RunFile(s).allLogObjects.empty();
    }
    if (!pending) return;
    if (runtime::ThreadActionWorker::Status() == runtime::WorkerStatus::Running) {
        runtime::ThreadActionWorker::Add([] { SaveLogThread(); },
                                         std::string("LogUtil.SaveLogThread"));
    } else {
        // No worker to hand to (not started, released or quit): write here rather than let
        // the buffer grow.
        SaveLogThread();
    }
}

// Holds the lock through the write, so entries logged meanwhile wait and end up in the next save
// instead of being cleared unwritten. The failure text is kept aside and reported after the lock
// is released.
void LogUtil::SaveLogThread() {
    auto& s = S();
    std::string failure;
    const bool serviceInit = ServiceIsInit();
    {
        vorn::MutexLock lock(s.mutex);
        // A save still queued on the worker when the store was disposed writes nothing.
        if (!s.initialised || s.disposed) return;
        auto& file = RunFile(s);
        if (file.allLogObjects.empty()) return;
        std::error_code ec;
        fs::create_directories(fs::path(s.path) / "Logs", ec);
        // The stream stays open from one save to the next; it is reopened only after a failed
        // write, Dispose or Reset.
        if (!s.sw.is_open()) {
            // Appends: a second start within the same second shares the name.
            s.sw.open(file.filePath, std::ios::out | std::ios::app | std::ios::binary);
        }
        if (!s.sw.is_open()) {
            failure = "cannot open " + file.filePath;
        } else {
            for (const auto& e : file.allLogObjects) {
                s.sw.write(e.content.data(), static_cast<std::streamsize>(e.content.size()));
                s.sw.put('\n');
            }
            // With an initialised service, entries that have not yet filled a report batch are
            // discarded; otherwise they go on counting towards the next batch.
            if (serviceInit) s.targetTempMoreDatas.clear();
            s.sw.flush();
            if (!s.sw) {
                // The entries stay buffered for the next save, on a freshly opened file.
                s.sw.close();
                s.sw.clear();
                failure = "write failed: " + file.filePath;
            } else {
                // Cleared only after the flush has succeeded, because until then the buffer is
                // what a retry would write from.
                file.allLogObjects.clear();
                s.overflowReported = false;
            }
        }
    }
    if (!failure.empty()) engine::Debug::LogError("LogUtil.SaveLogThread: " + failure);
}

void LogUtil::CleanLogFile(const LogHelperData& settings) {
    if (settings.IsRegularlyCleaned) ClearLogFiles();
}

// Looks only at the folder itself, not its sub-folders, and does nothing when the settings asset
// cannot be loaded or the folder cannot be read. A name such as "a.log.txt" stays, since its
// extension is ".txt".
void LogUtil::ClearLogFiles() {
    auto data = LogHelperDataAsset::Load();
    if (!data) return;
    fs::path folder = fs::path(RootFor(*data)) / "Logs";
    // The first error ends the clean-up; files not yet visited stay.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            if (ec) return;
            continue;
        }
        if (it->path().extension() != ".log") continue;
        engine::Debug::Log(it->path().string());
        if (!fs::remove(it->path(), ec) && ec) return;
    }
}

// The order matters: the timer stops first, then the last save runs, and disposed is set at the
// end because SaveLogThread writes nothing once it is true. The first lock is released before the
// save, which takes the same lock itself.
void LogUtil::Dispose() {
    VORN_MAIN_THREAD_ONLY("LogUtil::Dispose");
    {
        auto& s = S();
        vorn::MutexLock lock(s.mutex);
        if (!s.initialised || s.disposed) return;
    }
    Timer().Stop();
    SaveLogThread();  // synchronously: the worker may be gone by now
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    if (s.sw.is_open()) s.sw.close();
    s.disposed = true;
}

// Entries not yet saved are lost to the file as well. The list keys remain, so collection for the
// viewer continues.
void LogUtil::ClearAll() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    for (auto& [level, list] : s.logEnumDicts) list.clear();
    s.targetTempMoreDatas.clear();
    RunFile(s).allLogObjects.clear();
}

// Returns a copy, so the caller can walk it without the lock while other threads keep logging.
std::optional<std::vector<LogObject>> LogUtil::GetList(LogEnum level) {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    if (!s.keepLists) return std::nullopt;
    auto it = s.logEnumDicts.find(level);
    if (it == s.logEnumDicts.end()) return std::nullopt;
    return it->second;
}

int LogUtil::GetListAll() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    size_t n = 0;
    for (const auto& [level, list] : s.logEnumDicts) n += list.size();
    return static_cast<int>(n);
}

// Empties the viewer lists only; entries waiting for the file or a report are untouched.
void LogUtil::ClearLists() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    for (auto& [level, list] : s.logEnumDicts) list.clear();
}

// The error-code overloads keep this from throwing on file-system errors: a missing folder gives
// 0, and an error on the way ends the walk with the count so far.
int LogUtil::GetFiles(const std::string& folder, std::string_view extension) {
    std::string ext(extension);
    // std::filesystem reports extensions with their dot, so "log" must become ".log" before the
    // comparison. An empty extension stays empty and matches files that have none.
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ext) ++n;
    }
    return n;
}

// Each line goes to the console and is also stored as an INFO entry of its own, so a receiver is
// queued once per line.
void LogUtil::LogSystemInfo(const Receiver& receiver) {
    const std::string lines[] = {
        "********************系统日志*********************",
        "操作系统:  " + engine::DeviceInfo::operatingSystem(),
        "设备模型:  " + engine::DeviceInfo::deviceModel(),
        "********************运行日志*********************",
    };
    for (const auto& line : lines) {
        engine::Debug::Log(line);
        SetLogCache(line, LogEnum::INFO, receiver);
    }
}

// The getter can change the stored id: the first call that finds a role appends it. The role is
// fetched before locking, because the service may log while it answers.
std::string LogUtil::DeviceId() {
    auto role = CurrentRole();
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    s.deviceId += RoleSuffixLocked(s, role);
    return s.deviceId;
}

// Does not reset isHasKey, so an id set after the role was appended is kept exactly as given.
void LogUtil::DeviceId(const std::string& id) {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    s.deviceId = id;
}

std::string LogUtil::ToEncoding(std::string_view bytes, std::string_view) {
    return runtime::Utf8::Sanitize(bytes);
}

void LogUtil::OpenLogDictory() {
    OpenLogDictory(engine::Application::persistentDataPath() + "/Logs/");
}

void LogUtil::OpenLogDictory(const std::string& folder) {
    Execute(folder);
}

// The platform is checked before the folder, so an unsupported platform gives its own error even
// for a missing folder. A folder whose state cannot be read counts as not found.
void LogUtil::Execute(const std::string& folder) {
    auto platform = engine::Application::platform();
    if (platform != engine::PlatformKind::EditorOnWindows) {
        throw std::runtime_error(std::string("Not support open folder on '") +
                                 engine::PlatformKindName(platform) + "' platform.");
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw std::runtime_error("找不到路径:" + folder);
    // The desktop opens file URLs in its file browser; nothing runs through a shell.
    engine::Application::OpenURL("file://" + fs::absolute(folder, ec).string());
}

std::string LogUtil::Path() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    return s.path;
}

// Uses find rather than RunFile, so asking for the path adds no record; the result is empty when
// there is none.
std::string LogUtil::FilePath() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    auto it = s.logFiles.find(s.nowFileId);
    return it == s.logFiles.end() ? std::string() : it->second.filePath;
}

int LogUtil::NowFileId() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    return s.nowFileId;
}

// Counts entries not yet written to the file; it drops to 0 after a successful save.
size_t LogUtil::PendingCount() {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    auto it = s.logFiles.find(s.nowFileId);
    return it == s.logFiles.end() ? 0 : it->second.allLogObjects.size();
}

// A batch already taken by SetLogCache still goes to the previous sink, because the sink was
// copied together with it.
void LogUtil::SetReportSink(ReportSink sink) {
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    s.reportSink = std::move(sink);
}

// The timer is stopped before locking, since its SaveLog step takes the same lock. Clearing
// initialised makes a save still queued on the worker return without writing.
void LogUtil::Reset() {
    Timer().Stop();
    auto& s = S();
    vorn::MutexLock lock(s.mutex);
    if (s.sw.is_open()) s.sw.close();
    s.sw.clear();
    s.initialised = false;
    s.disposed = false;
    s.path.clear();
    s.logFiles.clear();
    s.nowFileId = 0;
    s.keepLists = false;
    s.logEnumDicts.clear();
    s.callStackLogMode = CallStackLogMode::None;
    s.targetTempMoreDatas.clear();
    s.deviceId.clear();
    s.isHasKey = false;
    s.overflowReported = false;
    s.reportSink = nullptr;
}

}  // namespace vorn::chat
