#pragma once

#include <string>
#include <utility>

#include "engine/core/Result.h"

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

    // Puts a converted record in the event's field, or collects why it did not convert (the
    // field stays absent).
    template <typename R>
    void Take(Result<R> record, R* (E::*field)()) {
        if (record)
            *(event.*field)() = std::move(*record);
        else
            AddError(record.message());
    }
};

}  // namespace vorn::chat
