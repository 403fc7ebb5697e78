#pragma once

#include <memory>
#include <string>

#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkCustomMsgStruct.h"
#include "chat/foundation/entities/CsdkMessage.h"
#include "chat/foundation/entities/CsdkVoiceMsgStruct.h"
#include "chat/foundation/slots/CsdkMsgSendDp.h"

namespace vorn::chat {

class CsdkChat;

// Builds the game's text, voice and custom messages for a live conversation and sends them
// through the data layer; a send while the session is not online first asks it to come online
// (without waiting for it). A builder that refuses gives null (the reason is logged). Any
// thread.
class CsdkMsgSend {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using Payload = CsdkMsgStructUtil::Payload;

    explicit CsdkMsgSend(CsdkChat* chat) : _csdkChat(chat) {}

    // The resend flag is not passed on: a send is always a new one.
    void SendMessage(std::shared_ptr<CsdkMessage> message, CsdkMsgSendDp::MsgSendCall call,
                     bool resend = false);

    std::shared_ptr<CsdkTxtMessage> Txt(const Conversation& cc, const std::string& content,
                                        const Payload& payload = nullptr) const {
        return CsdkMsgStructUtil::NewTxt(cc, content, payload);
    }
    // The content is the voice record written as JSON.
    std::shared_ptr<CsdkVoiceMessage> Voice(const Conversation& cc,
                                            const CsdkVoiceMsgStruct* voiceMsgStruct,
                                            const Payload& payload = nullptr) const {
        return CsdkMsgStructUtil::NewVoice(cc, voiceMsgStruct, payload);
    }
    // The content is the "content" entry of the record's Content written as JSON.
    template <class T>
    std::shared_ptr<CsdkCustomMessage> Custom(const Conversation& cc,
                                              const CsdkCustomMsgStruct<T>* customStruct,
                                              const Payload& payload = nullptr) const {
        return CsdkMsgStructUtil::NewCustom(cc, customStruct, payload);
    }

    // The same by conversation type and session mark.
    std::shared_ptr<CsdkTxtMessage> Txt(CsdkChatConversationType type,
                                        const std::string& sessionMark, const std::string& content,
                                        const Payload& payload = nullptr) const {
        return CsdkMsgStructUtil::NewTxt(type, sessionMark, content, payload);
    }
    std::shared_ptr<CsdkVoiceMessage> Voice(CsdkChatConversationType type,
                                            const std::string& sessionMark,
                                            const CsdkVoiceMsgStruct* voiceMsgStruct,
                                            const Payload& payload = nullptr) const {
        return CsdkMsgStructUtil::NewVoice(type, sessionMark, voiceMsgStruct, payload);
    }
    template <class T>
    std::shared_ptr<CsdkCustomMessage> Custom(CsdkChatConversationType type,
                                              const std::string& sessionMark,
                                              const CsdkCustomMsgStruct<T>* customStruct,
                                              const Payload& payload = nullptr) const {
        return CsdkMsgStructUtil::NewCustom(type, sessionMark, customStruct, payload);
    }

private:
    CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
