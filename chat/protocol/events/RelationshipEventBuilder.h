#pragma once

#include <string_view>

#include "chat/protocol/events/BuiltEvent.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/relationship/event/relationship_event.pb.h"

namespace vorn::chat {

// Builds the first generation's friend events from a pushed system notify. The events are
// raised in process only; `productId` is always left empty, whatever the data says.
class RelationshipEventBuilder {
public:
    // "VTE:RSFriendAdded": `fromUser` and `distUser` from the data members of the same names;
    // both are needed for a complete event.
    static BuiltEvent<zezedu::client::v2::dto::relationship::event::RSFriendAddedEvent> FriendAdded(
        std::string_view data);

    // "VTE:RSFriendDeleted": as FriendAdded. The event is meant to be raised even when
    // incomplete, with the users that did convert.
    static BuiltEvent<zezedu::client::v2::dto::relationship::event::RSFriendDeletedEvent>
    FriendDeleted(std::string_view data);

    // "VTE:RSChanged": `uid` is the notify's own `distUser.uid` (empty without one); the JSON
    // data is not looked at.
    static zezedu::client::v2::dto::relationship::event::RSChangedEvent Changed(
        const zezedu::client::v2::dto::message::model::Notify& notify);
};

}  // namespace vorn::chat
