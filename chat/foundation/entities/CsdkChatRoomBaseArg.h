/*
 * Holds the inputs and replies of room, member, search and cached-message calls as plain data. The
 * create, join, enter and quit arguments share a base that takes the room type at construction,
 * and each adds the ids its action needs. Constructors take strings by value and move them into
 * place, storing empty ones as they come. Paging defaults differ between the types, so values have
 * to be carried over explicitly when one is turned into another.
 */
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkChatConversationType.h"
#include "chat/foundation/entities/CsdkChatRoomStruct.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Chat-room, member, search, cached-message and voice-room arguments.

class CsdkChatRoomBaseArg {
public:
    // The room type has no setter; it changes only when a whole object is assigned.
    explicit CsdkChatRoomBaseArg(std::string roomType) : m_roomType(std::move(roomType)) {}
    // Lets a derived argument be deleted through a base pointer. Declaring it also suppresses the
    // implicit move operations, so moving an argument still copies the base's strings.
    virtual ~CsdkChatRoomBaseArg() = default;

    std::string Title;
    const std::string& RoomType() const { return m_roomType; }
    std::string CustomId;
    CsdkMap<std::string> Extra;

private:
    std::string m_roomType;
};

class CsdkChatRoomCreatArg : public CsdkChatRoomBaseArg {
public:
    CsdkChatRoomCreatArg(std::string roomType, std::string customId)
        : CsdkChatRoomBaseArg(std::move(roomType)) {
        // CustomId belongs to the base, and an initializer list can name only the class's own
        // members and its bases, so it is assigned in the body.
        CustomId = std::move(customId);
    }
};

class CsdkChatRoomJoinArg : public CsdkChatRoomBaseArg {
public:
    // All three parameters are strings, so swapped arguments still compile; the order is type,
    // custom id, title.
    CsdkChatRoomJoinArg(std::string roomType, std::string customId, std::string title)
        : CsdkChatRoomBaseArg(std::move(roomType)) {
        CustomId = std::move(customId);
        Title = std::move(title);
    }
};

class CsdkChatRoomIntoArg : public CsdkChatRoomBaseArg {
public:
    // The room is named by m_roomId here, and CustomId stays empty unless the caller sets it.
    CsdkChatRoomIntoArg(std::string roomType, std::string roomId)
        : CsdkChatRoomBaseArg(std::move(roomType)), m_roomId(std::move(roomId)) {}

    const std::string& RoomId() const { return m_roomId; }

private:
    std::string m_roomId;
};

class CsdkChatRoomQuitArg : public CsdkChatRoomBaseArg {
public:
    CsdkChatRoomQuitArg(std::string roomType, std::string customId, std::string gropId)
        : CsdkChatRoomBaseArg(std::move(roomType)), GroupId(std::move(gropId)) {
        CustomId = std::move(customId);
    }

    // On by default, so a caller that wants a quit without it has to clear it.
    bool ForceOut = true;
    std::string GroupId;
};

// Stands apart from the base: no room type or custom id goes with a dismissal.
struct CsdkChatRoomDismissArg {
    std::string groupID;
};

class CsdkChatRoomMemberArgs {
public:
    // A null room is stored as given, so users of ChatRoomStruct() have to test the pointer.
    explicit CsdkChatRoomMemberArgs(std::shared_ptr<CsdkChatRoomStruct> chatRoomStruct)
        : m_chatRoomStruct(std::move(chatRoomStruct)) {}

    int32_t pageNo = 0;
    // Starts at 10, while CsdkChatRoomMemberReq starts at 0, so a request filled from these
    // arguments needs the size copied too.
    int32_t pageSize = 10;
    // The caller's object, handed back with the page.
    std::any Transmission;
    const std::shared_ptr<CsdkChatRoomStruct>& ChatRoomStruct() const { return m_chatRoomStruct; }

private:
    std::shared_ptr<CsdkChatRoomStruct> m_chatRoomStruct;
};

struct CsdkChatRoomMemberNumberArg {
    std::string groupID;
    CsdkChatConversationType ChatConversationType = CsdkChatConversationType::Single;

    // Declaring this constructor removes the default one, so every creation has to name a
    // conversation type.
    CsdkChatRoomMemberNumberArg(std::string groupIDValue,
                                CsdkChatConversationType chatConversationType)
        : groupID(std::move(groupIDValue)), ChatConversationType(chatConversationType) {}
};

struct CsdkChatRoomMemberReq : CsdkChatBaseReq {
    std::string groupId;
    int64_t pageNo = 0;
    int64_t pageSize = 0;
    // The previous page's members.
    std::vector<std::shared_ptr<CsdkChatUserProfile>> PrevPage;
};

struct CsdkChatRoomMemberResp {
    // A member of its own, not computed from list, so the two can differ when list holds a single
    // page.
    int64_t total = 0;
    std::vector<std::shared_ptr<CsdkChatUserProfile>> list;

    VORN_JSON_FIELDS(CsdkChatRoomMemberResp, total, list)
};

enum class CsdkChatSearchField : int32_t {
    roleId = 0,
    roleName = 1,
};

enum class CsdkChatCompareOperation : int32_t {
    None = 0,
    Equal = 1,
    NotEqual = 2,
    Contains = 3,
    NotContains = 4,
};

struct CsdkChatSearchUserConditionArg {
    CsdkChatSearchField field = CsdkChatSearchField::roleId;
    // A condition given just a value keeps None here and roleId above, so set all three fields.
    CsdkChatCompareOperation condition = CsdkChatCompareOperation::None;
    std::string value;
};

struct CsdkChatSearchUserArg {
    std::vector<std::shared_ptr<CsdkChatSearchUserConditionArg>> conditionArgs;
    int32_t page = 0;
    // Zero unless set; there is no default of 10 as in the member and cached-message arguments.
    int32_t pageSize = 0;
};

// Names the conversation by group type and id, where CsdkCacheMsgSingleArgs uses the uid and role
// id of one user.
struct CsdkCacheMsgGroupArgs {
    std::string GroupType;
    std::string GroupId;
    std::string Title;
    int32_t Limit = 0;
    int32_t Pagesize = 10;
};

struct CsdkCacheMsgSingleArgs {
    std::string Uid;
    std::string RoleId;
    int32_t Limit = 0;
    int32_t Pagesize = 10;
};

struct CsdkChatVoiceRoomEnterReq {
    std::string RoomID;

    // Explicit, so a bare string does not silently turn into an enter request. The exit request
    // has the same shape but is a separate type, which lets overloads tell them apart.
    explicit CsdkChatVoiceRoomEnterReq(std::string roomID) : RoomID(std::move(roomID)) {}
};

struct CsdkChatVoiceRoomExitReq {
    std::string RoomID;

    explicit CsdkChatVoiceRoomExitReq(std::string roomID) : RoomID(std::move(roomID)) {}
};

}  // namespace vorn::chat
