/*
 * Gives each friend operation one process-wide result slot, through which the outcome reaches the
 * assigned callback as a code, a message and, for some operations, a friend list or profile. Each
 * slot is built with a policy for what happens after it fires: twelve keep their callback for
 * later results and one empties itself. The slots are static, so a kept callback stays until it is
 * replaced or cleaned, and what it captures must live as long.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatFriend.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

// Public slots of the friend behaviour: assigned directly, called by the layer that
// completes the operation through Invoke (at once on the main thread, queued to it from any
// other thread, as for the friend-refuse reply).
class CsdkFriendDelegateProxy {
public:
    using FriendList = std::vector<std::shared_ptr<CsdkChatFriend>>;
    using AddFriend = Delegate<CsdkChatCode, std::string, FriendList>;
    using LoadMyFriends = AddFriend;
    using LoadBlockFriends = AddFriend;
    using AddFriendOp = Delegate<CsdkChatCode, std::string>;
    using AcceptAddFriendOp = AddFriendOp;
    using RefusedAddFriendOp = AddFriendOp;
    using AcceptAllAddFriendOp = AddFriendOp;
    using RefusedAllAddFriendOp = AddFriendOp;
    using DelFriendOp = AddFriendOp;
    using BlockFriendOp = AddFriendOp;
    using UnBlockFriendOp = AddFriendOp;
    using OnFriendshipNotify = AddFriendOp;
    using QueryProfileByUid = Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkChatFriend>>;

    using OpSlot = CsdkResultSlot<CsdkChatCode, std::string>;
    using ListSlot = CsdkResultSlot<CsdkChatCode, std::string, FriendList>;
    using ProfileSlot = CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkChatFriend>>;

    static inline OpSlot ONAddFriendOp{OpSlot::AfterFiring::Keep};
    // The only slot here that empties after firing: assign it again before each accept request, or
    // the next result finds no callback. ONAcceptAllAddFriendOp keeps its own.
    static inline OpSlot ONAcceptAddFriendOp{OpSlot::AfterFiring::Empty};
    static inline OpSlot ONRefusedAddFriendOp{OpSlot::AfterFiring::Keep};
    static inline OpSlot ONDelFriendOp{OpSlot::AfterFiring::Keep};
    static inline OpSlot ONBlockFriendOp{OpSlot::AfterFiring::Keep};
    static inline OpSlot ONUnBlockFriendOp{OpSlot::AfterFiring::Keep};
    static inline OpSlot ONOnFriendshipNotify{OpSlot::AfterFiring::Keep};
    // Separate from ONAddFriendOp, which carries no list; a callback assigned to one is not called
    // for the other.
    static inline ListSlot ONAddFriend{ListSlot::AfterFiring::Keep};
    static inline ListSlot ONLoadMyFriends{ListSlot::AfterFiring::Keep};
    static inline ListSlot ONLoadBlockFriends{ListSlot::AfterFiring::Keep};
    static inline OpSlot ONAcceptAllAddFriendOp{OpSlot::AfterFiring::Keep};
    static inline OpSlot ONRefusedAllAddFriendOp{OpSlot::AfterFiring::Keep};
    // Delivers a single shared pointer instead of a list, so a handler should test it for null.
    static inline ProfileSlot ONQueryProfileByUid{ProfileSlot::AfterFiring::Keep};

    // Empties all thirteen.
    static void CleanDelegate() {
        // These nine share one type and can be cleaned in a loop, through pointers so that the
        // slots themselves are reached and not copies. The list and profile slots have other types
        // and follow separately. A new slot must be added to this function too, or its callback
        // survives the clean.
        for (OpSlot* slot :
             {&ONAddFriendOp, &ONAcceptAddFriendOp, &ONRefusedAddFriendOp, &ONDelFriendOp,
              &ONBlockFriendOp, &ONUnBlockFriendOp, &ONOnFriendshipNotify, &ONAcceptAllAddFriendOp,
              &ONRefusedAllAddFriendOp}) {
            slot->Clean();
        }
        ONAddFriend.Clean();
        ONLoadMyFriends.Clean();
        ONLoadBlockFriends.Clean();
        ONQueryProfileByUid.Clean();
    }
};

}  // namespace vorn::chat
