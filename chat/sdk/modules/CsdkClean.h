#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"

namespace vorn::chat {

// Deletes, cleans up and withdraws messages on the chat service. Each call answers its
// callback once, on the thread that delivers HTTP replies, or at once for refusals.
class CsdkClean {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using DeleaCallBack = std::function<void(CsdkChatCode, std::string)>;
    using CleanUpCallBack = std::function<void(CsdkChatCode, std::string)>;
    // code, msg, the request as text
    using WithdrawMessageCallBack = std::function<void(CsdkChatCode, std::string, std::string)>;

    static constexpr const char* kNotSingle =
        "Delete++++++++++++++++当前会话不是私聊+++++++++++++++++++++++";

    // Single conversations only: any other answers (2001, "delete message: the conversation is
    // not a single conversation").
    void Delete(const Conversation& conversation, const std::string& msgid,
                DeleaCallBack deleaCallBack);
    void CleanUp(const Conversation& conversation, CleanUpCallBack cleanUpCallBack);
    void WithdrawMessage(const Conversation& conversation, const std::string& msgId,
                         WithdrawMessageCallBack withdrawMessagecallBack);
};

}  // namespace vorn::chat
