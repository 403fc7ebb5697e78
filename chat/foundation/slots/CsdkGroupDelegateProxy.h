/*
 * Gives each group operation one process-wide result slot that carries a code, a message and,
 * where the operation has one, a group, a list or a reply object. Callers assign a callback before
 * starting the operation, and the completing layer fires the slot. Four slots empty themselves
 * after firing and six keep their callback, so whether a caller must assign again depends on the
 * slot.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatFriend.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

// Public slots of the group behaviour; called through Invoke like the friend slots.
class CsdkGroupDelegateProxy {
public:
    using Group = std::shared_ptr<CsdkChatGroup>;
    using GroupList = std::vector<Group>;
    using GroupInto = Delegate<CsdkChatCode, std::string, Group>;
    using GroupOut = GroupInto;
    using GroupFind = GroupInto;
    using LoadMyGroups = Delegate<CsdkChatCode, std::string, GroupList>;
    // code, msg, amid, chatGroup
    using CheckRoleInCall = Delegate<CsdkChatCode, std::string, bool, GroupList>;
    // The reply object only with 2000.
    using CreateChatRoomOp =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkChatGroupIntoResp>>;
    using LoadGroupMembers =
        Delegate<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatFriend>>>;
    using GroupAddMembers = Delegate<CsdkChatCode, std::string>;
    using GroupRemoveMembers = GroupAddMembers;
    using GroupUpdate = GroupAddMembers;

    using GroupSlot = CsdkResultSlot<CsdkChatCode, std::string, Group>;
    using GroupListSlot = CsdkResultSlot<CsdkChatCode, std::string, GroupList>;
    using CheckSlot = CsdkResultSlot<CsdkChatCode, std::string, bool, GroupList>;
    using CreateSlot =
        CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkChatGroupIntoResp>>;
    using MembersSlot =
        CsdkResultSlot<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatFriend>>>;
    using OpSlot = CsdkResultSlot<CsdkChatCode, std::string>;

    // Emptied after firing, like ONGroupOut and the two member-change slots: assign it before
    // every request, since a callback from an earlier one is gone once its result has arrived.
    static inline GroupSlot ONGroupInto{GroupSlot::AfterFiring::Empty};
    static inline GroupSlot ONGroupOut{GroupSlot::AfterFiring::Empty};
    // The bool comes before the group list, so a handler must take four arguments in exactly this
    // order.
    static inline CheckSlot ONCheckRoleInCall{CheckSlot::AfterFiring::Keep};
    // A handler has to test the code before it dereferences the reply object, because other codes
    // come without one.
    static inline CreateSlot ONCreateChatRoomOp{CreateSlot::AfterFiring::Keep};
    static inline OpSlot ONGroupAddMembers{OpSlot::AfterFiring::Empty};
    static inline OpSlot ONGroupRemoveMembers{OpSlot::AfterFiring::Empty};
    // Shares its type with ONGroupInto but keeps its callback, so one assignment serves repeated
    // searches.
    static inline GroupSlot ONGroupFind{GroupSlot::AfterFiring::Keep};
    static inline GroupListSlot ONLoadMyGroups{GroupListSlot::AfterFiring::Keep};
    static inline MembersSlot ONLoadGroupMembers{MembersSlot::AfterFiring::Keep};
    // Has the type of the member-change slots but the other policy: the callback stays until it is
    // replaced or cleaned.
    static inline OpSlot ONGroupUpdate{OpSlot::AfterFiring::Keep};

    // Empties all ten.
    static void CleanDelegate() {
        // Written out one by one because the slots have six different types. A slot added above
        // needs its own line here to be included.
        ONGroupInto.Clean();
        ONGroupOut.Clean();
        ONCheckRoleInCall.Clean();
        ONCreateChatRoomOp.Clean();
        ONGroupAddMembers.Clean();
        ONGroupRemoveMembers.Clean();
        ONGroupFind.Clean();
        ONLoadMyGroups.Clean();
        ONLoadGroupMembers.Clean();
        ONGroupUpdate.Clean();
    }
};

}  // namespace vorn::chat
