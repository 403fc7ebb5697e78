#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkCachedText.h"
#include "chat/foundation/entities/CsdkCharUserBaseInfo.h"
#include "chat/foundation/entities/CsdkChatConversationConf.h"
#include "chat/foundation/entities/CsdkChatConversationType.h"
#include "chat/foundation/entities/CsdkChatRoomStruct.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

struct ConversationStatusDef {
    static constexpr int Default = 0;
    static constexpr int ToBeConfirmed = 0;
    static constexpr int RemoveDiscard = -1;
};

enum class ConversationTopStatusEnum : int32_t {
    Disable = 0,
    Enable = 1,
};

// Pin state of a conversation.
struct CsdkTopStruct {
    ConversationTopStatusEnum status = ConversationTopStatusEnum::Disable;
    int64_t topTime = 0;

    VORN_JSON_FIELDS(CsdkTopStruct, status, topTime)
};

// One recent conversation. The data layer's store owns conversations and serialises their
// changes; the pointers to profile, room and configuration have their own lock so the game
// and the reply threads may read the keys at any time.
class CsdkChatConversation {
public:
    // A null configuration takes the shared CsdkStaticSetting::ConversationConfDefault.
    explicit CsdkChatConversation(CsdkChatConversationType type,
                                  std::shared_ptr<CsdkChatConversationConf> conf = nullptr);

    CsdkChatConversationType Type() const { return m_type; }
    std::shared_ptr<CsdkChatConversationConf> Conf() const;

    // A copy that shares no object a writer of this conversation may change: the profile,
    // the room, the own configuration (the shared default stays shared), the pin record and
    // the messages are copied too. The caller keeps writers of the plain fields out meanwhile.
    std::shared_ptr<CsdkChatConversation> Copy() const;

    // ConversationStatusDef: 0 live, -1 removed.
    int32_t ConversationStatus = ConversationStatusDef::Default;
    std::shared_ptr<CsdkMsgStruct> NewestMsg;
    std::vector<std::shared_ptr<CsdkMsgStruct>> NewestMsgItem;
    std::string NewestSimpleDesc;
    // Milliseconds.
    int64_t NewestTime = 0;
    // Read sequence: the newest message the user has read.
    int64_t seq = 0;
    std::shared_ptr<CsdkTopStruct> TopStruct;

    // The other role of a single conversation.
    std::shared_ptr<CsdkChatUserProfile> UserProfile() const;
    void SetUserProfile(std::shared_ptr<CsdkChatUserProfile> profile);
    // Copies uid, avatarUrl, roleId, roleName, serverId and gender into the profile: into a
    // copy of the one held (others may hold it too), or a new one when there is none yet.
    void SetUserProfile(const CsdkCharUserBaseInfo& baseInfo);

    // The room of a chat-room or custom conversation.
    std::shared_ptr<CsdkChatRoomStruct> ChatRoomStruct() const;
    // Stores the room and takes the room type's newest-message count from the settings into
    // this conversation's own configuration.
    void SetChatRoomStruct(std::shared_ptr<CsdkChatRoomStruct> room);

    // The server session key: "0:" uid, "1:" room id, "3:" room id. Kept once built from a
    // non-empty id.
    std::string SessionMark() const;
    // The client key: "Single:" uid, "ChatRoom:" type ":" custom id, or the session mark.
    std::string Mark() const;
    std::string TargetID() const;
    std::string TargetIDV3() const;
    std::string ServerID() const;
    std::string ToString() const;

private:
    CsdkChatConversationType m_type;
    mutable vorn::Mutex m_mutex;
    std::shared_ptr<CsdkChatConversationConf> m_conf GUARDED_BY(m_mutex);
    std::shared_ptr<CsdkChatUserProfile> m_userProfile GUARDED_BY(m_mutex);
    std::shared_ptr<CsdkChatRoomStruct> m_chatRoomStruct GUARDED_BY(m_mutex);
    CsdkCachedText m_mark;
    CsdkCachedText m_sessionMark;
};

// One entry of a loaded session list.
struct CsdkMessageSessionItem {
    std::string sessionId;
    std::string title;
    std::shared_ptr<CsdkMsgStruct> last;
    std::shared_ptr<CsdkTopStruct> topStruct;

    VORN_JSON_FIELDS(CsdkMessageSessionItem, sessionId, title, last, topStruct)
};

struct CsdkMessageSessionResp {
    std::vector<std::shared_ptr<CsdkMessageSessionItem>> list;

    VORN_JSON_FIELDS(CsdkMessageSessionResp, list)
};

// What changed in the recent-conversation list.
enum class CsdkRecentConversationOp : int32_t {
    RefreshAll = 0,
    InsertOne = 1,
    UpdateOne = 2,
    ResetOne = 3,
};

class CsdkChatConversationTypeUtil {
public:
    // Single 0, ChatRoom 1, System 2, Custom 3; any other kind is reported and gives -1.
    static int32_t Encode(CsdkChatConversationType type);
    // 0, 1 and 3; any other number (2 included) is reported and gives UnKnown.
    static CsdkChatConversationType Decode(int32_t code);
    // "0", "1" and "3"; any other text is reported and gives UnKnown.
    static CsdkChatConversationType Decode(const std::string& code);
};

}  // namespace vorn::chat
