#pragma once

#include <string>
#include <string_view>

namespace vorn::platform {

// Hides the values of the secret members ("token", "accessToken", "access_token", any letter
// case) of JSON text, also when that JSON sits escaped inside another string. Works on any
// text, JSON or not, valid UTF-8 or not; everything else is kept as it was.
std::string MaskSecrets(std::string_view text);

}  // namespace vorn::platform
