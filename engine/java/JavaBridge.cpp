/*
 * Demangles a C++ type name for the bridge's unknown-argument errors.
 */
#include "engine/java/JavaBridge.h"

#include "engine/core/Debug.h"

namespace vorn::engine::java::detail {

std::string TypeName(const std::type_info& type) {
    return Debug::Demangle(type.name());
}

}  // namespace vorn::engine::java::detail
