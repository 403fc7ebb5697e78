/*
 * Forwards the game's recent-conversation calls to the data service, which does the lookups,
 * counts and changes. Creating and deleting first register the callback and pass the resulting
 * ticket along, whereas setting to top hands over the callback itself, and observers go to the
 * slot class without touching the hub. The unread overloads that take a conversation break it down
 * to type, target id and room type, then use the same path as the overloads that take those
 * values.
 */
#include "chat/sdk/modules/CsdkRecentConversation.h"

#include "chat/data/hub/CsdkDataService.h"

namespace vorn::chat {
namespace {

// The returned pointer keeps the service alive for the length of the calling expression.
std::shared_ptr<CsdkDataService> Hub() {
    return CsdkDataService::Instance();
}

// Empty for a null conversation or one without a room record, so such a conversation is counted
// and cleared with an empty target type.
std::string RoomType(const CsdkRecentConversation::Conversation& c) {
    auto room = c ? c->ChatRoomStruct() : nullptr;
    return room ? room->Type() : std::string();
}

}  // namespace

std::vector<CsdkRecentConversation::Conversation> CsdkRecentConversation::QueryListRc() const {
    // No value from the hub becomes an empty list, so the game cannot tell that case from having
    // no conversations.
    return Hub()->RecentConversation().value_or(std::vector<Conversation>{});
}

CsdkRecentConversation::Conversation CsdkRecentConversation::QueryBySessionMark(
    const std::string& sessionMark) const {
    return Hub()->RecentConversationBySessionMark(sessionMark);
}

CsdkRecentConversation::Conversation CsdkRecentConversation::QueryRc(
    CsdkChatConversationType type, const std::string& targetId,
    const std::string& targetType) const {
    return Hub()->RecentConversationQuery(type, targetId, targetType);
}

void CsdkRecentConversation::CreateSingle(std::shared_ptr<CsdkSingleConversationArgs> arg,
                                          CsdkRecentConversationDp::CreateRc call, Conf conf) {
    auto ticket = CsdkRecentConversationDp::BindCreateRc(std::move(call));
    // The ids are copied out before arg is moved in the call below; reading them inside that call
    // could meet an emptied pointer, as the order of argument evaluation is not fixed. A null arg
    // gives empty ids and is still passed on.
    const std::string roleId = arg ? arg->RoleID() : std::string();
    const std::string serverId = arg ? arg->ServerId() : std::string();
    Hub()->RecentConversationCreate(CsdkChatConversationType::Single, roleId, serverId,
                                    std::move(arg), std::move(conf), ticket);
}

void CsdkRecentConversation::CreateChatRoom(std::shared_ptr<CsdkChatRoomConversationArgs> arg,
                                            CsdkRecentConversationDp::CreateRc call, Conf conf) {
    auto ticket = CsdkRecentConversationDp::BindCreateRc(std::move(call));
    // Copied before the move as in CreateSingle; a room passes an empty string where a single
    // conversation passes its server id.
    const std::string customId = arg ? arg->CustomId() : std::string();
    Hub()->RecentConversationCreate(CsdkChatConversationType::ChatRoom, customId, "",
                                    std::move(arg), std::move(conf), ticket);
}

void CsdkRecentConversation::DeleteRc(CsdkChatConversationType type, const std::string& mark,
                                      CsdkRecentConversationDp::DeleteRc call) {
    auto ticket = CsdkRecentConversationDp::BindDeleteRc(std::move(call));
    Hub()->RecentConversationDelete(type, mark, ticket);
}

void CsdkRecentConversation::ObserveRecentConversationAdd(
    CsdkRecentConversationDp::CsdkRcObServer observer) {
    CsdkRecentConversationDp::AddRecentConversationObserve(std::move(observer));
}

void CsdkRecentConversation::ObserveRecentConversationRemove(
    const CsdkRecentConversationDp::CsdkRcObServer& observer) {
    CsdkRecentConversationDp::RemoveRecentConversationObserve(observer);
}

int64_t CsdkRecentConversation::GetUnreadCount(CsdkChatConversationType type,
                                               const std::string& targetId,
                                               const std::string& targetType) const {
    return Hub()->GetUnreadCount(type, targetId, targetType);
}

int64_t CsdkRecentConversation::GetUnreadCount(const Conversation& conversation) const {
    // A null conversation counts as 0, the same as one with nothing unread.
    if (!conversation) return 0;
    return GetUnreadCount(conversation->Type(), conversation->TargetID(), RoomType(conversation));
}

void CsdkRecentConversation::ClearUnreadCount(CsdkChatConversationType type,
                                              const std::string& targetId,
                                              const std::string& targetType) {
    Hub()->ClearUnreadCount(type, targetId, targetType);
}

void CsdkRecentConversation::ClearUnreadCount(const Conversation& conversation) {
    // For a null conversation the hub is not called and no count changes.
    if (!conversation) return;
    ClearUnreadCount(conversation->Type(), conversation->TargetID(), RoomType(conversation));
}

void CsdkRecentConversation::ConversationSetTop(
    const Conversation& conversation, int32_t e,
    CsdkRecentConversationDp::CsdkSetTopCallback callback) {
    Hub()->ConversationSetTop(conversation, e, std::move(callback));
}

int64_t CsdkRecentConversation::GetAllUnreadCount() const {
    return Hub()->GetAllUnreadCount();
}

void CsdkRecentConversation::WithOutNewestMsgDelete(const Conversation& cc,
                                                    const std::string& msgId) {
    Hub()->WithOutNewestMsg(cc, msgId);
}

}  // namespace vorn::chat
