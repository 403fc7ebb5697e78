#include "runtime/singleton/SingletonSlot.h"
#include "engine/core/Debug.h"


#include <cstdlib>

namespace vorn::runtime {

std::string SingletonTypeName(const char* mangled) { return engine::Debug::Demangle(mangled); }

}  // namespace vorn::runtime
