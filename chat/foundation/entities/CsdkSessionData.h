#pragma once

#include <string>

#include "chat/foundation/entities/CsdkCachedText.h"
#include "chat/foundation/entities/CsdkChatConversationType.h"

namespace vorn::chat {

// A session identified the second-generation way: server, target and type.
class CsdkSessionData {
public:
    CsdkSessionData() = default;
    // From a session key of the protocol (serverId, targetId, sessionType); the type is taken
    // as the same number: Person 0 is Single, Group 1 is ChatRoom, CustomChannel 3 is Custom.
    template <class SessionKey>
        requires requires(const SessionKey& k) {
            k.serverid();
            k.targetid();
            k.sessiontype();
        }
    explicit CsdkSessionData(const SessionKey& key)
        : serverID(key.serverid()),
          targetID(key.targetid()),
          sessionType(static_cast<CsdkChatConversationType>(static_cast<int>(key.sessiontype()))) {}

    std::string serverID;
    std::string targetID;
    CsdkChatConversationType sessionType = CsdkChatConversationType::UnKnown;

    // serverID ":" type number ":" targetID, kept once built; empty while the type is UnKnown.
    std::string Mark() const;

    static std::string ConverMark(const std::string& targetID, int type,
                                  const std::string& serverID);
    static std::string SingleSessionMark(const std::string& targetID, const std::string& serverID);
    static std::string ChatroomSessionMark(const std::string& targetID,
                                           const std::string& serverID);

private:
    CsdkCachedText m_mark;
};

}  // namespace vorn::chat
