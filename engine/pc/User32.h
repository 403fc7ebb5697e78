#pragma once

#include <string>

#include "engine/pc/ReVaro.h"

namespace vorn::engine::pc {

// Stubs of the Windows window functions the Windows build calls, over a table of windows
// that a test (or the demo) sets up. Any thread.
class User32 {
public:
    // A null class name matches any class; 0 when no window matches.
    static WindowHandle FindWindow(const char* className, const char* windowName);
    static WindowHandle GetForegroundWindow();
    // The owning thread id (the handle itself here); writes the owner's process id.
    static unsigned long GetWindowThreadProcessId(WindowHandle window, unsigned long* processId);

    static void AddWindow(WindowHandle window, const std::string& className,
                          const std::string& title, unsigned long processId);
    static void SetForegroundWindow(WindowHandle window);
    static void Reset();
};

}  // namespace vorn::engine::pc
