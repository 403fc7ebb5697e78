#pragma once

#include <stdexcept>
#include <string>

namespace vorn::chat {

// A misuse of an event bus in safe mode; the message is the report text.
class VCEventCenterException : public std::runtime_error {
public:
    explicit VCEventCenterException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vorn::chat
