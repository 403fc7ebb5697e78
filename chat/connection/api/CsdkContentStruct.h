#pragma once

#include <string>

namespace vorn::chat {

// A titled piece of content of any kind. Nothing in the SDK makes or reads one; it stays for
// the game code.
template <class T>
struct CsdkContentStruct {
    std::string type;
    std::string title;
    T data{};
};

}  // namespace vorn::chat
