/*
 * Builds the text key of a session from its server, type number and target. Mark keeps its result,
 * so set all three fields before the first call.
 */
#include "chat/foundation/entities/CsdkSessionData.h"

namespace vorn::chat {

std::string CsdkSessionData::Mark() const {
    // Tested before the kept text is looked at, so an UnKnown type gives an empty mark in any
    // case.
    if (sessionType == CsdkChatConversationType::UnKnown) return {};
    return m_mark.GetOrBuild(
        [](const std::string& kept) { return !kept.empty(); },
        [&] {
            return std::pair{ConverMark(targetID, static_cast<int>(sessionType), serverID), true};
        });
}

std::string CsdkSessionData::ConverMark(const std::string& targetID, int type,
                                        const std::string& serverID) {
    // The target comes first in the parameters but last in the text: ConverMark("u7", 1, "s1")
    // gives "s1:1:u7".
    return serverID + ":" + std::to_string(type) + ":" + targetID;
}

std::string CsdkSessionData::SingleSessionMark(const std::string& targetID,
                                               const std::string& serverID) {
    return ConverMark(targetID, 0, serverID);
}

std::string CsdkSessionData::ChatroomSessionMark(const std::string& targetID,
                                                 const std::string& serverID) {
    return ConverMark(targetID, 1, serverID);
}

}  // namespace vorn::chat
