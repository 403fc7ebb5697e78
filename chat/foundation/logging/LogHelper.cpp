/*
 * Turns enabled log calls into masked text, sends it to the engine console and passes it to
 * LogUtil with the current receiver. Settings, receivers and the console hook id share one mutex,
 * while two atomic flags let callers test the state without locking. Init loads the settings,
 * marks logging initialised, starts LogUtil and then hooks console messages; SetDebug and LogData
 * change the settings and recompute the enabled flag. Reset removes the hook and clears the
 * settings, whereas Dispose shuts down LogUtil and the loom.
 */
#include "chat/foundation/logging/LogHelper.h"

#include "chat/foundation/logging/LogHelperDataAsset.h"
#include "chat/foundation/logging/LogUtil.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/encoding/SecretMask.h"
#include "runtime/encoding/Utf8.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

std::atomic<bool> LogHelper::s_isInit{false};
std::atomic<bool> LogHelper::s_enabled{false};

namespace {

struct HelperState {
    vorn::Mutex mutex;
    std::optional<LogHelperData> data GUARDED_BY(mutex);
    LogHelper::Receiver receiver GUARDED_BY(mutex);
    int hookId GUARDED_BY(mutex) = 0;
    LogHelper::Receiver proxyReceiver GUARDED_BY(mutex);
};

HelperState& H() {
    static HelperState* h = new HelperState();  // read by logging threads until the end
    return *h;
}

// Returns a copy, so the receiver can be used after the lock is released.
LogHelper::Receiver CurrentReceiver() {
    auto& h = H();
    vorn::MutexLock lock(h.mutex);
    return h.receiver;
}

// Console messages of the exception kind become ERROR entries (no console line of their
// own); other kinds are already the console's.
void OnSystemLogCall(const std::string& message, const std::string& stack, engine::LogKind type) {
    if (type != engine::LogKind::Exception) return;
    LogHelper::LogError([&] { return message + " || " + stack; }, LogEnum::ERROR, false);
}

}  // namespace

std::string ToString(LogEnum level) {
    switch (level) {
        case LogEnum::INFO:
            return "INFO";
        case LogEnum::WARNING:
            return "WARNING";
        case LogEnum::ERROR:
            return "ERROR";
        case LogEnum::TRACK:
            return "TRACK";
        case LogEnum::ALL:
            return "ALL";
    }
    return std::to_string(static_cast<int32_t>(level));
}

// The two enums number their levels differently, so a plain cast would not do: WARNING is 1, which
// means LEVEL_DEBUG on the report side, while LEVEL_WARN is 2. Values outside LogEnum fall back to
// LEVEL_DEBUG.
LogReportLevel ReportLevelOf(LogEnum level) {
    switch (level) {
        case LogEnum::INFO:
            return LogReportLevel::LEVEL_INFO;
        case LogEnum::WARNING:
            return LogReportLevel::LEVEL_WARN;
        case LogEnum::ERROR:
            return LogReportLevel::LEVEL_ERROR;
        case LogEnum::TRACK:
            return LogReportLevel::LEVEL_DEBUG;
        case LogEnum::ALL:
            return LogReportLevel::LEVEL_INFO;
    }
    return LogReportLevel::LEVEL_DEBUG;
}

void LogHelper::Write(LogEnum level, const std::string& text, Console console, bool showScreen) {
    // Masking comes before both outputs, so the console and the log cache receive the same masked
    // text.
    std::string clean = runtime::SecretMask::Scrub(runtime::Utf8::Sanitize(text));
    switch (console) {
        case Console::Info:
            engine::Debug::Log(clean);
            break;
        case Console::Warning:
            engine::Debug::LogWarning(clean);
            break;
        case Console::Error:
            // showScreen matters only for this console kind, and false drops just the console
            // line; the entry still reaches the cache below.
            if (showScreen) engine::Debug::LogError(clean);
            break;
    }
    LogUtil::SetLogCache(clean, level, CurrentReceiver());
}

// Locks the mutex itself, so callers leave their own locked block first. Both inputs must hold:
// IsEnable set before Init still gives false.
void LogHelper::RefreshEnabled() {
    auto& h = H();
    vorn::MutexLock lock(h.mutex);
    s_enabled.store(s_isInit.load() && h.data && h.data->IsEnable, std::memory_order_release);
}

void LogHelper::SetDebug(bool isEnable) {
    VORN_MAIN_THREAD_ONLY("LogHelper::SetDebug");
    if (isEnable && !IsInit()) {
        Init(LogHelperInitArg(false, true, 10000, CallStackLogMode::None));
    }
    {
        auto& h = H();
        vorn::MutexLock lock(h.mutex);
        if (h.data) h.data->IsEnable = isEnable;
    }
    RefreshEnabled();
}

void LogHelper::Init(const LogHelperInitArg& args, std::function<void()> call) {
    VORN_MAIN_THREAD_ONLY("LogHelper::Init");
    if (IsInit()) {
        LogWarning([] { return std::string("this loghelper already init sucess !"); });
        return;
    }
    LogHelperData settings;
    {
        auto& h = H();
        vorn::MutexLock lock(h.mutex);
        // Settings given through LogData before Init are kept; the asset is loaded only when there
        // are none. The load runs with the mutex held, so a loader must not call LogHelper
        // functions that lock it, such as LogData.
        if (!h.data) h.data = LogHelperDataAsset::Load();
        if (!h.data) return;  // no settings: logging stays off
        h.data->IsRegularlyCleaned = args.IsEnableLogCleanUp;
        h.data->savaLimitTime = args.SavaLimitTime;
        h.data->isEnableGUI = args.IsEnableGUI;
        h.data->callStackLogMode = args.callStackLogMode;
        // LogUtil gets this copy, so its calls below run without the mutex.
        settings = *h.data;
    }
    // Must come before RefreshEnabled, which reads this flag; in the other order logging would
    // stay disabled.
    s_isInit.store(true, std::memory_order_release);
    RefreshEnabled();
    LogUtil::Init(settings);
    LogUtil::LogSystemInfo(CurrentReceiver());
    LogUtil::CleanLogFile(settings);
    {
        int id = engine::Debug::AddMessageReceived(OnSystemLogCall);
        auto& h = H();
        vorn::MutexLock lock(h.mutex);
        h.hookId = id;
    }
    if (call) call();
}

// Leaves the settings, both flags and the console hook as they are, so IsInit stays true after an
// earlier Init; Reset is what clears them.
void LogHelper::Dispose() {
    VORN_MAIN_THREAD_ONLY("LogHelper::Dispose");
    {
        auto& h = H();
        vorn::MutexLock lock(h.mutex);
        if (!h.data) return;
    }
    LogUtil::Dispose();
    if (auto loom = runtime::VSLoom::Instance()) loom->Dispose();
}

void LogHelper::ClearLogView() {
    LogUtil::ClearLists();
}

int LogHelper::LogNum(LogEnum lt) {
    if (lt == LogEnum::ALL) return LogUtil::GetListAll();
    auto list = LogUtil::GetList(lt);
    return list ? static_cast<int>(list->size()) : 0;
}

int LogHelper::LogFileNum() {
    return LogUtil::GetFiles(engine::Application::persistentDataPath(), "log");
}

std::optional<LogHelperData> LogHelper::LogData() {
    auto& h = H();
    vorn::MutexLock lock(h.mutex);
    return h.data;
}

void LogHelper::LogData(const LogHelperData& data) {
    {
        auto& h = H();
        vorn::MutexLock lock(h.mutex);
        h.data = data;
    }
    RefreshEnabled();
}

void LogHelper::SetOnLogReceiveCallBack(Receiver receiver) {
    auto& h = H();
    vorn::MutexLock lock(h.mutex);
    h.receiver = std::move(receiver);
}

void LogHelper::Reset() {
    int hook;
    {
        auto& h = H();
        vorn::MutexLock lock(h.mutex);
        hook = h.hookId;
        // Taking the id and zeroing it under one lock means that a second Reset sees 0 and unhooks
        // nothing.
        h.hookId = 0;
        h.data.reset();
        h.receiver = nullptr;
        s_isInit.store(false);
        s_enabled.store(false);
    }
    if (hook) engine::Debug::RemoveMessageReceived(hook);
    LogUtil::Reset();
}

// This slot is separate from the receiver that Write passes on; setting one leaves the other
// unchanged.
void LogHelperDelegateProxy::OnLogReceiveCallBack(LogHelper::Receiver receiver) {
    auto& h = H();
    vorn::MutexLock lock(h.mutex);
    h.proxyReceiver = std::move(receiver);
}

LogHelper::Receiver LogHelperDelegateProxy::OnLogReceiveCallBack() {
    auto& h = H();
    vorn::MutexLock lock(h.mutex);
    return h.proxyReceiver;
}

}  // namespace vorn::chat
