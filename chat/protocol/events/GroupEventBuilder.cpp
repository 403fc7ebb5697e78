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
    nlohmann::json object;
    if (!NotifySimpleMapper::ParseData(data, object, built.error)) return built;
    auto user = NotifySimpleMapper::UserMember(object, "user");
    auto group = NotifySimpleMapper::GroupMember(object, "group");
    if (user.value) *built.event.mutable_user() = std::move(*user.value);
    if (group.value) *built.event.mutable_group() = std::move(*group.value);
    built.AddError(user.error);
    built.AddError(group.error);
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
    nlohmann::json object;
    if (!NotifySimpleMapper::ParseData(data, object, built.error)) return built;
    auto from = object.find("fromUser");
    if (from != object.end() && !from->is_null()) {
        auto user = NotifySimpleMapper::UserMember(object, "fromUser");
        if (user.value) *built.event.mutable_user() = std::move(*user.value);
        built.AddError(user.error);
    }
    auto dist = NotifySimpleMapper::UserMember(object, "distUser");
    auto group = NotifySimpleMapper::GroupMember(object, "group");
    if (dist.value) *built.event.mutable_distuser() = std::move(*dist.value);
    if (group.value) *built.event.mutable_group() = std::move(*group.value);
    built.AddError(dist.error);
    built.AddError(group.error);
    built.complete = built.error.empty();
    return built;
}

BuiltEvent<event::GroupJoinedEvent> GroupEventBuilder::GroupJoined(
    std::string_view data, event::GroupJoinedEvent::SourceType source) {
    auto built = BuildUserGroup<event::GroupJoinedEvent>(data);
    built.event.set_source(source);
    return built;
}

}  // namespace vorn::chat
