/*
 * Names the message type texts as char pointers; compare them through std::string or
 * std::string_view, since == on two pointers compares addresses.
 */
#pragma once

namespace vorn::chat {

// Message type texts; compared exactly.
struct CsdkMsgSendTypeDefine {
    static constexpr const char* VT_custom = "VT:custom";
    static constexpr const char* VT_text = "VT:text";
    static constexpr const char* VT_voice = "VT:voice";
    static constexpr const char* VT_notify = "VT:notify";
    static constexpr const char* VT_event = "VT:event";
};

}  // namespace vorn::chat
