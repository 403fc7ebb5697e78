#pragma once

#include <string>

namespace vorn::chat {

// The blocked-sender filter as the snapshots read it: messages of blocked senders stay out of
// the conversation list. Any thread.
class ICsdkSenderFilter {
public:
    virtual ~ICsdkSenderFilter() = default;

    // Whether any sender is blocked at all.
    virtual bool ShieldCheckByUidIsNotEmpty() const = 0;
    // Whether this sender is blocked.
    virtual bool ShieldCheckByUid(const std::string& uid) const = 0;
};

}  // namespace vorn::chat
