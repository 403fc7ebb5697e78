#pragma once

#include <string>

namespace vorn::chat {

// An HTTP status as log and message texts name it: the standard reason phrase without
// spaces ("OK", "NotFound", "InternalServerError"); a status without one gives its number.
std::string HttpStatusName(int status);

}  // namespace vorn::chat
