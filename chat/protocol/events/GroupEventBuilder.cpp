/*
 * Turns the JSON text of a group notify into a typed event in one pass: NotifySimpleMapper parses
 * the text and converts each record, and BuiltEvent::Take stores the record or collects the
 * reason. Quit and joined events go through one template, while a removal has its own path because
 * one of its users is optional.
 */
#include "chat/protocol/events/GroupEventBuilder.h"

#include <nlohmann/json.hpp>

#include "chat/protocol/events/NotifySimpleMapper.h"

namespace vorn::chat {

namespace event = zezedu::client::v2::dto::group::model::event;

namespace {

// Quit and joined events share user = 2 and group = 3.
template <typename E>
BuiltEvent<E> BuildUserGroup(std::string_view data) {
    BuiltEvent<E> built;
    auto parsed = NotifySimpleMapper::ParseData(data);
    if (!parsed) {
        // Unreadable data ends here with no record set and complete still false.
        built.error = parsed.message();
        return built;
    }
    const nlohmann::json& object = *parsed;
    built.Take(NotifySimpleMapper::UserMember(object, "user"), &E::mutable_user);
    built.Take(NotifySimpleMapper::GroupMember(object, "group"), &E::mutable_group);
    // Must follow every Take, since completeness is just the absence of collected errors. With a
    // good "user" and no "group", the event keeps its user but is not complete.
    built.complete = built.error.empty();
    return built;
}

}  // namespace

BuiltEvent<event::GroupQuitedEvent> GroupEventBuilder::GroupQuited(std::string_view data) {
    return BuildUserGroup<event::GroupQuitedEvent>(data);
}

BuiltEvent<event::GroupMemberRemovedEvent> GroupEventBuilder::GroupMemberRemoved(
    std::string_view data) {
    BuiltEvent<event::GroupMemberRemovedEvent> built;
    auto parsed = NotifySimpleMapper::ParseData(data);
    if (!parsed) {
        built.error = parsed.message();
        return built;
    }
    const nlohmann::json& object = *parsed;
    auto from = object.find("fromUser");
    // UserMember reports a missing or null member as an error, so absence is sorted out first. A
    // "fromUser" that is present but malformed still makes the event incomplete.
    if (from != object.end() && !from->is_null())
        built.Take(NotifySimpleMapper::UserMember(object, "fromUser"),
                   &event::GroupMemberRemovedEvent::mutable_user);
    built.Take(NotifySimpleMapper::UserMember(object, "distUser"),
               &event::GroupMemberRemovedEvent::mutable_distuser);
    built.Take(NotifySimpleMapper::GroupMember(object, "group"),
               &event::GroupMemberRemovedEvent::mutable_group);
    built.complete = built.error.empty();
    return built;
}

BuiltEvent<event::GroupJoinedEvent> GroupEventBuilder::GroupJoined(
    std::string_view data, event::GroupJoinedEvent::SourceType source) {
    auto built = BuildUserGroup<event::GroupJoinedEvent>(data);
    // Set whatever the outcome, so even an event from unreadable data carries its source.
    built.event.set_source(source);
    return built;
}

}  // namespace vorn::chat
