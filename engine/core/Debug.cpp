#include "engine/core/Debug.h"

#include <cxxabi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vorn::engine {
namespace {

struct Slot {
    int id;
    Debug::Handler handler;
    bool removed = false;  // guarded by the console mutex
    int calling = 0;       // calls in progress; guarded by the console mutex
};

// Guarded by mutex; copied out before calling so a handler may log or unsubscribe.
struct Console {
    std::mutex mutex;
    std::condition_variable idle;  // a call of some handler ended
    int nextId = 1;
    bool stderrSink = true;
    std::vector<std::shared_ptr<Slot>> sinks;
    std::vector<std::shared_ptr<Slot>> listeners;
};

Console& TheConsole() {
    static Console* console = new Console();  // outlives static destructors that still log
    return *console;
}

// The handlers this thread is inside, so that one may remove itself without waiting on itself.
thread_local std::vector<const Slot*> t_calling;

int AddTo(std::vector<std::shared_ptr<Slot>>& list, Debug::Handler handler) {
    auto& c = TheConsole();
    std::lock_guard lock(c.mutex);
    int id = c.nextId++;
    list.push_back(std::make_shared<Slot>(Slot{id, std::move(handler)}));
    return id;
}

// Once this returns the handler is not running and will not run again, so whatever it
// captured may go: a removal waits for calls in progress on other threads.
void RemoveFrom(std::vector<std::shared_ptr<Slot>>& list, int id) {
    auto& c = TheConsole();
    std::unique_lock lock(c.mutex);
    auto it = std::find_if(list.begin(), list.end(), [id](auto& s) { return s->id == id; });
    if (it == list.end()) return;
    auto slot = *it;
    list.erase(it);
    slot->removed = true;
    if (std::find(t_calling.begin(), t_calling.end(), slot.get()) != t_calling.end()) return;
    c.idle.wait(lock, [&] { return slot->calling == 0; });
}

void Call(Console& c, const std::shared_ptr<Slot>& slot, const std::string& text,
          const std::string& stack, LogType type) {
    {
        std::lock_guard lock(c.mutex);
        if (slot->removed) return;
        ++slot->calling;
    }
    t_calling.push_back(slot.get());
    // A failing handler must not take the logging thread down with it.
    try {
        slot->handler(text, stack, type);
    } catch (...) {
    }
    t_calling.pop_back();
    {
        std::lock_guard lock(c.mutex);
        --slot->calling;
    }
    c.idle.notify_all();
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

std::string Debug::Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

void Debug::Log(std::string_view text) {
    Write(LogType::Log, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogType::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogType::Error, text);
}

void Debug::LogException(const std::exception& e) {
    Write(LogType::Exception, Demangle(typeid(e).name()) + ": " + e.what());
}

void Debug::LogException(std::exception_ptr e) {
    Write(LogType::Exception, Describe(e));
}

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
    std::vector<std::shared_ptr<Slot>> sinks, listeners;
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
    for (auto& slot : sinks) Call(c, slot, t, s, type);
    for (auto& slot : listeners) Call(c, slot, t, s, type);
}

int Debug::AddSink(Handler sink) {
    return AddTo(TheConsole().sinks, std::move(sink));
}
void Debug::RemoveSink(int id) {
    RemoveFrom(TheConsole().sinks, id);
}

void Debug::SetStderrSink(bool enabled) {
    auto& c = TheConsole();
    std::lock_guard lock(c.mutex);
    c.stderrSink = enabled;
}

int Debug::AddMessageReceived(Handler listener) {
    return AddTo(TheConsole().listeners, std::move(listener));
}
void Debug::RemoveMessageReceived(int id) {
    RemoveFrom(TheConsole().listeners, id);
}

}  // namespace vorn::engine
