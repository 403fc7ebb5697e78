#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkChatRoomStruct.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "client/v2/dto/message/model/message_model.pb.h"

namespace vorn::chat {

// Conversions between conversations, session ids, marks and group records, and the builders
// of new conversations. Stateless; any thread.
class CsdkConversationUtil {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using Conf = std::shared_ptr<CsdkChatConversationConf>;

    struct SessionInfo {
        CsdkChatConversationType type = CsdkChatConversationType::Single;
        std::string id;
    };
    struct SessionMarkInfo {
        CsdkChatConversationType type = CsdkChatConversationType::UnKnown;
        std::string sessionMark;
        std::string targetId;
    };

    // --- builders (no newest message, empty description, time 0) -----------------------
    // A single conversation with the profile; a null conf takes the default configuration.
    static Conversation ParseConversationByUserProfile(std::shared_ptr<CsdkChatUserProfile> profile,
                                                       Conf conf);
    // A chat-room conversation with the record's room (the room type may set the count of
    // newest messages it keeps).
    static Conversation ParseConversationByGroupResp(const CsdkChatGroupResp& record, Conf conf);
    static Conversation ParseConversationBySystemSession();

    // --- keys ----------------------------------------------------------------------------
    // "0:" uid, "1:" room id, "3:" room id; empty for another type or a missing profile or room.
    static std::string ConvertConversation2SessionId(const CsdkChatConversation* conversation);
    // Splits at the first ":" into type and id; nothing when there is no ":" or the first
    // part is no conversation type.
    static std::optional<SessionInfo> ConvertSessionId2CsdkChatConversationInfo(
        const std::string& sessionId);
    static std::string ConvertChatRoomStruct2SessionId(const CsdkChatRoomStruct& room);
    static std::string ConvertGroupResp2SessionId(const CsdkChatGroupResp& record);
    // Single: every "0:" taken out; ChatRoom or Group: every "1:"; else "errSessionMark:" mark.
    static std::string ConvertSessionMark2TargetId(CsdkChatConversationType type,
                                                   const std::string& sessionMark);
    // Wire session type and target id to type and session mark; nothing for a type other than
    // Single, ChatRoom and Custom.
    static std::optional<SessionMarkInfo> ConvertSession2CsdkChatConversationSessionMark(
        int32_t sessionType, const std::string& targetId);

    // --- group records --------------------------------------------------------------------
    // The room of a ChatRoom conversation as a group record; null otherwise.
    static std::shared_ptr<CsdkChatGroupResp> ConvertConversation2GroupResp(
        const CsdkChatConversation* conversation);
    // With the signed-in user's product and server ids.
    static std::shared_ptr<CsdkChatGroupResp> ConvertGroupRespFromMessageGroup(
        const zezedu::client::v2::dto::message::model::MessageGroup& group,
        const std::string& productId, const std::string& serverId);
    // Null when type, groupId or customId is empty.
    static Conversation ConvertConversationChatRoomFromMessageGroupSample(
        const zezedu::client::v2::dto::message::model::MessageGroup& group,
        const std::string& productId, const std::string& serverId);
};

}  // namespace vorn::chat
