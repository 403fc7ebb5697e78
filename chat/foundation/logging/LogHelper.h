#pragma once

#include <atomic>
#include <charconv>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "chat/foundation/logging/LogTypes.h"

namespace vorn::chat {

namespace detail {

template <class T>
std::string ToLogText(const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return v ? std::string(v) : std::string();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(v));
    } else if constexpr (std::is_same_v<D, bool>) {
        return v ? "True" : "False";
    } else if constexpr (std::is_arithmetic_v<D>) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    } else if constexpr (std::is_null_pointer_v<D>) {
        return {};
    } else if constexpr (requires { ToString(v); }) {
        return std::string(ToString(v));
    } else if constexpr (requires {
                             v.has_value();
                             *v;
                         }) {
        return v.has_value() ? ToLogText(*v) : std::string();
    } else {
        std::ostringstream os;
        os << v;
        return os.str();
    }
}

}  // namespace detail

// The chat SDK's log front end. Off until the game turns the SDK's debug switch on
// (SetDebug); while off, a call costs one check and never runs its factory. While on, the
// factory runs once on the calling thread, its text goes to the engine console at once and
// into the store (memory now, the run's log file within one save interval, on the SDK
// worker). Secrets in the text are masked before either (runtime::SecretMask). Nothing raises to
// the caller but its own factory.
class LogHelper {
public:
    using Receiver = std::function<void(const LogObject&)>;

    template <class F>
    static void Log(F&& factory, LogEnum logType = LogEnum::INFO) {
        if (!Enabled() || !Present(factory)) return;
        Write(logType, detail::ToLogText(factory()), Console::Info, true);
    }
    // The console line only when showScreen; the entry is stored either way.
    template <class F>
    static void LogError(F&& factory, LogEnum logType = LogEnum::ERROR, bool showScreen = true) {
        if (!Enabled() || !Present(factory)) return;
        Write(logType, detail::ToLogText(factory()), Console::Error, showScreen);
    }
    template <class F>
    static void LogWarning(F&& factory, LogEnum logType = LogEnum::WARNING) {
        if (!Enabled() || !Present(factory)) return;
        Write(logType, detail::ToLogText(factory()), Console::Warning, true);
    }
    template <class F>
    static void LogTrack(F&& factory, LogEnum logType = LogEnum::TRACK) {
        if (!Enabled() || !Present(factory)) return;
        Write(logType, detail::ToLogText(factory()), Console::Info, true);
    }

    // True initialises first (GUI off, clean-up on, 10000 ms, no call stack); then sets
    // LogData.IsEnable. A false before any initialisation does nothing. Main thread.
    static void SetDebug(bool isEnable);
    // Main thread. A second call only warns "this loghelper already init sucess !".
    static void Init(const LogHelperInitArg& args, std::function<void()> call = nullptr);
    // Stops the periodic save, writes what is pending, closes the file and disposes the
    // main-thread hand-off. Main thread; a second call changes nothing.
    static void Dispose();
    static void ClearLogView();
    static int LogNum(LogEnum lt = LogEnum::ALL);
    static int LogFileNum();

    static bool IsInit() { return s_isInit.load(std::memory_order_acquire); }
    static bool Enabled() { return s_enabled.load(std::memory_order_acquire); }
    static std::optional<LogHelperData> LogData();
    static void LogData(const LogHelperData& data);

    // Receives every new entry on the main thread (OnLogReceiveCallBackDeletage).
    static void SetOnLogReceiveCallBack(Receiver receiver);

    // Back to the state before any Init: unhooks the console, drops pending entries, forgets
    // the settings. For tests and hosts that start the SDK again in one process.
    static void Reset();

private:
    enum class Console { Info, Warning, Error };

    template <class F>
    static bool Present(const F& f) {
        if constexpr (std::is_constructible_v<bool, const F&>) {
            return static_cast<bool>(f);
        } else {
            return true;
        }
    }

    static void Write(LogEnum level, const std::string& text, Console console, bool showScreen);
    static void RefreshEnabled();

    static std::atomic<bool> s_isInit;
    static std::atomic<bool> s_enabled;  // IsInit && LogData.IsEnable
};

// A receiver slot of the same shape for callers.
class LogHelperDelegateProxy {
public:
    static void OnLogReceiveCallBack(LogHelper::Receiver receiver);
    static LogHelper::Receiver OnLogReceiveCallBack();
};

}  // namespace vorn::chat
