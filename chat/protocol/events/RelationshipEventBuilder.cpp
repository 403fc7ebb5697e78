/*
 * Builds friend events in two ways: added and deleted events are converted from the notify's JSON
 * text through NotifySimpleMapper, while a changed event is copied from the notify message itself
 * and cannot fail.
 */
#include "chat/protocol/events/RelationshipEventBuilder.h"

#include <nlohmann/json.hpp>

#include "chat/protocol/events/NotifySimpleMapper.h"

namespace vorn::chat {

namespace {

// Added and deleted events share their layout: fromUser = 2, distUser = 3.
template <typename E>
BuiltEvent<E> BuildFromTo(std::string_view data) {
    BuiltEvent<E> built;
    auto parsed = NotifySimpleMapper::ParseData(data);
    if (!parsed) {
        // Without a readable object neither user can be looked up, so the parse error is the only
        // reason given.
        built.error = parsed.message();
        return built;
    }
    const nlohmann::json& object = *parsed;
    // The two users are taken independently: if "fromUser" is null, "distUser" is still converted
    // and kept, and the error names only the first.
    built.Take(NotifySimpleMapper::UserMember(object, "fromUser"), &E::mutable_fromuser);
    built.Take(NotifySimpleMapper::UserMember(object, "distUser"), &E::mutable_distuser);
    built.complete = built.error.empty();
    return built;
}

}  // namespace

BuiltEvent<zezedu::client::v2::dto::relationship::event::RSFriendAddedEvent>
RelationshipEventBuilder::FriendAdded(std::string_view data) {
    return BuildFromTo<zezedu::client::v2::dto::relationship::event::RSFriendAddedEvent>(data);
}

BuiltEvent<zezedu::client::v2::dto::relationship::event::RSFriendDeletedEvent>
RelationshipEventBuilder::FriendDeleted(std::string_view data) {
    return BuildFromTo<zezedu::client::v2::dto::relationship::event::RSFriendDeletedEvent>(data);
}

zezedu::client::v2::dto::relationship::event::RSChangedEvent RelationshipEventBuilder::Changed(
    const zezedu::client::v2::dto::message::model::Notify& notify) {
    zezedu::client::v2::dto::relationship::event::RSChangedEvent event;
    // When the notify has no distUser, protobuf's accessor returns the default instance, so this
    // reads an empty uid and needs no presence check.
    event.set_uid(notify.distuser().uid());
    return event;
}

}  // namespace vorn::chat
