#include "runtime/singleton/SingletonSlot.h"

#include <cxxabi.h>

#include <cstdlib>

namespace vorn::runtime {

std::string SingletonTypeName(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && out ? out : mangled;
    std::free(out);
    return name;
}

}  // namespace vorn::runtime
