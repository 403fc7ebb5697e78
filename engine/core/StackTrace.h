#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::engine {

// One frame of the calling thread's stack: always its module and offset, and its source file
// and line where the module carries debug information.
struct StackFrame {
    std::string module;    // file name of the executable or library
    uintptr_t offset = 0;  // of the return address inside the module
    std::string function;  // demangled, "?" when unknown
    std::string file;      // "" without debug information
    int line = 0;
};

// The stack with file information, as the platform's stack trace gives it. The source lines
// come from the modules' DWARF debug information (elfutils' libdw; an engine built without it
// leaves file and line empty).
class StackTrace {
public:
    // Innermost first, without this call's own frames.
    static std::vector<StackFrame> Capture(int maxFrames = 64);
};

}  // namespace vorn::engine
