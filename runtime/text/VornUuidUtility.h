#pragma once

#include "runtime/ids/VUuidUtils.h"

namespace vorn::runtime {

// The text helpers' name for the same random UUIDs.
using VornUuidUtility = VUuidUtils;

}  // namespace vorn::runtime
