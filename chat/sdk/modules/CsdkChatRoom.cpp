/*
 * Checks the game's chat room requests and passes the accepted ones to the data layer's room
 * service. Create, Join and Quit copy their arguments and go through a worker, while Dismiss,
 * MemberNumber and ChatRoomMemberAsync call the service on the calling thread. In all six the
 * callback is wrapped for the main thread first, and that one wrapped answer serves both the
 * refusals made here and the data layer. Missing arguments give CODE_FAIL, a missing service
 * CODE_ERROR.
 */
#include "chat/sdk/modules/CsdkChatRoom.h"

#include <string>

#include "chat/data/chatroom/CsdkDataChatRoom.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/sdk/modules/CsdkModuleAnswer.h"
#include "engine/core/Debug.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

using Code = CsdkChatCode;

constexpr const char* kArgsMissing = "args is null or count 0";
constexpr const char* kGroupIdMissing = "args is null or groupID is empty";
constexpr const char* kNoRooms = "CsdkDataChatRoom is not available";

}  // namespace

// Null when the data service has no chat room part or has one of another type, so callers test the
// result before using it.
std::shared_ptr<CsdkDataChatRoom> CsdkChatRoom::Rooms() {
    return std::dynamic_pointer_cast<CsdkDataChatRoom>(CsdkDataService::Instance()->DataChatRoom());
}

namespace {
// Create and join share their road: refused at once without arguments, else handed to the data
// layer on the worker with a copy of them; every answer reaches the game on the main thread.
template <class Args, class Callback, class Step>
void CreateOrJoin(const Args* args, Callback callback, std::shared_ptr<CsdkDataChatRoom> (*rooms)(),
                  Step step) {
    auto answer = CsdkModuleAnswer::OnMainThread(std::move(callback));
    // The refusal carries an empty Conversation because create and join answers have this third
    // value, which those of Quit and Dismiss lack.
    if (!args)
        return CsdkModuleAnswer::Queue(answer, Code::CODE_FAIL, kArgsMissing,
                                       CsdkChatRoom::Conversation());
    // The caller's arguments may be gone by the time the worker runs, hence the copy. The service
    // is looked up inside the task, so it is the one present at that moment.
    runtime::VSLoom::RunAsync([copy = *args, answer, rooms, step] {
        auto service = rooms();
        if (!service)
            return CsdkModuleAnswer::Queue(answer, Code::CODE_ERROR, kNoRooms,
                                           CsdkChatRoom::Conversation());
        ((*service).*step)(&copy, answer);
    });
}
}  // namespace

void CsdkChatRoom::Create(const CsdkChatRoomCreatArg* args,
                          CsdkChatRoomDp::ChartRoomCreate onCreate) {
    // The member pointer selects the data layer's step; Join takes the same road with JoinList.
    CreateOrJoin(args, std::move(onCreate), &Rooms, &CsdkDataChatRoom::CreatList);
}

void CsdkChatRoom::Join(const CsdkChatRoomJoinArg* args, CsdkChatRoomDp::ChartRoomJoin onJoin) {
    CreateOrJoin(args, std::move(onJoin), &Rooms, &CsdkDataChatRoom::JoinList);
}

// Enters no room: it logs a warning and passes the callback to the unsupported answer, with
// default arguments in place of null ones.
void CsdkChatRoom::Into(const IntoArgs* args, CsdkChatRoomDp::ChartRoomInto onInto) {
    engine::Debug::LogWarning(CsdkModuleAnswer::UnsupportedText("Into"));
    CsdkModuleAnswer::Unsupported("Into", onInto, args ? *args : IntoArgs());
}

void CsdkChatRoom::Quit(const CsdkChatRoomQuitArg* args, CsdkChatRoomDp::ChartRoomQuit onQuit) {
    auto answer = CsdkModuleAnswer::OnMainThread(std::move(onQuit));
    if (!args) return CsdkModuleAnswer::Queue(answer, Code::CODE_FAIL, kArgsMissing);
    runtime::VSLoom::RunAsync([copy = *args, answer] {
        auto rooms = Rooms();
        if (!rooms) return CsdkModuleAnswer::Queue(answer, Code::CODE_ERROR, kNoRooms);
        // QuitList gets the address of the task's own copy, which lasts only as long as the task.
        rooms->QuitList(&copy, answer);
    });
}

void CsdkChatRoom::Dismiss(const CsdkChatRoomDismissArg* arg,
                           CsdkChatRoomDp::ChatRoomDismissCallBack call) {
    auto answer = CsdkModuleAnswer::OnMainThread(std::move(call));
    // The null test comes first, since groupID can be read only from existing arguments.
    if (!arg || arg->groupID.empty())
        return CsdkModuleAnswer::Queue(answer, Code::CODE_FAIL, kGroupIdMissing);
    auto rooms = Rooms();
    if (!rooms) return CsdkModuleAnswer::Queue(answer, Code::CODE_ERROR, kNoRooms);
    rooms->DismissGroup(*arg, answer);
}

void CsdkChatRoom::AddChange(CsdkChatRoomDp::ChatRoomChange change) {
    CsdkChatRoomDp::AddChatRoomChange(std::move(change));
}

void CsdkChatRoom::RemoveChange(const CsdkChatRoomDp::ChatRoomChange& change) {
    CsdkChatRoomDp::RemoveChatRoomChange(change);
}

// No service and a service without rooms both give an empty list.
std::vector<CsdkChatRoom::Conversation> CsdkChatRoom::AllChatRoomConversation() const {
    auto rooms = Rooms();
    return rooms ? rooms->AllChatRoomConversation() : std::vector<Conversation>{};
}

std::vector<std::shared_ptr<CsdkChatRoomStruct>> CsdkChatRoom::AllChatRoom() const {
    auto rooms = Rooms();
    return rooms ? rooms->AllChatRoom() : std::vector<std::shared_ptr<CsdkChatRoomStruct>>{};
}

// Asks for the members of one room. The checks go from the outside in, arguments, then room, then
// room id, because each reads through the one before. Once arguments exist, a refusal returns
// their Transmission, so the game can match it to its request.
void CsdkChatRoom::ChatRoomMemberAsync(const CsdkChatRoomMemberArgs* args,
                                       CsdkChatRoomDp::ChatRoomMember roomMember) {
    auto answer = CsdkModuleAnswer::OnMainThread(std::move(roomMember));
    // Without a callback nobody would receive the members, so nothing is requested.
    if (!answer) return;
    using Members = std::vector<std::shared_ptr<CsdkChatUserProfile>>;
    // Gives a refusal the full shape of a member answer, with an empty list, -1 and false. The
    // queued task copies what it needs because it may run after this method has returned. The text
    // is copied only as a pointer, so it has to be a string that lasts, such as the literals
    // passed below.
    auto refuse = [&](Code code, const char* text, std::any transmission) {
        runtime::VSLoom::QueueOnMainThread([answer, code, text, transmission] {
            answer(code, Members(), -1, false, text, transmission);
        });
    };
    if (!args) return refuse(Code::CODE_FAIL, "args is null", {});
    if (!args->ChatRoomStruct())
        return refuse(Code::CODE_FAIL, "args.ChatRoomStruct is null", args->Transmission);
    if (args->ChatRoomStruct()->RoomId().empty())
        return refuse(Code::CODE_FAIL, "args.ChatRoomStruct.RoomId is null or empty",
                      args->Transmission);
    auto rooms = Rooms();
    if (!rooms) return refuse(Code::CODE_ERROR, kNoRooms, args->Transmission);
    rooms->ChatRoomMember(*args, answer);
}

// Asks for the group data of one chat room. Refusals carry a null Data pointer, so the game must
// look at the code before it reads the data.
void CsdkChatRoom::MemberNumber(const CsdkChatRoomMemberNumberArg* arg,
                                CsdkChatRoomDp::ChatRoomDataCallBack call) {
    using Data = std::shared_ptr<CsdkChatGroupDataRes>;
    auto answer = CsdkModuleAnswer::OnMainThread(std::move(call));
    if (!arg || arg->groupID.empty())
        return CsdkModuleAnswer::Queue(answer, Code::CODE_FAIL, kGroupIdMissing, Data());
    // A filled groupID is not enough: a conversation of another type is refused before the service
    // is looked up.
    if (arg->ChatConversationType != CsdkChatConversationType::ChatRoom)
        return CsdkModuleAnswer::Queue(
            answer, Code::CODE_FAIL,
            "group/data not support single or system or custom roomtype! just support chatroom",
            Data());
    auto rooms = Rooms();
    if (!rooms) return CsdkModuleAnswer::Queue(answer, Code::CODE_ERROR, kNoRooms, Data());
    rooms->GroupMemberNumber(*arg, answer);
}

void CsdkChatRoom::AddGroupProfileChangedWatcher(CsdkChatRoomDp::GroupProfileChangedProxy wacher) {
    CsdkChatRoomDp::AddGroupProfileChangedProxy(std::move(wacher));
}

void CsdkChatRoom::RemoveGroupProfileChangedWatcher(
    const CsdkChatRoomDp::GroupProfileChangedProxy& wacher) {
    CsdkChatRoomDp::RemoveGroupProfileChangedProxy(wacher);
}

}  // namespace vorn::chat
