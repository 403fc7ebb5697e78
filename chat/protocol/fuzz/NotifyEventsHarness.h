#pragma once

// The notify mappers and event builders under an arbitrary `data` text: nothing escapes as an
// exception, an event is complete exactly when it carries every record it needs and no error,
// an incomplete one says why, and the product id never comes from the data. Used by the fuzz
// target and, over the committed corpus, by an ordinary test.

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "chat/protocol/events/GroupEventBuilder.h"
#include "chat/protocol/events/NotifySimpleMapper.h"
#include "chat/protocol/events/RelationshipEventBuilder.h"

namespace vorn::chat::fuzz {

template <class E>
std::string CheckBuilt(const char* what, const BuiltEvent<E>& built, bool hasNeeded) {
    if (!built.event.productid().empty()) return std::string(what) + ": product id from the data";
    if (built.complete != (hasNeeded && built.error.empty()))
        return std::string(what) + ": complete does not match its records and error";
    if (!built.complete && built.error.empty()) return std::string(what) + ": no reason";
    return {};
}

inline std::string CheckMappers(std::string_view text) {
    auto data = NotifySimpleMapper::ParseData(text);
    if (!data) return data.code() == NotifySimpleMapper::kNotConvertible ? "" : "failure code";
    if (!data->is_object()) return "data that is not an object";
    for (const auto& [key, value] : data->items()) {
        auto user = NotifySimpleMapper::ToUserSimple(value);
        if (user && !value.is_object()) return "a user from a " + std::string(value.type_name());
        auto group = NotifySimpleMapper::ToGroupSimple(value);
        if (group && !group->serverid().empty()) return "a group's server id from the data";
    }
    return {};
}

inline std::string RunNotifyEventsHarness(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    using Joined = zezedu::client::v2::dto::group::model::event::GroupJoinedEvent;
    try {
        auto quited = GroupEventBuilder::GroupQuited(text);
        auto removed = GroupEventBuilder::GroupMemberRemoved(text);
        auto joined = GroupEventBuilder::GroupJoined(text, Joined::Invite);
        auto added = RelationshipEventBuilder::FriendAdded(text);
        auto deleted = RelationshipEventBuilder::FriendDeleted(text);
        for (auto fault :
             {CheckMappers(text),
              CheckBuilt("quited", quited, quited.event.has_user() && quited.event.has_group()),
              CheckBuilt("removed", removed,
                         removed.event.has_distuser() && removed.event.has_group()),
              CheckBuilt("joined", joined, joined.event.has_user() && joined.event.has_group()),
              CheckBuilt("added", added, added.event.has_fromuser() && added.event.has_distuser()),
              CheckBuilt("deleted", deleted,
                         deleted.event.has_fromuser() && deleted.event.has_distuser())})
            if (!fault.empty()) return fault;
        if (joined.event.source() != Joined::Invite) return "joined: source lost";
        return {};
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

}  // namespace vorn::chat::fuzz
