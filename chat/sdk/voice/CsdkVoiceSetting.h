#pragma once

#include <string>

namespace vorn::chat {

// Settings of voice, read at each use. Any thread.
class CsdkVoiceSetting {
public:
    // The voice service's region, "ap-singapore" unless set.
    static std::string Region();
    static void SetRegion(std::string region);
};

}  // namespace vorn::chat
