#pragma once

#include <string>
#include <string_view>

namespace vorn::chat {

class VornMd5Encipher {
public:
    // The MD5 digest of the text's UTF-8 bytes as 32 lower-case hex characters. Any thread.
    static std::string GetMD5Hash(std::string_view input);
};

}  // namespace vorn::chat
