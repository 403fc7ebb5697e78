/*
 * Holds one conversation's state and derives its keys and target ids from the type plus the user
 * profile or room. The setters replace the profile or room under m_mutex, and the key builders
 * read them back through the locking getters. Mark and SessionMark cache their text once the ids
 * it needs are known, while TargetID, TargetIDV3 and ServerID are worked out on each call. Locks
 * are taken in the order m_mark, m_sessionMark, m_mutex, so neither mark may be asked for while
 * m_mutex is held.
 */
#include "chat/foundation/entities/CsdkChatConversation.h"

#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

namespace {

constexpr const char* kUnknownMark = "unknown!";

// Decides whether a cached mark may be reused. An empty text or one containing "unknown!" is
// refused, so it is built again on the next read.
bool Kept(const std::string& text) {
    return !text.empty() && text.find(kUnknownMark) == std::string::npos;
}

// Copying the struct alone would leave fromUser and session shared with the source, so both get
// records of their own. A null message stays null.
std::shared_ptr<CsdkMsgStruct> CopyMessage(const std::shared_ptr<CsdkMsgStruct>& msg) {
    if (!msg) return nullptr;
    auto copy = std::make_shared<CsdkMsgStruct>(*msg);
    if (msg->fromUser) copy->fromUser = std::make_shared<CsdkCharUserBaseInfo>(*msg->fromUser);
    if (msg->session) copy->session = std::make_shared<CsdkChatSession>(*msg->session);
    return copy;
}

}  // namespace

// Copy and SetChatRoomStruct dereference m_conf without a check, which is why a null argument is
// replaced by the shared default here.
CsdkChatConversation::CsdkChatConversation(CsdkChatConversationType type,
                                           std::shared_ptr<CsdkChatConversationConf> conf)
    : m_type(type), m_conf(conf ? std::move(conf) : CsdkStaticSetting::ConversationConfDefault()) {}

std::shared_ptr<CsdkChatConversationConf> CsdkChatConversation::Conf() const {
    vorn::MutexLock lock(m_mutex);
    return m_conf;
}

std::shared_ptr<CsdkChatConversation> CsdkChatConversation::Copy() const {
    std::shared_ptr<CsdkChatConversationConf> conf;
    std::shared_ptr<CsdkChatUserProfile> profile;
    std::shared_ptr<CsdkChatRoomStruct> room;
    {
        // This lock covers the configuration, profile and room only. The message fields further
        // down are copied after its release, so nothing else may be changing them during the copy.
        vorn::MutexLock lock(m_mutex);
        // The default is passed on by pointer so that the copy is still recognised as using it;
        // any other configuration is cloned, and later changes to one side do not reach the other.
        conf = CsdkStaticSetting::IsConversationConfDefault(m_conf.get())
                   ? m_conf
                   : std::make_shared<CsdkChatConversationConf>(*m_conf);
        if (m_userProfile) profile = std::make_shared<CsdkChatUserProfile>(*m_userProfile);
        if (m_chatRoomStruct) room = std::make_shared<CsdkChatRoomStruct>(*m_chatRoomStruct);
    }
    auto copy = std::make_shared<CsdkChatConversation>(m_type, std::move(conf));
    {
        // The fields are set directly because SetChatRoomStruct could overwrite the message count
        // in the configuration just copied.
        vorn::MutexLock lock(copy->m_mutex);
        copy->m_userProfile = std::move(profile);
        copy->m_chatRoomStruct = std::move(room);
    }
    copy->m_mark = m_mark;
    copy->m_sessionMark = m_sessionMark;
    copy->ConversationStatus = ConversationStatus;
    copy->NewestMsg = CopyMessage(NewestMsg);
    copy->NewestMsgItem.reserve(NewestMsgItem.size());
    for (const auto& msg : NewestMsgItem) copy->NewestMsgItem.push_back(CopyMessage(msg));
    copy->NewestSimpleDesc = NewestSimpleDesc;
    copy->NewestTime = NewestTime;
    copy->seq = seq;
    if (TopStruct) copy->TopStruct = std::make_shared<CsdkTopStruct>(*TopStruct);
    return copy;
}

// The lock protects the pointer, not the record behind it. Callers go on reading the record after
// release, so a held profile should be replaced rather than edited.
std::shared_ptr<CsdkChatUserProfile> CsdkChatConversation::UserProfile() const {
    vorn::MutexLock lock(m_mutex);
    return m_userProfile;
}

void CsdkChatConversation::SetUserProfile(std::shared_ptr<CsdkChatUserProfile> profile) {
    vorn::MutexLock lock(m_mutex);
    m_userProfile = std::move(profile);
}

void CsdkChatConversation::SetUserProfile(const CsdkCharUserBaseInfo& baseInfo) {
    vorn::MutexLock lock(m_mutex);
    // A fresh record: the one held may be the profile cache's, in another thread's hands.
    auto updated = m_userProfile ? std::make_shared<CsdkChatUserProfile>(*m_userProfile)
                                 : std::make_shared<CsdkChatUserProfile>();
    // Only these six fields are taken over; whatever else the old profile held survives through
    // the copy. A mark already cached is not rebuilt for a new uid.
    updated->uid = baseInfo.uid;
    updated->avatarUrl = baseInfo.avatarUrl;
    updated->roleId = baseInfo.roleId;
    updated->roleName = baseInfo.roleName;
    updated->serverId = baseInfo.serverId;
    updated->gender = baseInfo.gender;
    m_userProfile = std::move(updated);
}

std::shared_ptr<CsdkChatRoomStruct> CsdkChatConversation::ChatRoomStruct() const {
    vorn::MutexLock lock(m_mutex);
    return m_chatRoomStruct;
}

void CsdkChatConversation::SetChatRoomStruct(std::shared_ptr<CsdkChatRoomStruct> room) {
    vorn::MutexLock lock(m_mutex);
    m_chatRoomStruct = std::move(room);
    // A null room, an empty count table or a room type without an entry leaves the configuration
    // as it was.
    if (!m_chatRoomStruct) return;
    const auto counts = CsdkStaticSetting::ChatRoomNestMsgCountByType();
    if (!counts || counts->empty()) return;
    auto it = counts->find(m_chatRoomStruct->Type());
    if (it == counts->end()) return;
    // The shared default belongs to every conversation without a configuration of its own;
    // a room's count goes into a copy that only this conversation holds.
    if (CsdkStaticSetting::IsConversationConfDefault(m_conf.get())) {
        m_conf = std::make_shared<CsdkChatConversationConf>(*m_conf);
    }
    // A configuration that is not the shared default is changed in place, so pointers handed out
    // earlier by Conf() see the new count.
    m_conf->SetNewestMsgItemCount(it->second);
}

// The prefix is the type's number as Decode reads it: a Single with uid "77" gives "0:77", a
// Custom with room id "9" gives "3:9". The builder runs under the cache's lock and must not call
// SessionMark or Mark.
std::string CsdkChatConversation::SessionMark() const {
    return m_sessionMark.GetOrBuild(Kept, [&]() -> std::pair<std::string, bool> {
        const auto profile = UserProfile();
        const auto room = ChatRoomStruct();
        switch (m_type) {
            case CsdkChatConversationType::Single: {
                const std::string uid = profile ? profile->uid : std::string();
                // A mark from an empty id would make every such conversation one; it is
                // answered but not kept, so the real id counts once it is known.
                return {"0:" + uid, !uid.empty()};
            }
            case CsdkChatConversationType::ChatRoom: {
                const std::string roomId = room ? room->RoomId() : std::string();
                return {"1:" + roomId, !roomId.empty()};
            }
            case CsdkChatConversationType::Custom: {
                const std::string roomId = room ? room->RoomId() : std::string();
                return {"3:" + roomId, !roomId.empty()};
            }
            case CsdkChatConversationType::Group:
                return {std::string(), false};  // nothing builds a group's keys
            default:
                // Kept refuses this text, so it is produced afresh on each call although it is
                // stored.
                return {kUnknownMark, true};
        }
    });
}

std::string CsdkChatConversation::Mark() const {
    return m_mark.GetOrBuild(Kept, [&]() -> std::pair<std::string, bool> {
        switch (m_type) {
            case CsdkChatConversationType::Single: {
                const auto profile = UserProfile();
                const std::string uid = profile ? profile->uid : std::string();
                return {"Single:" + uid, !uid.empty()};
            }
            case CsdkChatConversationType::ChatRoom: {
                const auto room = ChatRoomStruct();
                if (!room) return {BuildChatRoomMark({}, {}), false};
                // Both parts must be known before the mark is kept; one made from a type without a
                // custom id is answered but built again next time.
                return {BuildChatRoomMark(room->Type(), room->CustomId()),
                        !room->Type().empty() && !room->CustomId().empty()};
            }
            case CsdkChatConversationType::Custom: {
                const auto room = ChatRoomStruct();
                // This takes m_sessionMark's lock while m_mark's is held, so SessionMark must
                // never call Mark. The keep test repeats SessionMark's own condition, so a bare
                // "3:" is cached in neither.
                return {SessionMark(), room && !room->RoomId().empty()};
            }
            case CsdkChatConversationType::Group:
                return {std::string(), false};
            default:
                return {kUnknownMark, true};
        }
    });
}

// Nothing is cached, so a replaced profile or room shows at once, unlike in the marks. Types
// without a case answer "unknown", which is not the marks' "unknown!".
std::string CsdkChatConversation::TargetID() const {
    switch (m_type) {
        case CsdkChatConversationType::Single: {
            const auto profile = UserProfile();
            return profile ? profile->uid : std::string();
        }
        case CsdkChatConversationType::ChatRoom: {
            const auto room = ChatRoomStruct();
            return room ? room->CustomId() : std::string();
        }
        case CsdkChatConversationType::Custom: {
            const auto room = ChatRoomStruct();
            return room ? room->RoomId() : std::string();
        }
        default:
            return "unknown";
    }
}

// Differs from TargetID in two cases: Single answers the role id instead of the uid, and Custom
// the prefixed session mark, so room id "9" gives "3:9" here and "9" there.
std::string CsdkChatConversation::TargetIDV3() const {
    switch (m_type) {
        case CsdkChatConversationType::Single: {
            const auto profile = UserProfile();
            return profile ? profile->roleId : std::string();
        }
        case CsdkChatConversationType::ChatRoom: {
            const auto room = ChatRoomStruct();
            return room ? room->CustomId() : std::string();
        }
        case CsdkChatConversationType::Custom:
            return SessionMark();
        default:
            return "unknown";
    }
}

std::string CsdkChatConversation::ServerID() const {
    switch (m_type) {
        case CsdkChatConversationType::Single: {
            const auto profile = UserProfile();
            return profile ? profile->serverId : std::string();
        }
        case CsdkChatConversationType::ChatRoom: {
            const auto room = ChatRoomStruct();
            return room ? room->ServerId : std::string();
        }
        // Custom falls in here too: its room's server id is not reported.
        default:
            return {};
    }
}

// Not a pure read: it builds both marks and caches them if their ids are known.
std::string CsdkChatConversation::ToString() const {
    return "sessionmark:" + SessionMark() + " | Mark:" + Mark() +
           "  NewestMsg:" + (NewestMsg ? NewestMsg->ToString() : std::string());
}

// Returns the enumerator's own value, so a round trip through Decode needs Single, ChatRoom and
// Custom to stay 0, 1 and 3. System is encoded, but no Decode case gives it back.
int32_t CsdkChatConversationTypeUtil::Encode(CsdkChatConversationType type) {
    switch (type) {
        case CsdkChatConversationType::Single:
        case CsdkChatConversationType::ChatRoom:
        case CsdkChatConversationType::System:
        case CsdkChatConversationType::Custom:
            return static_cast<int32_t>(type);
        default:
            engine::Debug::LogError("not has type: " + vorn::chat::ToString(type));
            // Decoding this -1 logs again and yields UnKnown.
            return -1;
    }
}

CsdkChatConversationType CsdkChatConversationTypeUtil::Decode(int32_t code) {
    switch (code) {
        case 0:
            return CsdkChatConversationType::Single;
        case 1:
            return CsdkChatConversationType::ChatRoom;
        case 3:
            return CsdkChatConversationType::Custom;
        default:
            engine::Debug::LogError("now not support CsdkChatConversationType Type: [ " +
                                    std::to_string(code) + " ]");
            return CsdkChatConversationType::UnKnown;
    }
}

// The text is compared as it stands, not parsed as a number, so "01" or " 1" is logged and becomes
// UnKnown.
CsdkChatConversationType CsdkChatConversationTypeUtil::Decode(const std::string& code) {
    if (code == "0") return CsdkChatConversationType::Single;
    if (code == "1") return CsdkChatConversationType::ChatRoom;
    if (code == "3") return CsdkChatConversationType::Custom;
    engine::Debug::LogError("not has code: " + code);
    return CsdkChatConversationType::UnKnown;
}

}  // namespace vorn::chat
