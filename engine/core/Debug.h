#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace vorn::engine {

// Numbered as the engine's console numbers its kinds.
enum class LogKind { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogKindName(LogKind type);

// The engine console. Any thread may log; sinks and listeners run on the logging thread,
// outside the console's lock, in the order they were added.
class Debug {
public:
    using Handler = std::function<void(const std::string& text, const std::string& stack, LogKind)>;

    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    // Text is the exception's kind and message, as the console shows an unhandled failure.
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
    static void Write(LogKind type, std::string_view text, std::string_view stack = {});

    // Sinks write entries somewhere (stderr by default); listeners are the message-received
    // event that later code subscribes to. Both answer an id for removal. Once a removal
    // returns, the handler is not running on any thread (other than inside itself) and is
    // never called again.
    static int AddSink(Handler sink);
    static void RemoveSink(int id);
    static void SetStderrSink(bool enabled);
    static int AddMessageReceived(Handler listener);
    static void RemoveMessageReceived(int id);

    // "Kind: message" of any exception, for logs and reports.
    static std::string Describe(std::exception_ptr e);
    // The readable C++ name of a mangled type name (as typeid().name() gives it).
    static std::string Demangle(const char* mangled);
};

}  // namespace vorn::engine
