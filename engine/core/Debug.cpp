#include "engine/core/Debug.h"

#include <cxxabi.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vorn::engine {
namespace {

struct Entry {
    int id;
    Debug::Handler handler;
};

// Guarded by mutex; copied out before calling so a handler may log or unsubscribe.
struct Console {
    std::mutex mutex;
    int nextId = 1;
    bool stderrSink = true;
    std::vector<Entry> sinks;
    std::vector<Entry> listeners;
};

Console& TheConsole() {
    static Console* console = new Console();  // outlives static destructors that still log
    return *console;
}

int AddTo(std::vector<Entry>& list, Debug::Handler handler) {
    auto& c = TheConsole();
    std::lock_guard lock(c.mutex);
    int id = c.nextId++;
    list.push_back({id, std::move(handler)});
    return id;
}

void RemoveFrom(std::vector<Entry>& list, int id) {
    auto& c = TheConsole();
    std::lock_guard lock(c.mutex);
    std::erase_if(list, [id](const Entry& e) { return e.id == id; });
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

std::string Debug::Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

void Debug::Log(std::string_view text) { Write(LogType::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogType::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogType::Error, text); }

void Debug::LogException(const std::exception& e) {
    Write(LogType::Exception, Demangle(typeid(e).name()) + ": " + e.what());
}

void Debug::LogException(std::exception_ptr e) { Write(LogType::Exception, Describe(e)); }

std::string Debug::Describe(std::exception_ptr e) {
    if (!e) return "no exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return Demangle(typeid(ex).name()) + ": " + ex.what();
    } catch (...) {
        auto* type = abi::__cxa_current_exception_type();
        return (type ? Demangle(type->name()) : std::string("unknown")) + ": unknown failure";
    }
}

void Debug::Write(LogType type, std::string_view text, std::string_view stack) {
    auto& c = TheConsole();
    std::vector<Entry> sinks, listeners;
    bool toStderr;
    {
        std::lock_guard lock(c.mutex);
        sinks = c.sinks;
        listeners = c.listeners;
        toStderr = c.stderrSink;
    }
    std::string t(text), s(stack);
    if (toStderr) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), t.c_str());
        if (!s.empty()) std::fprintf(stderr, "%s\n", s.c_str());
    }
    // A failing handler must not take the logging thread down with it.
    for (auto& e : sinks) {
        try { e.handler(t, s, type); } catch (...) {}
    }
    for (auto& e : listeners) {
        try { e.handler(t, s, type); } catch (...) {}
    }
}

int Debug::AddSink(Handler sink) { return AddTo(TheConsole().sinks, std::move(sink)); }
void Debug::RemoveSink(int id) { RemoveFrom(TheConsole().sinks, id); }

void Debug::SetStderrSink(bool enabled) {
    auto& c = TheConsole();
    std::lock_guard lock(c.mutex);
    c.stderrSink = enabled;
}

int Debug::AddMessageReceived(Handler listener) {
    return AddTo(TheConsole().listeners, std::move(listener));
}
void Debug::RemoveMessageReceived(int id) { RemoveFrom(TheConsole().listeners, id); }

}  // namespace vorn::engine
