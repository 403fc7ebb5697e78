#include "engine/core/Debug.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
namespace {

// Guards the console and its slots. Trivially destroyed, like the console it guards, so logging
// from static destructors still finds it.
vorn::Mutex g_consoleMutex;

struct Slot {
    int id;
    Debug::Handler handler;
    bool removed GUARDED_BY(g_consoleMutex) = false;
    int calling GUARDED_BY(g_consoleMutex) = 0;  // calls in progress
};

// The handler lists are copied out before calling so a handler may log or unsubscribe.
struct Console {
    vorn::CondVar idle;  // a call of some handler ended
    int nextId GUARDED_BY(g_consoleMutex) = 1;
    bool stderrSink GUARDED_BY(g_consoleMutex) = true;
    std::vector<std::shared_ptr<Slot>> sinks GUARDED_BY(g_consoleMutex);
    std::vector<std::shared_ptr<Slot>> listeners GUARDED_BY(g_consoleMutex);
};

Console& TheConsole() {
    static Console* console = new Console();  // outlives static destructors that still log
    return *console;
}

enum class Handlers { Sinks, Listeners };

std::vector<std::shared_ptr<Slot>>& ListOf(Console& c, Handlers which) REQUIRES(g_consoleMutex) {
    return which == Handlers::Sinks ? c.sinks : c.listeners;
}

// The handlers this thread is inside, so that one may remove itself without waiting on itself.
thread_local std::vector<const Slot*> t_calling;

int AddTo(Handlers which, Debug::Handler handler) {
    auto& c = TheConsole();
    vorn::MutexLock lock(g_consoleMutex);
    int id = c.nextId++;
    ListOf(c, which).push_back(std::make_shared<Slot>(Slot{id, std::move(handler)}));
    return id;
}

// Once this returns the handler is not running and will not run again, so whatever it
// captured may go: a removal waits for calls in progress on other threads.
void RemoveFrom(Handlers which, int id) {
    auto& c = TheConsole();
    vorn::MutexLock lock(g_consoleMutex);
    auto& list = ListOf(c, which);
    auto it = std::find_if(list.begin(), list.end(), [id](auto& s) { return s->id == id; });
    if (it == list.end()) return;
    auto slot = *it;
    list.erase(it);
    slot->removed = true;
    if (std::find(t_calling.begin(), t_calling.end(), slot.get()) != t_calling.end()) return;
    c.idle.Wait(g_consoleMutex, [&] {
        g_consoleMutex.AssertHeld();
        return slot->calling == 0;
    });
}

void Call(Console& c, const std::shared_ptr<Slot>& slot, const std::string& text,
          const std::string& stack, LogKind type) {
    {
        vorn::MutexLock lock(g_consoleMutex);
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
        vorn::MutexLock lock(g_consoleMutex);
        --slot->calling;
    }
    c.idle.NotifyAll();
}

}  // namespace

const char* LogKindName(LogKind type) {
    switch (type) {
        case LogKind::Error:
            return "Error";
        case LogKind::Assert:
            return "Assert";
        case LogKind::Warning:
            return "Warning";
        case LogKind::Log:
            return "Log";
        case LogKind::Exception:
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
    Write(LogKind::Log, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogKind::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogKind::Error, text);
}

void Debug::LogException(const std::exception& e) {
    Write(LogKind::Exception, Demangle(typeid(e).name()) + ": " + e.what());
}

void Debug::LogException(std::exception_ptr e) {
    Write(LogKind::Exception, Describe(e));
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

void Debug::Write(LogKind type, std::string_view text, std::string_view stack) {
    auto& c = TheConsole();
    std::vector<std::shared_ptr<Slot>> sinks, listeners;
    bool toStderr;
    {
        vorn::MutexLock lock(g_consoleMutex);
        sinks = c.sinks;
        listeners = c.listeners;
        toStderr = c.stderrSink;
    }
    std::string t(text), s(stack);
    if (toStderr) {
        std::fprintf(stderr, "[%s] %s\n", LogKindName(type), t.c_str());
        if (!s.empty()) std::fprintf(stderr, "%s\n", s.c_str());
    }
    for (auto& slot : sinks) Call(c, slot, t, s, type);
    for (auto& slot : listeners) Call(c, slot, t, s, type);
}

int Debug::AddSink(Handler sink) {
    return AddTo(Handlers::Sinks, std::move(sink));
}
void Debug::RemoveSink(int id) {
    RemoveFrom(Handlers::Sinks, id);
}

void Debug::SetStderrSink(bool enabled) {
    auto& c = TheConsole();
    vorn::MutexLock lock(g_consoleMutex);
    c.stderrSink = enabled;
}

int Debug::AddMessageReceived(Handler listener) {
    return AddTo(Handlers::Listeners, std::move(listener));
}
void Debug::RemoveMessageReceived(int id) {
    RemoveFrom(Handlers::Listeners, id);
}

}  // namespace vorn::engine
