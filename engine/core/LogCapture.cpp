/*
 * Registers a console sink on construction that appends each entry to a list under a mutex, and
 * removes it on destruction. The readers take the same mutex, so entries may arrive from other
 * threads meanwhile.
 */
#include "engine/core/LogCapture.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

LogCapture::LogCapture() {
    id_ = Debug::AddSink([this](const std::string& text, const std::string& stack, LogKind type) {
        vorn::MutexLock lock(mutex_);
        lines_.push_back({type, text, stack});
    });
}

LogCapture::~LogCapture() {
    // The sink holds a bare this, so it must be unregistered before the members go.
    Debug::RemoveSink(id_);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    vorn::MutexLock lock(mutex_);
    return lines_;
}

// An empty fragment is found in every text, so the default counts all entries of the kind.
int LogCapture::Count(LogKind type, const std::string& fragment) const {
    vorn::MutexLock lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        if (l.type == type && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(const std::string& fragment) const {
    vorn::MutexLock lock(mutex_);
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    vorn::MutexLock lock(mutex_);
    lines_.clear();
}

}  // namespace vorn::engine
