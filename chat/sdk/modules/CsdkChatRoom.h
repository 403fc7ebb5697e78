#pragma once

#include <memory>
#include <vector>

#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatRoomStruct.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"

namespace vorn::chat {

class CsdkChat;
class CsdkDataChatRoom;

// Chat rooms for the game, over the data layer's chat-room service: create, join and quit
// (continued on the SDK worker), dismiss, members and member numbers, the room listings and
// the change watchers. Every callback handed to an operation reaches the game once, on the
// main thread: argument refusals are queued there, results arrive there. Entering rooms by id
// is not offered: Into answers CODE_ERROR once. No state of its own; any thread.
class CsdkChatRoom {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using IntoArgs = std::vector<std::shared_ptr<CsdkChatRoomIntoArg>>;

    explicit CsdkChatRoom(CsdkChat* chat) : _csdkChat(chat) {}

    void Create(const CsdkChatRoomCreatArg* args, CsdkChatRoomDp::ChartRoomCreate onCreate);
    void Join(const CsdkChatRoomJoinArg* args, CsdkChatRoomDp::ChartRoomJoin onJoin);
    // Answers (CODE_ERROR, "Into api not support now", args) and writes that warning.
    void Into(const IntoArgs* args, CsdkChatRoomDp::ChartRoomInto onInto);
    void Quit(const CsdkChatRoomQuitArg* args, CsdkChatRoomDp::ChartRoomQuit onQuit);
    void Dismiss(const CsdkChatRoomDismissArg* arg, CsdkChatRoomDp::ChatRoomDismissCallBack call);
    void AddChange(CsdkChatRoomDp::ChatRoomChange change);
    void RemoveChange(const CsdkChatRoomDp::ChatRoomChange& change);
    std::vector<Conversation> AllChatRoomConversation() const;
    std::vector<std::shared_ptr<CsdkChatRoomStruct>> AllChatRoom() const;
    // Nothing happens for a bad argument without a callback.
    void ChatRoomMemberAsync(const CsdkChatRoomMemberArgs* args,
                             CsdkChatRoomDp::ChatRoomMember roomMember);
    // Chat rooms only.
    void MemberNumber(const CsdkChatRoomMemberNumberArg* arg,
                      CsdkChatRoomDp::ChatRoomDataCallBack call);
    void AddGroupProfileChangedWatcher(CsdkChatRoomDp::GroupProfileChangedProxy wacher);
    void RemoveGroupProfileChangedWatcher(const CsdkChatRoomDp::GroupProfileChangedProxy& wacher);

private:
    // The hub's chat-room service, or null before the data layer has one.
    static std::shared_ptr<CsdkDataChatRoom> Rooms();

    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
