#pragma once

#include <string_view>

#include "chat/protocol/events/BuiltEvent.h"
#include "client/v2/dto/group/event/group_event.pb.h"

namespace vorn::chat {

// Builds the first generation's group events from the JSON data of a pushed system notify.
// The events are raised in process only; `productId` is always left empty and a group's
// `serverId` stays empty.
class GroupEventBuilder {
public:
    // "VTE:GroupQuited": `user` and `group` from the data members of the same names, both needed.
    static BuiltEvent<zezedu::client::v2::dto::group::model::event::GroupQuitedEvent> GroupQuited(
        std::string_view data);

    // "VTE:GroupMemberRemoved": `user` from "fromUser" only when that member is there (a missing
    // or null one leaves `user` absent and the event still complete), `distUser` and `group`
    // from their members, both needed.
    static BuiltEvent<zezedu::client::v2::dto::group::model::event::GroupMemberRemovedEvent>
    GroupMemberRemoved(std::string_view data);

    // "VTE:GroupJoinApply" (source Apply) and "VTE:GroupJoinInvite" (source Invite): `user` and
    // `group` as for GroupQuited.
    static BuiltEvent<zezedu::client::v2::dto::group::model::event::GroupJoinedEvent> GroupJoined(
        std::string_view data,
        zezedu::client::v2::dto::group::model::event::GroupJoinedEvent::SourceType source);
};

}  // namespace vorn::chat
