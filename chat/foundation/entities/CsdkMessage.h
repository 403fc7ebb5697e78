#pragma once

#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatConversationType.h"
#include "chat/foundation/entities/CsdkMsgSendReq.h"
#include "chat/foundation/entities/CsdkMsgSendTypeDefine.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"

namespace vorn::chat {

class CsdkChatConversation;

// A message the game is about to send; the data layer builds it.
class CsdkMessage {
public:
    CsdkMessage(CsdkChatConversationType type, std::shared_ptr<CsdkChatConversation> cc,
                std::string localMark)
        : m_type(type), m_chatConversation(std::move(cc)), m_msgLocalMark(std::move(localMark)) {}
    virtual ~CsdkMessage() = default;

    // The local copy that goes into the conversation.
    std::shared_ptr<CsdkMsgStruct> MsgStruct;
    // What goes to the service.
    std::shared_ptr<CsdkMsgSendReq> BizSendReq;

    CsdkChatConversationType Type() const { return m_type; }
    const std::shared_ptr<CsdkChatConversation>& ChatConversation() const {
        return m_chatConversation;
    }
    // The client message id as text.
    const std::string& MsgLocalMark() const { return m_msgLocalMark; }
    // The message type text of the kind.
    virtual const char* MsgType() const = 0;

private:
    CsdkChatConversationType m_type;
    std::shared_ptr<CsdkChatConversation> m_chatConversation;
    std::string m_msgLocalMark;
};

class CsdkTxtMessage : public CsdkMessage {
public:
    using CsdkMessage::CsdkMessage;
    const char* MsgType() const override { return CsdkMsgSendTypeDefine::VT_text; }
};

class CsdkVoiceMessage : public CsdkMessage {
public:
    using CsdkMessage::CsdkMessage;
    const char* MsgType() const override { return CsdkMsgSendTypeDefine::VT_voice; }

    std::string translation;
};

class CsdkCustomMessage : public CsdkMessage {
public:
    using CsdkMessage::CsdkMessage;
    const char* MsgType() const override { return CsdkMsgSendTypeDefine::VT_custom; }
};

}  // namespace vorn::chat
