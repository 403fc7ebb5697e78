/*
 * Translates between conversation objects, room records, message groups and session ids. A session
 * id is a type number, a colon and the target's id: 0 for single conversations, 1 for chat rooms
 * and 3 for custom ones. These prefixes are written out in several functions, so a change to one
 * has to be made in the others too. The functions keep no state between calls and build a new
 * object for each result. Input that cannot be translated mostly gives an empty string, nullopt or
 * a null pointer, which callers have to check.
 */
#include "chat/data/store/CsdkConversationUtil.h"

#include <utility>

namespace vorn::chat {
namespace {

// The search resumes where the last match was cut out, so "0:0:42" without "0:" becomes "42". The
// part must not be empty: it would match at the same place forever.
std::string EraseAll(std::string text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

}  // namespace

CsdkConversationUtil::Conversation CsdkConversationUtil::ParseConversationByUserProfile(
    std::shared_ptr<CsdkChatUserProfile> profile, Conf conf) {
    auto conversation =
        std::make_shared<CsdkChatConversation>(CsdkChatConversationType::Single, std::move(conf));
    // The session id of a single conversation is made from this profile's uid.
    conversation->SetUserProfile(std::move(profile));
    return conversation;
}

CsdkConversationUtil::Conversation CsdkConversationUtil::ParseConversationByGroupResp(
    const CsdkChatGroupResp& record, Conf conf) {
    auto conversation =
        std::make_shared<CsdkChatConversation>(CsdkChatConversationType::ChatRoom, std::move(conf));
    // Type, group id and custom id go in through the constructor; the other fields are filled in
    // before the conversation takes over the room.
    auto room = std::make_shared<CsdkChatRoomStruct>(record.type, record.groupId, record.customId);
    room->ProductId = record.productId;
    room->ServerId = record.serverId;
    room->Owner = record.owner;
    room->Title = record.title;
    room->MaxNum = record.maxNum;
    room->iconUrl = record.iconUrl;
    conversation->SetChatRoomStruct(std::move(room));
    return conversation;
}

CsdkConversationUtil::Conversation CsdkConversationUtil::ParseConversationBySystemSession() {
    // No configuration or room is passed in, yet ConvertConversation2SessionId needs a room to
    // give this type an id.
    return std::make_shared<CsdkChatConversation>(CsdkChatConversationType::Custom);
}

// A single conversation with uid 42 gives "0:42", and a room with id g7 gives "1:g7". Types
// without a case, Group among them, give an empty string, which SnapshotRequestOf treats as a
// reason to send nothing.
std::string CsdkConversationUtil::ConvertConversation2SessionId(
    const CsdkChatConversation* conversation) {
    if (!conversation) return {};
    switch (conversation->Type()) {
        case CsdkChatConversationType::Single: {
            auto profile = conversation->UserProfile();
            return profile ? "0:" + profile->uid : std::string();
        }
        case CsdkChatConversationType::ChatRoom: {
            auto room = conversation->ChatRoomStruct();
            return room ? "1:" + room->RoomId() : std::string();
        }
        // Custom conversations keep their target id in the room struct as well; only the prefix
        // differs.
        case CsdkChatConversationType::Custom: {
            auto room = conversation->ChatRoomStruct();
            return room ? "3:" + room->RoomId() : std::string();
        }
        default:
            return {};
    }
}

std::optional<CsdkConversationUtil::SessionInfo>
CsdkConversationUtil::ConvertSessionId2CsdkChatConversationInfo(const std::string& sessionId) {
    // Splitting at the first colon keeps later ones in the target: "1:a:b" gives the type text "1"
    // and the target "a:b".
    const auto colon = sessionId.find(':');
    if (sessionId.empty() || colon == std::string::npos) return std::nullopt;
    const auto type = CsdkChatConversationTypeUtil::Decode(sessionId.substr(0, colon));
    if (type == CsdkChatConversationType::UnKnown) return std::nullopt;
    // The target may be empty, as for "1:"; only the type is checked.
    return SessionInfo{type, sessionId.substr(colon + 1)};
}

// Must give the same text as the ChatRoom case of ConvertConversation2SessionId, so that a room
// and its conversation share one id.
std::string CsdkConversationUtil::ConvertChatRoomStruct2SessionId(const CsdkChatRoomStruct& room) {
    return "1:" + room.RoomId();
}

// Lets a record's id be formed without first building a conversation from it.
std::string CsdkConversationUtil::ConvertGroupResp2SessionId(const CsdkChatGroupResp& record) {
    return "1:" + record.groupId;
}

// Group shares the chat room prefix here, although ConvertConversation2SessionId gives Group no
// id.
std::string CsdkConversationUtil::ConvertSessionMark2TargetId(CsdkChatConversationType type,
                                                              const std::string& sessionMark) {
    switch (type) {
        case CsdkChatConversationType::Single:
            return EraseAll(sessionMark, "0:");
        case CsdkChatConversationType::ChatRoom:
        case CsdkChatConversationType::Group:
            return EraseAll(sessionMark, "1:");
        default:
            // This text is not empty, so testing for an empty result does not detect a type
            // without a case.
            return "errSessionMark:" + sessionMark;
    }
}

std::optional<CsdkConversationUtil::SessionMarkInfo>
CsdkConversationUtil::ConvertSession2CsdkChatConversationSessionMark(int32_t sessionType,
                                                                     const std::string& targetId) {
    // Single with target 42 gives the mark "0:42" and the target "42". Types other than the three
    // below give nullopt.
    const auto type = CsdkChatConversationTypeUtil::Decode(sessionType);
    switch (type) {
        case CsdkChatConversationType::Single:
            return SessionMarkInfo{type, "0:" + targetId, targetId};
        case CsdkChatConversationType::ChatRoom:
            return SessionMarkInfo{type, "1:" + targetId, targetId};
        case CsdkChatConversationType::Custom:
            return SessionMarkInfo{type, "3:" + targetId, targetId};
        default:
            return std::nullopt;
    }
}

std::shared_ptr<CsdkChatGroupResp> CsdkConversationUtil::ConvertConversation2GroupResp(
    const CsdkChatConversation* conversation) {
    // Only chat rooms have a group record; other types, a null conversation and a room without its
    // struct give null.
    if (!conversation || conversation->Type() != CsdkChatConversationType::ChatRoom) return nullptr;
    auto room = conversation->ChatRoomStruct();
    if (!room) return nullptr;
    auto record = std::make_shared<CsdkChatGroupResp>();
    record->groupId = room->RoomId();
    record->type = room->Type();
    record->customId = room->CustomId();
    record->productId = room->ProductId;
    record->serverId = room->ServerId;
    record->owner = room->Owner;
    record->title = room->Title;
    return record;
}

// The product and server ids come from the caller and are stored beside the group's own fields;
// maxNum is left at its default.
std::shared_ptr<CsdkChatGroupResp> CsdkConversationUtil::ConvertGroupRespFromMessageGroup(
    const zezedu::client::v2::dto::message::model::MessageGroup& group,
    const std::string& productId, const std::string& serverId) {
    auto record = std::make_shared<CsdkChatGroupResp>();
    record->groupId = group.groupid();
    record->type = group.type();
    record->customId = group.customid();
    record->title = group.title();
    record->owner = group.owner();
    record->iconUrl = group.iconurl();
    record->productId = productId;
    record->serverId = serverId;
    return record;
}

CsdkConversationUtil::Conversation
CsdkConversationUtil::ConvertConversationChatRoomFromMessageGroupSample(
    const zezedu::client::v2::dto::message::model::MessageGroup& group,
    const std::string& productId, const std::string& serverId) {
    // All three ids are required, and a group lacking one gives null instead of a half-filled
    // conversation.
    if (group.type().empty() || group.groupid().empty() || group.customid().empty()) return nullptr;
    auto conversation = std::make_shared<CsdkChatConversation>(CsdkChatConversationType::ChatRoom);
    conversation->ConversationStatus = ConversationStatusDef::Default;
    auto room =
        std::make_shared<CsdkChatRoomStruct>(group.type(), group.groupid(), group.customid());
    room->ProductId = productId;
    room->ServerId = serverId;
    room->Owner = group.owner();
    room->Title = group.title();
    room->iconUrl = group.iconurl();
    // Handed over last, once the room's fields are filled.
    conversation->SetChatRoomStruct(std::move(room));
    return conversation;
}

}  // namespace vorn::chat
