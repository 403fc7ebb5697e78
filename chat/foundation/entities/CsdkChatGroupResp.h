#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkChatConversationType.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// "ChatRoom:" type ":" customId: the client key of a room or group conversation.
std::string BuildChatRoomMark(const std::string& type, const std::string& customId);

// A group or chat room as the SDK reports it.
struct CsdkChatGroupResp {
    std::string groupId;
    std::string type;
    std::string productId;
    std::string serverId;
    std::string creator;
    std::string owner;
    int64_t createTime = 0;
    std::string customId;
    int64_t maxNum = 0;
    std::string title;
    std::string iconUrl;
    std::string welcome;

    virtual ~CsdkChatGroupResp() = default;

    // The client key for ChatRoom and Group conversations; the empty text for other kinds.
    std::string Mark(CsdkChatConversationType conversationType) const;
    // The client key whatever the conversation kind.
    std::string Marks() const;
    // "1:" groupId: the server session key.
    std::string SessionMark() const;

    static auto JsonFields() {
        using T = CsdkChatGroupResp;
        using jsonmap::Field;
        return std::make_tuple(Field("groupId", &T::groupId), Field("type", &T::type),
                               Field("productId", &T::productId), Field("serverId", &T::serverId),
                               Field("creator", &T::creator), Field("owner", &T::owner),
                               Field("createTime", &T::createTime), Field("customId", &T::customId),
                               Field("maxNum", &T::maxNum), Field("title", &T::title),
                               Field("iconUrl", &T::iconUrl), Field("welcome", &T::welcome),
                               jsonmap::ReadOnlyProp<T>("Marks", &T::Marks));
    }
};

struct CsdkChatGroupDataRes : CsdkChatGroupResp {
    int64_t userCount = 0;
    int64_t onlineCount = 0;

    VORN_JSON_FIELDS_WITH_BASE(CsdkChatGroupDataRes, CsdkChatGroupResp, userCount, onlineCount)
};

struct CsdkChatGroupIntoResp : CsdkChatGroupResp {};

struct CsdkChatGroupOutResp : CsdkChatGroupResp {
    std::string uid;

    VORN_JSON_FIELDS_WITH_BASE(CsdkChatGroupOutResp, CsdkChatGroupResp, uid)
};

// A group record.
struct CsdkChatGroup {
    std::string id;
    std::string groupId;
    std::string creator;
    std::string type;
    std::string title;
    std::string iconUrl;
    std::string uid;
    std::string owner;
    std::string customId;
    int64_t maxNum = 0;
    int64_t floatNum = 0;
    int64_t createTime = 0;
    std::string productId;
    std::string serverId;
    std::string welcome;
    CsdkObject extra;

    VORN_JSON_FIELDS(CsdkChatGroup, id, groupId, creator, type, title, iconUrl, uid, owner,
                     customId, maxNum, floatNum, createTime, productId, serverId, welcome, extra)
};

}  // namespace vorn::chat
