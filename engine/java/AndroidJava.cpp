/*
 * Turns a C++ type's mangled runtime name into readable text, keeping the raw name when demangling
 * fails.
 */
#include "engine/java/AndroidJava.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vorn::engine::java::detail {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns malloc memory, so free must release it.
    std::unique_ptr<char, void (*)(void*)> out(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(type.name());
}

}  // namespace vorn::engine::java::detail
