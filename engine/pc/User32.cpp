/*
 * Answers window queries from a process-wide table instead of the operating system. AddWindow and
 * SetForegroundWindow fill the state, the lookups read it, and one mutex guards both the table and
 * the foreground handle. The state outlasts a single test, so Reset is needed between setups.
 */
#include "engine/pc/User32.h"

#include <map>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine::pc {
namespace {
struct Window {
    std::string className;
    std::string title;
    unsigned long processId;
};
vorn::Mutex g_mutex;
std::map<WindowHandle, Window> g_windows GUARDED_BY(g_mutex);
WindowHandle g_foreground GUARDED_BY(g_mutex) = 0;
}  // namespace

// Null for either argument matches anything; otherwise the whole text must match, case included.
// The map is ordered by handle, so if windows 5 and 9 both match, 5 is returned.
WindowHandle User32::FindWindow(const char* className, const char* windowName) {
    vorn::MutexLock lock(g_mutex);
    for (auto& [handle, w] : g_windows) {
        if (className && w.className != className) continue;
        if (windowName && w.title != windowName) continue;
        return handle;
    }
    return 0;
}

WindowHandle User32::GetForegroundWindow() {
    vorn::MutexLock lock(g_mutex);
    return g_foreground;
}

unsigned long User32::GetWindowThreadProcessId(WindowHandle window, unsigned long* processId) {
    vorn::MutexLock lock(g_mutex);
    auto it = g_windows.find(window);
    if (it == g_windows.end()) {
        if (processId) *processId = 0;
        return 0;
    }
    if (processId) *processId = it->second.processId;
    return static_cast<unsigned long>(window);
}

void User32::AddWindow(WindowHandle window, const std::string& className, const std::string& title,
                       unsigned long processId) {
    vorn::MutexLock lock(g_mutex);
    g_windows[window] = {className, title, processId};
}

// The handle is not looked up in the table, so it may name a window that was never added.
void User32::SetForegroundWindow(WindowHandle window) {
    vorn::MutexLock lock(g_mutex);
    g_foreground = window;
}

void User32::Reset() {
    vorn::MutexLock lock(g_mutex);
    g_windows.clear();
    g_foreground = 0;
}

}  // namespace vorn::engine::pc
