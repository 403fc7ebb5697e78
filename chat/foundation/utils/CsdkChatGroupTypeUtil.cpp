/*
 * Translates the chat enums to channel keys, names and numeric codes, and channel keys back to
 * group types. The reverse key table is built from the forward one, so a channel key is entered in
 * one place. Two kinds of lookup differ on unknown values: the Util classes throw
 * std::out_of_range, while the ToString overloads fall back to the decimal number and so suit
 * logging.
 */
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"

#include <map>
#include <stdexcept>
#include <unordered_map>

namespace vorn::chat {
namespace {

using G = CsdkChatGroupType;
using Desc = CsdkChatGroupTypeDesc;

// WORLD and HALL share the key "world", so going to a key and back turns HALL into WORLD. The map
// is ordered by enum value, and Keys() relies on that order to meet WORLD (0) before HALL (1).
const std::map<G, std::string>& Channels() {
    static const std::map<G, std::string> table = {
        {G::GROUP_TYPE_WORLD, Desc::WORLD},
        {G::GROUP_TYPE_HALL, Desc::WORLD},
        {G::GROUP_TYPE_LEAGUE, Desc::LEAGUE},
        {G::GROUP_TYPE_GUILD, Desc::GUILD},
        {G::GROUP_TYPE_TEAM, Desc::TEAM},
        {G::GROUP_TYPE_LIVE, Desc::LIVE},
        {G::GROUP_TYPE_RADIO, Desc::RADIO},
        {G::GROUP_TYPE_CUSTOM, Desc::CUSTOM},
        {G::GROUP_TYPE_NEARBY, Desc::NEARBY},
        {G::GROUP_TYPE_AREA, Desc::AREA},
        {G::GROUP_TYPE_SYSTEM, Desc::SYSTEM},
        {G::GROUP_TYPE_CHANNEL, Desc::CHANNEL},
        {G::GROUP_TYPE_FRIEND_LIST, Desc::FRIEND_LIST},
        {G::GROUP_CHAT_ROOM, Desc::CHAT_ROOM},
    };
    return table;
}

// emplace leaves an existing key alone, so the lowest enum value wins for a shared key. Building
// from an unordered table would leave the winner to chance.
const std::unordered_map<std::string, G>& Keys() {
    static const std::unordered_map<std::string, G> table = [] {
        std::unordered_map<std::string, G> t;
        // The first type of a key wins, so "world" stays the world channel.
        for (const auto& [type, key] : Channels()) t.emplace(key, type);
        return t;
    }();
    return table;
}

// Indexed by enum value, so the order must match CsdkChatGroupType exactly; a new type goes at the
// position of its number.
const char* const kGroupNames[] = {
    "GROUP_TYPE_WORLD",       "GROUP_TYPE_HALL", "GROUP_TYPE_LEAGUE", "GROUP_TYPE_GUILD",
    "GROUP_TYPE_TEAM",        "GROUP_TYPE_LIVE", "GROUP_TYPE_RADIO",  "GROUP_TYPE_CUSTOM",
    "GROUP_TYPE_NEARBY",      "GROUP_TYPE_AREA", "GROUP_TYPE_SYSTEM", "GROUP_TYPE_CHANNEL",
    "GROUP_TYPE_FRIEND_LIST", "GROUP_CHAT_ROOM",
};

// N is taken from the array passed in, so the bound follows the table's length. With the 14 group
// names, 13 gives "GROUP_CHAT_ROOM", while 14 gives "14" and -1 gives "-1".
template <size_t N>
std::string NameOf(const char* const (&names)[N], int32_t v) {
    if (v >= 0 && static_cast<size_t>(v) < N) return names[v];
    return std::to_string(v);
}

}  // namespace

std::string CsdkChatGroupTypeUtil::GroupChannel(CsdkChatGroupType key) {
    return Channels().at(key);
}

CsdkChatGroupType CsdkChatGroupTypeUtil::ChannelByKey(std::string_view key) {
    // The map is keyed by std::string, hence the copy of the view. Matching is case-sensitive:
    // "friendList" is found, "friendlist" throws.
    auto it = Keys().find(std::string(key));
    if (it == Keys().end())
        throw std::out_of_range("no group type for channel '" + std::string(key) + "'");
    return it->second;
}

std::string CsdkChatMessageTypeUtil::MessageType(CsdkChatMessageType type) {
    static const std::map<CsdkChatMessageType, std::string> table = {
        {CsdkChatMessageType::Private, "Private"},
        {CsdkChatMessageType::Group, "Group"},
        {CsdkChatMessageType::Role, "Role"},
    };
    return table.at(type);
}

// A new message type needs an entry here and in MessageType, or both throw for it; without one in
// ToString's list it prints as a number.
int32_t CsdkChatMessageTypeUtil::MessageTypeCode(CsdkChatMessageType type) {
    static const std::map<CsdkChatMessageType, int32_t> table = {
        {CsdkChatMessageType::Private, 0},
        {CsdkChatMessageType::Group, 1},
        {CsdkChatMessageType::Role, 2},
    };
    return table.at(type);
}

std::string ToString(CsdkChatGroupType v) {
    return NameOf(kGroupNames, static_cast<int32_t>(v));
}

std::string ToString(CsdkChatMessageType v) {
    static const char* const names[] = {"Private", "Group", "Role"};
    return NameOf(names, static_cast<int32_t>(v));
}

// The names are placed by enum value from 0 without gaps, as are the user status names below.
std::string ToString(CsdkChatInitStatus v) {
    static const char* const names[] = {"Default", "PreInit", "InitFail", "InitError",
                                        "InitSuccess"};
    return NameOf(names, static_cast<int32_t>(v));
}

std::string ToString(CsdkChatUserStatus v) {
    static const char* const names[] = {"Logout", "PreLogin", "Linking",
                                        "Online", "OffLine",  "PreLogout"};
    return NameOf(names, static_cast<int32_t>(v));
}

}  // namespace vorn::chat
