#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkCustomMsgStruct.h"
#include "chat/foundation/entities/CsdkMessage.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/entities/CsdkVoiceMsgStruct.h"

namespace vorn::chat {

class ICsdkDataContext;

// Helpers over message records: the builders of outgoing text, voice and custom messages for a
// live conversation of the hub's store, whose messages they are, and which conversation they
// belong to. A builder that refuses logs one ERROR line and gives null. Stateless; any thread.
class CsdkMsgStructUtil {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using Payload = std::shared_ptr<CsdkMap<std::string>>;

    // --- outgoing messages: a send request and a PreSend record sharing a new client id ---
    static std::shared_ptr<CsdkTxtMessage> NewTxt(const Conversation& conversation,
                                                  const std::string& content,
                                                  const Payload& payload);
    static std::shared_ptr<CsdkTxtMessage> NewTxt(CsdkChatConversationType type,
                                                  const std::string& sessionMark,
                                                  const std::string& content,
                                                  const Payload& payload);
    static std::shared_ptr<CsdkVoiceMessage> NewVoice(const Conversation& conversation,
                                                      const CsdkVoiceMsgStruct* voice,
                                                      const Payload& payload);
    static std::shared_ptr<CsdkVoiceMessage> NewVoice(CsdkChatConversationType type,
                                                      const std::string& sessionMark,
                                                      const CsdkVoiceMsgStruct* voice,
                                                      const Payload& payload);
    template <class T>
    static std::shared_ptr<CsdkCustomMessage> NewCustom(const Conversation& conversation,
                                                        const CsdkCustomMsgStruct<T>* custom,
                                                        const Payload& payload) {
        if (!conversation) return Refuse<CsdkCustomMessage>("CsdkChatConversation is null");
        return NewCustom(conversation->Type(), conversation->SessionMark(), custom, payload);
    }
    template <class T>
    static std::shared_ptr<CsdkCustomMessage> NewCustom(CsdkChatConversationType type,
                                                        const std::string& sessionMark,
                                                        const CsdkCustomMsgStruct<T>* custom,
                                                        const Payload& payload) {
        return NewCustomByContent(
            type, sessionMark, custom != nullptr, custom ? custom->title : std::string(),
            [custom] { return custom->ContentEntry(); }, payload);
    }
    static std::shared_ptr<CsdkMsgSendReq> GenSend(int32_t sessionType, const std::string& targetId,
                                                   const std::string& clientId,
                                                   const std::string& msgType,
                                                   const std::string& content,
                                                   const Payload& payload);
    // Sent by the signed-in role (its profile's role, name, avatar, gender and server), at the
    // server-corrected time; the own profile goes into the role cache.
    static std::shared_ptr<CsdkMsgStruct> GenMsgStruct(
        int32_t sessionType, const std::string& targetId, const std::string& clientId,
        const std::string& msgType, const std::string& content, const Payload& payload);
    // code, the conversation (only with 2000), text.
    using CreateRcByTargetIdCall = std::function<void(CsdkChatCode, Conversation, std::string)>;

    // True, and the record's IsSelfMsg set, when its sender's user mark (server id "." role id)
    // equals the local user's mark; false otherwise (no sender, no local mark), leaving the
    // record as it was.
    static bool IsMsgSelfSend(CsdkMsgStruct& msg, const std::string& localUserMark);

    // The local conversation of a received message.
    struct Belonging {
        // The store's record, or null when it is missing (missing is then true).
        Conversation conversation;
        CsdkChatConversationType type = CsdkChatConversationType::Single;
        // The conversation's client mark (found) and session mark (when the type maps).
        std::string mark;
        std::string sessionMark;
        std::string targetId;
        bool missing = true;
    };
    // With isReplace, the sender's profile first refreshes the role cache of the user caches.
    static Belonging CheckMsgBelongLocalConversation(ICsdkDataContext& hub,
                                                     const std::shared_ptr<CsdkMsgStruct>& msg,
                                                     bool isReplace);
    // Creates a missing conversation by type: Single by uid, ChatRoom by pulling the room,
    // Custom through the store's system-conversation creation; other types answer 2001. Without
    // a started store the call answers -92 at once. The callback is called once.
    static void CreateRcByTypeAndTargetId(ICsdkDataContext& hub, CsdkChatConversationType type,
                                          const std::string& targetId,
                                          CreateRcByTargetIdCall callback);

private:
    template <class M>
    static std::shared_ptr<M> Refuse(const std::string& text) {
        LogError(text);
        return nullptr;
    }
    static void LogError(const std::string& text);
    // The live conversation of the hub's store, or null (logged).
    static Conversation LiveConversation(const std::string& sessionMark);
    template <class M>
    static std::shared_ptr<M> Build(CsdkChatConversationType type, const Conversation& found,
                                    const std::string& sessionMark, const std::string& content,
                                    const Payload& payload);
    static std::shared_ptr<CsdkCustomMessage> NewCustomByContent(
        CsdkChatConversationType type, const std::string& sessionMark, bool present,
        const std::string& title, const std::function<std::string()>& content,
        const Payload& payload);
};

}  // namespace vorn::chat
