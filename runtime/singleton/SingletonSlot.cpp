/*
 * Turns a mangled type name into readable text through the engine's demangler.
 */
#include "runtime/singleton/SingletonSlot.h"

#include <cstdlib>

#include "engine/core/Debug.h"

namespace vorn::runtime {

std::string SingletonTypeName(const char* mangled) {
    return engine::Debug::Demangle(mangled);
}

}  // namespace vorn::runtime
