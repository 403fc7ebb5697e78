#pragma once

#include <cstdint>
#include <functional>

namespace vorn::chat {

// How a reply handler ends: Success and Fail remove its entry from the handler table, Defend
// keeps it (a push handler stays for the next push).
enum class VImMsgPostType : int32_t {
    Default = 0,
    Success = 1,
    Fail = 2,
    Defend = 3,
};

// The post-back handed to every reply handler: (op, rep, seq, kind).
using VImMsgPostBack = std::function<void(int32_t, int32_t, int32_t, VImMsgPostType)>;

}  // namespace vorn::chat
