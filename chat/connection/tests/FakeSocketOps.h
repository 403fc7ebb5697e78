/*
 * Stands in for the socket side of the managers: an override sends nothing and answers nothing, it
 * only turns its call into one record of operation name, sequence number and text arguments. The
 * records go into a single locked list, so requests of different kinds keep their common order and
 * may come from several threads. Tests read that list back and compare it with the records they
 * expect.
 */
#pragma once

#include <string>
#include <vector>

#include "chat/connection/managers/CsdkSocketOps.h"
#include "chat/connection/tests/ConnectionFixture.h"

namespace vorn::chat::testing {

// Records the socket requests the managers make, with their sequence numbers.
class FakeSocketOps : public CsdkSocketOps {
public:
    struct Sent {
        std::string op;
        int32_t seq = 0;
        std::vector<std::string> args;
        // Compares op, seq and args together, so the order of the arguments counts as well.
        bool operator==(const Sent&) const = default;
    };

    void IntoGroup(int32_t seq, const std::string& customId, const std::string& groupType,
                   const std::string& groupName) override {
        sent_.Add({"IntoGroup", seq, {customId, groupType, groupName}});
    }
    void OutGroup(int32_t seq, const std::string& customId, const std::string& groupType) override {
        sent_.Add({"OutGroup", seq, {customId, groupType}});
    }
    void AddGroupMember(int32_t seq, const std::string& groupId, const std::string& groupType,
                        const std::vector<std::string>& uids) override {
        // The uids are flattened behind the two fixed arguments: group g, type t and uids a, b are
        // recorded as {g, t, a, b}.
        std::vector<std::string> args = {groupId, groupType};
        args.insert(args.end(), uids.begin(), uids.end());
        sent_.Add({"AddGroupMember", seq, args});
    }
    void RemoveGroupMember(int32_t seq, const std::string& groupId,
                           const std::string& toUid) override {
        sent_.Add({"RemoveGroupMember", seq, {groupId, toUid}});
    }
    void RoomJoin(int32_t seq, const std::string& roomId) override {
        sent_.Add({"RoomJoin", seq, {roomId}});
    }
    void RoomQuit(int32_t seq, const std::string& roomId) override {
        sent_.Add({"RoomQuit", seq, {roomId}});
    }
    void DelFriend(int32_t seq, const std::string& fromRoleId, const std::string& toRoleId,
                   const std::string& toUid) override {
        sent_.Add({"DelFriend", seq, {fromRoleId, toRoleId, toUid}});
    }
    void CreateChatRoom(int32_t seq, const std::string& groupType,
                        const std::vector<std::string>& uids, const std::string& customId,
                        const std::string& groupName) override {
        // Not the parameter order: customId and groupName go before the uids, so the fixed
        // arguments stay at indexes 0 to 2 whatever the number of uids.
        std::vector<std::string> args = {groupType, customId, groupName};
        args.insert(args.end(), uids.begin(), uids.end());
        sent_.Add({"CreateChatRoom", seq, args});
    }

    // A copy taken under the list's lock; later requests don't change it.
    std::vector<Sent> All() const { return sent_.All(); }
    size_t Count() const { return sent_.Count(); }

private:
    Received<Sent> sent_;
};

}  // namespace vorn::chat::testing
