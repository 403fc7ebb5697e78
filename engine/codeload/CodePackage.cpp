/*
 * Looks up a mapped package's symbols with dlsym, answering null without a library handle.
 */
#include "engine/codeload/CodePackage.h"

#include <dlfcn.h>

namespace vorn::engine::codeload {

void* CodePackage::FindSymbol(const std::string& name) const {
    return library_ ? dlsym(library_, name.c_str()) : nullptr;
}

}  // namespace vorn::engine::codeload
