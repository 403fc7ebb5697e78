#pragma once

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

// Records console entries while it lives; tests read what was logged.
class LogCapture {
public:
    struct Line {
        LogKind type;
        std::string text;
        std::string stack;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // Number of entries of that kind whose text contains the fragment.
    int Count(LogKind type, const std::string& fragment = {}) const;
    bool Contains(const std::string& fragment) const;
    void Clear();

private:
    mutable vorn::Mutex mutex_;
    std::vector<Line> lines_ GUARDED_BY(mutex_);
    int id_;
};

}  // namespace vorn::engine
