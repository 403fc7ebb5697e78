#pragma once

#include <string>

namespace vorn::chat {

// An event message built from a notify's JSON data. `event` holds whatever could be
// converted (records that failed stay absent); `complete` says that the data was read and
// every record the event needs came across; otherwise `error` tells what went wrong.
template <typename E>
struct BuiltEvent {
    E event;
    bool complete = false;
    std::string error;

    // Collects one more reason; an empty one is ignored.
    void AddError(const std::string& reason) {
        if (reason.empty()) return;
        if (!error.empty()) error += "; ";
        error += reason;
    }
};

}  // namespace vorn::chat
