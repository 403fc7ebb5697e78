#pragma once

#include <string>

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// A key built on first read and kept afterwards (user marks, conversation marks). Records are
// read from the main thread and from reply threads at once, so the text has its own lock;
// copies carry the built text.
class CsdkCachedText {
public:
    CsdkCachedText() = default;
    CsdkCachedText(const CsdkCachedText& other) : m_text(other.Get()) {}
    CsdkCachedText& operator=(const CsdkCachedText& other) {
        if (this != &other) Set(other.Get());
        return *this;
    }

    std::string Get() const {
        vorn::MutexLock lock(m_mutex);
        return m_text;
    }
    void Set(std::string text) {
        vorn::MutexLock lock(m_mutex);
        m_text = std::move(text);
    }

    // The kept text when accept(kept) holds; otherwise build() gives {text, keep}: the text is
    // answered, and kept only when keep is true. build runs under the lock and must not come
    // back here.
    template <class Accept, class Build>
    std::string GetOrBuild(Accept accept, Build build) const {
        vorn::MutexLock lock(m_mutex);
        if (accept(m_text)) return m_text;
        auto [text, keep] = build();
        if (keep) m_text = text;
        return text;
    }

private:
    mutable vorn::Mutex m_mutex;
    mutable std::string m_text GUARDED_BY(m_mutex);
};

}  // namespace vorn::chat
