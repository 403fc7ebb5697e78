/*
 * Declares the game's entry to the recent conversation list. A conversation is named by type with
 * target id and target type, by its session mark, or by the shared object itself; the unread calls
 * accept the first and the last of these. Queries and counts are const and return their result
 * directly, while creation, deletion and pinning take a callback for theirs.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkChatConversationConf.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"

namespace vorn::chat {

class CsdkChat;

// Recent conversations for the game: listings and queries (copies), creation and removal
// through the create and delete slots, unread counts, pins. Each create or delete hears its
// own result once, also when calls overlap. Any thread; nothing before the data layer runs.
class CsdkRecentConversation {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using Conf = std::shared_ptr<CsdkChatConversationConf>;

    // The facade pointer is stored raw and not owned by the module.
    explicit CsdkRecentConversation(CsdkChat* chat) : _csdkChat(chat) {}

    std::vector<Conversation> QueryListRc() const;
    Conversation QueryBySessionMark(const std::string& sessionMark) const;
    // targetType has no default here, unlike in the unread calls, so a caller must pass it, if
    // only as an empty string.
    Conversation QueryRc(CsdkChatConversationType type, const std::string& targetId,
                         const std::string& targetType) const;
    void CreateSingle(std::shared_ptr<CsdkSingleConversationArgs> arg,
                      CsdkRecentConversationDp::CreateRc call, Conf conf = nullptr);
    void CreateChatRoom(std::shared_ptr<CsdkChatRoomConversationArgs> arg,
                        CsdkRecentConversationDp::CreateRc call, Conf conf = nullptr);
    void DeleteRc(CsdkChatConversationType type, const std::string& mark,
                  CsdkRecentConversationDp::DeleteRc call);
    // Taken by value so that it can be kept, whereas removal only needs a reference to compare
    // with.
    void ObserveRecentConversationAdd(CsdkRecentConversationDp::CsdkRcObServer observer);
    void ObserveRecentConversationRemove(const CsdkRecentConversationDp::CsdkRcObServer& observer);
    int64_t GetUnreadCount(CsdkChatConversationType type, const std::string& targetId,
                           const std::string& targetType = {}) const;
    int64_t GetUnreadCount(const Conversation& conversation) const;
    void ClearUnreadCount(CsdkChatConversationType type, const std::string& targetId,
                          const std::string& targetType = {});
    void ClearUnreadCount(const Conversation& conversation);
    void ConversationSetTop(const Conversation& conversation, int32_t e,
                            CsdkRecentConversationDp::CsdkSetTopCallback callback);
    int64_t GetAllUnreadCount() const;
    void WithOutNewestMsgDelete(const Conversation& cc, const std::string& msgId);

private:
    // The pointer itself is const, so a module stays bound to one facade for life and cannot be
    // assigned over.
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
