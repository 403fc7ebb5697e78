#include "engine/core/StackTrace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <filesystem>

#include "engine/core/Debug.h"

#if VORN_STACK_SOURCE_LINES
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include "engine/core/ThreadSafety.h"
#endif

namespace vorn::engine {
namespace {
#if VORN_STACK_SOURCE_LINES

// The process's modules as libdw reads them, made on first use and again when a module
// loaded later is asked for. libdw's session is not thread-safe: one lock for all use.
class Symbolizer {
public:
    ~Symbolizer() {
        vorn::MutexLock lock(mutex_);
        if (dwfl_) dwfl_end(dwfl_);
    }

    // The function (from the symbol table, for what the dynamic table lacks), source file
    // and line of a code address, as far as its module says.
    void Describe(uintptr_t address, StackFrame& frame) {
        vorn::MutexLock lock(mutex_);
        Dwfl_Module* module = Find(address);
        if (!module) {
            Reload();
            module = Find(address);
        }
        if (!module) return;
        if (frame.function == "?")
            if (const char* name = dwfl_module_addrname(module, address))
                frame.function = Debug::Demangle(name);
        Source(module, address, frame.file, frame.line);
    }

private:
    static void Source(Dwfl_Module* module, uintptr_t address, std::string& file, int& line) {
        const char* name = nullptr;
        const char* compDir = nullptr;
        int lineNo = 0;
        if (Dwfl_Line* where = dwfl_module_getsrc(module, address)) {
            name = dwfl_lineinfo(where, nullptr, &lineNo, nullptr, nullptr, nullptr);
            compDir = dwfl_line_comp_dir(where);
        } else if (!UnitSource(module, address, name, compDir, lineNo)) {
            return;
        }
        if (!name || !*name) return;
        std::filesystem::path path(name);
        if (path.is_relative() && compDir) path = std::filesystem::path(compDir) / path;
        file = path.lexically_normal().string();
        line = lineNo;
    }

    // libdw finds an address's compilation unit through the address table, which some
    // compilers leave out (clang writes no .debug_aranges); then each unit is asked whether
    // its own ranges hold the address.
    static bool UnitSource(Dwfl_Module* module, uintptr_t address, const char*& name,
                           const char*& compDir, int& lineNo) {
        Dwarf_Addr bias = 0;
        for (Dwarf_Die* unit = nullptr; (unit = dwfl_module_nextcu(module, unit, &bias));) {
            if (dwarf_haspc(unit, address - bias) <= 0) continue;
            Dwarf_Line* where = dwarf_getsrc_die(unit, address - bias);
            if (!where || dwarf_lineno(where, &lineNo) != 0) return false;
            name = dwarf_linesrc(where, nullptr, nullptr);
            Dwarf_Attribute attribute;
            compDir = dwarf_formstring(dwarf_attr(unit, DW_AT_comp_dir, &attribute));
            return true;
        }
        return false;
    }

    Dwfl_Module* Find(uintptr_t address) REQUIRES(mutex_) {
        if (!dwfl_ && !Reload()) return nullptr;
        return dwfl_addrmodule(dwfl_, address);
    }

    bool Reload() REQUIRES(mutex_) {
        if (dwfl_) dwfl_end(dwfl_);
        dwfl_ = dwfl_begin(&callbacks_);
        if (!dwfl_) return false;
        if (dwfl_linux_proc_report(dwfl_, ::getpid()) != 0 ||
            dwfl_report_end(dwfl_, nullptr, nullptr) != 0) {
            dwfl_end(dwfl_);
            dwfl_ = nullptr;
            return false;
        }
        return true;
    }

    vorn::Mutex mutex_;
    char* debuginfoPath_ = nullptr;
    const Dwfl_Callbacks callbacks_{dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                    &debuginfoPath_};
    Dwfl* dwfl_ GUARDED_BY(mutex_) = nullptr;
};

void Describe(uintptr_t address, StackFrame& frame) {
    static auto* symbolizer = new Symbolizer();  // outlives static destructors that still log
    symbolizer->Describe(address, frame);
}
#else
// Built without libdw: a frame keeps what the dynamic symbol table says.
void Describe(uintptr_t, StackFrame&) {}
#endif

}  // namespace

std::vector<StackFrame> StackTrace::Capture(int maxFrames) {
    std::vector<void*> addresses(static_cast<size_t>(std::max(1, maxFrames) + 1));
    int n = backtrace(addresses.data(), static_cast<int>(addresses.size()));
    std::vector<StackFrame> frames;
    for (int i = 1; i < n; ++i) {  // 0 is this function
        Dl_info info{};
        if (!dladdr(addresses[i], &info) || !info.dli_fname) continue;
        StackFrame f;
        f.module = std::filesystem::path(info.dli_fname).filename().string();
        f.offset =
            reinterpret_cast<uintptr_t>(addresses[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase);
        f.function = info.dli_sname ? Debug::Demangle(info.dli_sname) : "?";
        // A return address points past the call: one byte back lies inside the calling line.
        Describe(reinterpret_cast<uintptr_t>(addresses[i]) - 1, f);
        frames.push_back(std::move(f));
    }
    return frames;
}

}  // namespace vorn::engine
