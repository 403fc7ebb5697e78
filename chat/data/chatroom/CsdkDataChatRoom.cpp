/*
 * Carries out chat-room requests against the connection taken from the hub and records their
 * outcome. For create, join and quit, the reply is sorted into success, final failure or failure
 * worth repeating. Success updates the topic store and raises a room change notice, a final
 * failure raises an error notice, and the rest goes to the hub's retry list. The request travels
 * along as the extra value, so the reply can still name the room. Pins, counts, dismissals and
 * member listings are answered through their callbacks alone. The hub may be gone by the time a
 * reply arrives, so it is fetched again then.
 */
#include "chat/data/chatroom/CsdkDataChatRoom.h"

#include <utility>

#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Debug.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

using Code = CsdkChatCode;
constexpr Code kOk = Code::CODE_SUCCEED;
// Given to the join and create callbacks when a room was obtained but the topic store is no longer
// there to hold it.
constexpr const char* kStoppedText = "the chat data service stopped before the room was stored";

// Codes 4002 to 4005, both ends included, are final: the create and join replies report them as
// errors and do not queue a retry. 4001 and 4006 fall outside the range.
bool IsRoomRefusal(Code code) {
    const auto n = static_cast<int32_t>(code);
    return n >= 4002 && n <= 4005;
}

// Makes the small record that error notices carry. Just the type and custom id are known when an
// operation failed, so the group id and the other fields keep their defaults.
std::shared_ptr<CsdkChatGroupResp> RecordOf(const std::string& type, const std::string& customId) {
    auto record = std::make_shared<CsdkChatGroupResp>();
    record->type = type;
    record->customId = customId;
    return record;
}

// Takes the whole record from the server's group, including type and custom id. The join replies
// fill their records by hand instead, because they keep the room type that was asked for.
void CopyGroup(const zezedu::client::v2::dto::group::model::Group& g, CsdkChatGroupResp& r) {
    r.groupId = g.groupid();
    r.productId = g.productid();
    r.serverId = g.serverid();
    r.creator = g.creator();
    r.owner = g.owner();
    r.createTime = g.createtime();
    r.type = g.type();
    r.title = g.title();
    r.maxNum = g.maxnum();
    r.customId = g.customid();
    r.iconUrl = g.iconurl();
}

template <class Reply>
std::string ReplyText(const std::shared_ptr<Reply>& reply) {
    return reply ? reply->ShortDebugString() : std::string();
}

// The type and custom id a create or join was sent with.
struct Sent {
    std::string type, customId;
};
// Reads the type and custom id back from the extra value. The pointer form of any_cast gives null
// on a type mismatch instead of throwing, so a foreign or empty extra yields an empty Sent, and
// the reply handlers then keep the request the connection returned.
template <class Req>
Sent SentOf(const std::any& extra) {
    if (const auto* sent = std::any_cast<Req>(&extra)) return {sent->groupType, sent->customId};
    return {};
}

}  // namespace

CsdkDataChatRoom::CsdkDataChatRoom(std::weak_ptr<ICsdkDataContext> hub) : m_hub(std::move(hub)) {}

// Wraps a reply handler so that it receives this object as its first argument. The captured shared
// pointer keeps the object alive for as long as the connection holds the handler. The object must
// therefore be owned by a shared_ptr before a request is sent, or shared_from_this throws. The
// wrapper's call operator is const, so the wrapped handler must be callable as const too.
template <class F>
auto CsdkDataChatRoom::Bound(F&& f) {
    return [self = shared_from_this(), f = std::forward<F>(f)](auto&&... args) {
        f(*self, std::forward<decltype(args)>(args)...);
    };
}

// --- argument checks -----------------------------------------------------------------------

void CsdkDataChatRoom::CreatList(const CsdkChatRoomCreatArg* args,
                                 CsdkChatRoomDp::ChartRoomCreate callback) {
    if (!args) {
        if (callback) callback(Code::CODE_FAIL, "join args is null", nullptr);
        return;
    }
    // Type and custom id together name the room, both in the request and in a later retry entry,
    // so neither may be empty. The refusal is answered at once on the calling thread and nothing
    // is sent.
    if (args->RoomType().empty() || args->CustomId.empty()) {
        if (callback)
            callback(Code::CODE_FAIL, "some arg error please check RoomType or CustomId", nullptr);
        return;
    }
    TryGroupCreate(*args, std::move(callback));
}

void CsdkDataChatRoom::JoinList(const CsdkChatRoomJoinArg* args,
                                CsdkChatRoomDp::ChartRoomJoin callback) {
    if (!args) {
        if (callback) callback(Code::CODE_FAIL, "args is null or count 0", nullptr);
        return;
    }
    TryGroupJoin(*args, std::move(callback));
}

void CsdkDataChatRoom::QuitList(const CsdkChatRoomQuitArg* args,
                                CsdkChatRoomDp::ChartRoomQuit callback) {
    if (!args) {
        if (callback) callback(Code::CODE_FAIL, "args null or count 0");
        return;
    }
    if (args->RoomType().empty() || args->CustomId.empty()) {
        if (callback)
            callback(Code::CODE_FAIL, "some arg error please check RoomType or CustomId ");
        return;
    }
    TryGroupQuit(*args, std::move(callback));
}

// --- create --------------------------------------------------------------------------------

void CsdkDataChatRoom::TryGroupCreate(const CsdkChatRoomCreatArg& args) {
    // With no callback the outcome shows as a room change notice or, for a failure worth
    // repeating, as an entry in the retry list. If there is no connection, the call ends without
    // any sign.
    TryGroupCreate(args, nullptr);
}

void CsdkDataChatRoom::TryGroupCreate(const CsdkChatRoomCreatArg& args,
                                      CsdkChatRoomDp::ChartRoomCreate callback) {
    // A missing hub and a hub without a connection are treated alike: the caller gets CODE_ERROR
    // before the call returns, and the request is not put on the retry list. The join and quit
    // requests follow the same pattern.
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (callback) callback(Code::CODE_ERROR, "CsdkChatGroupMrg is not available", nullptr);
        return;
    }
    CsdkChatGroupCreateReq request;
    request.groupType = args.RoomType();
    request.customId = args.CustomId;
    request.title = args.Title;
    // The callback goes into the create slot and the join slot stays null; both come back with the
    // reply. The request itself is passed last as the extra value, which SentOf reads in the
    // handler.
    connection->GroupCreate(
        request, "CsdkDataChatRoom.TryGroupCreate",
        Bound([](CsdkDataChatRoom& self, Code code, const std::string& text,
                 const std::shared_ptr<CreateResponse>& reply,
                 const std::shared_ptr<CreateRequest>& sent, const std::any& extra,
                 const CsdkChatRoomDp::ChartRoomJoin& onJoin,
                 const CsdkChatRoomDp::ChartRoomCreate& onCreate) {
            LogHelper::LogTrack([&] {
                return "[38]------ CsdkDataChatRoom.OnGroupCreate=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + ReplyText(reply) +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            // Works on a copy, so the connection's own request object is left alone, and a null
            // one becomes an empty request. OnGroupCreate reads the request without a null check,
            // so this must stay non-null. The values from the extra replace those in the copy when
            // a custom id came back.
            auto request = std::make_shared<CreateRequest>(sent ? *sent : CreateRequest());
            const Sent s = SentOf<CsdkChatGroupCreateReq>(extra);
            if (!s.customId.empty()) {
                request->set_grouptype(s.type);
                request->set_customid(s.customId);
            }
            self.OnGroupCreate(code, text, reply, request, onJoin, onCreate);
        }),
        nullptr, std::move(callback), request);
}

// Sorts a create reply. A group in the reply means success; an existing room turns the create into
// a join; codes 4002 to 4005 are final, as is a success code without a group; whatever is left
// goes to the retry list. The order matters, because the retry step at the end takes anything the
// earlier branches did not return from.
void CsdkDataChatRoom::OnGroupCreate(Code code, const std::string& text,
                                     const std::shared_ptr<CreateResponse>& reply,
                                     const std::shared_ptr<CreateRequest>& request,
                                     CsdkChatRoomDp::ChartRoomJoin onJoin,
                                     CsdkChatRoomDp::ChartRoomCreate onCreate) {
    if (code == kOk && reply && reply->has_group()) {
        CsdkChatGroupResp record;
        CopyGroup(reply->group(), record);
        // The callbacks move on with the record, to be answered where the room is stored, so this
        // method does not call them on success.
        NotifyGroupAndAddTopic(kOk, CsdkChatGroupOperator::Create, record, "create success",
                               std::move(onJoin), std::move(onCreate));
        RoomInto(record.groupId);
        return;
    }
    if (code == Code::CODE_GROUP_CREATE_EXISTS) {
        // The room is already there, so the same type and custom id are used to join it. The
        // caller still gets its answer through the create callback and need not know that a join
        // took place.
        TryJoinExistGroupWhenCreate(*request, std::move(onJoin), std::move(onCreate));
        return;
    }
    if (code == kOk || IsRoomRefusal(code)) {
        // A success code without a group must not reach the caller as success with a null record.
        // It is turned into CODE_FAIL with the text "resp is null", while a refusal such as 4003
        // keeps its own code and text.
        const Code reported = code == kOk ? Code::CODE_FAIL : code;
        const std::string why = code == kOk ? "resp is null" : text;
        LogHelper::LogError([&] { return "code " + ToString(reported) + ", msg " + why; });
        NotifyGroupOpError(reported, CsdkChatGroupOperator::Create,
                           RecordOf(request->grouptype(), request->customid()), why);
        if (onCreate) onCreate(reported, why, nullptr);
        return;
    }
    // The retry entry holds the room's type and custom id but not the callback. The caller is told
    // of the failure right away, and a later successful retry does not answer this callback again.
    AppendChatRoomTryAgainCreate(CsdkChatRoomCreatArg(request->grouptype(), request->customid()),
                                 code, text);
    if (onCreate) onCreate(code, text, nullptr);
}

// Second half of a create whose room already exists. Without a connection the create callback
// alone is answered, since that is the operation the caller started.
void CsdkDataChatRoom::TryJoinExistGroupWhenCreate(const CreateRequest& created,
                                                   CsdkChatRoomDp::ChartRoomJoin onJoin,
                                                   CsdkChatRoomDp::ChartRoomCreate onCreate) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (onCreate) onCreate(Code::CODE_ERROR, "CsdkChatGroupMrg is not available", nullptr);
        return;
    }
    CsdkChatGroupJoinReq request;
    request.groupType = created.grouptype();
    request.customId = created.customid();
    // Both callbacks are passed through in their own slots, and the join request serves as the
    // extra value, so the handler must ask SentOf for the join type. Asking for the create type
    // would find nothing.
    connection->GroupJoin(
        request, "CsdkDataChatRoom.GroupFindThenJoin",
        Bound([](CsdkDataChatRoom& self, Code code, const std::string& text,
                 const std::shared_ptr<JoinResponse>& reply,
                 const std::shared_ptr<JoinRequest>& sent, const std::any& extra,
                 const CsdkChatRoomDp::ChartRoomJoin& join,
                 const CsdkChatRoomDp::ChartRoomCreate& create) {
            LogHelper::LogTrack([&] {
                return "[39]------ CsdkDataChatRoom.OnGroupFindThenJoin=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + ReplyText(reply) +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            auto request = std::make_shared<JoinRequest>(sent ? *sent : JoinRequest());
            const Sent s = SentOf<CsdkChatGroupJoinReq>(extra);
            if (!s.customId.empty()) {
                request->set_grouptype(s.type);
                request->set_customid(s.customId);
            }
            self.OnGroupFindThenJoin(code, text, reply, request, join, create);
        }),
        std::move(onJoin), std::move(onCreate), request);
}

// Handles the join that stands in for a create. Its notices therefore carry the Create operator
// and the text "create success", so listeners see the operation that was asked for. The callback
// answered on failure is likewise the create one.
void CsdkDataChatRoom::OnGroupFindThenJoin(Code code, const std::string& text,
                                           const std::shared_ptr<JoinResponse>& reply,
                                           const std::shared_ptr<JoinRequest>& request,
                                           CsdkChatRoomDp::ChartRoomJoin onJoin,
                                           CsdkChatRoomDp::ChartRoomCreate onCreate) {
    if (code == kOk && reply && reply->has_group()) {
        // Type and custom id come from the request and the group id from the reply; title, owner
        // and the other fields stay at their defaults in this record.
        CsdkChatGroupResp record;
        record.type = request->grouptype();
        record.customId = request->customid();
        record.groupId = reply->group().groupid();
        NotifyGroupAndAddTopic(kOk, CsdkChatGroupOperator::Create, record, "create success",
                               std::move(onJoin), std::move(onCreate));
        return;
    }
    if (code == kOk || IsRoomRefusal(code)) {
        const Code reported = code == kOk ? Code::CODE_FAIL : code;
        const std::string why = code == kOk ? "resp is null" : text;
        LogHelper::Log([&] { return "code " + ToString(reported) + ", msg " + why; });
        NotifyGroupOpError(reported, CsdkChatGroupOperator::Create,
                           RecordOf(request->grouptype(), request->customid()), why);
        if (onCreate) onCreate(reported, why, nullptr);
        return;
    }
    // Queued as a create and not as a join, because a repeated create covers both cases: it makes
    // the room if it has gone meanwhile, and comes back to this join if it still exists.
    AppendChatRoomTryAgainCreate(CsdkChatRoomCreatArg(request->grouptype(), request->customid()),
                                 code, text);
    if (onCreate) onCreate(code, text, nullptr);
}

// --- join ----------------------------------------------------------------------------------

void CsdkDataChatRoom::TryGroupJoin(const CsdkChatRoomJoinArg& args) {
    TryGroupJoin(args, nullptr);
}

// Sends a join with the callback in the join slot and the create slot left null, the mirror image
// of TryGroupCreate. The handler rebuilds the request from the extra value in the same way, so
// OnGroupJoin can name the room even when the connection returned no request.
void CsdkDataChatRoom::TryGroupJoin(const CsdkChatRoomJoinArg& args,
                                    CsdkChatRoomDp::ChartRoomJoin callback) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (callback) callback(Code::CODE_ERROR, "CsdkChatGroupMrg is not available", nullptr);
        return;
    }
    CsdkChatGroupJoinReq request;
    request.groupType = args.RoomType();
    request.customId = args.CustomId;
    request.title = args.Title;
    connection->GroupJoin(
        request, "CsdkDataChatRoom.TryGroupJoin",
        Bound([](CsdkDataChatRoom& self, Code code, const std::string& text,
                 const std::shared_ptr<JoinResponse>& reply,
                 const std::shared_ptr<JoinRequest>& sent, const std::any& extra,
                 const CsdkChatRoomDp::ChartRoomJoin& onJoin,
                 const CsdkChatRoomDp::ChartRoomCreate& onCreate) {
            LogHelper::LogTrack([&] {
                return "[39]------ CsdkDataChatRoom.OnGroupJoin=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + ReplyText(reply) +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            auto request = std::make_shared<JoinRequest>(sent ? *sent : JoinRequest());
            const Sent s = SentOf<CsdkChatGroupJoinReq>(extra);
            if (!s.customId.empty()) {
                request->set_grouptype(s.type);
                request->set_customid(s.customId);
            }
            self.OnGroupJoin(code, text, reply, request, onJoin, onCreate);
        }),
        std::move(callback), nullptr, request);
}

// Sorts a join reply into success, final failure and retry. It differs from OnGroupCreate in one
// code: CODE_NOT_FOUND is final here, because repeating a join cannot bring a missing room into
// being.
void CsdkDataChatRoom::OnGroupJoin(Code code, const std::string& text,
                                   const std::shared_ptr<JoinResponse>& reply,
                                   const std::shared_ptr<JoinRequest>& request,
                                   CsdkChatRoomDp::ChartRoomJoin onJoin,
                                   CsdkChatRoomDp::ChartRoomCreate onCreate) {
    if (code == kOk && reply && reply->has_group()) {
        const auto& g = reply->group();
        CsdkChatGroupResp record;
        // The type is the one the caller joined with; the remaining fields are taken from the
        // server's group.
        record.type = request->grouptype();
        record.groupId = g.groupid();
        record.customId = g.customid();
        record.title = g.title();
        record.maxNum = g.maxnum();
        record.creator = g.creator();
        record.createTime = g.createtime();
        record.owner = g.owner();
        record.serverId = g.serverid();
        record.iconUrl = g.iconurl();
        NotifyGroupAndAddTopic(kOk, CsdkChatGroupOperator::Join, record, "join success",
                               std::move(onJoin), std::move(onCreate));
        // Comes after the room was handed to the topic store, so the connection is told of the
        // room once the store has had its chance to take it in.
        RoomInto(record.groupId);
        return;
    }
    if (code == kOk || code == Code::CODE_NOT_FOUND || IsRoomRefusal(code)) {
        const Code reported = code == kOk ? Code::CODE_FAIL : code;
        const std::string why = code == kOk ? "resp is null" : text;
        LogHelper::LogTrack([&] {
            return "[CsdkDataChatRoom.OnGroupJoin]  code " + ToString(reported) + ", msg " + why;
        });
        // Here the callback runs before the error notice; in the create replies the notice goes
        // first. Code that listens to both must not count on one order.
        if (onJoin) onJoin(reported, why, nullptr);
        NotifyGroupOpError(reported, CsdkChatGroupOperator::Join,
                           RecordOf(request->grouptype(), request->customid()), why);
        return;
    }
    // The title is passed as empty, since the retry needs just the type and custom id to find the
    // room. The callback hears of the failure now and is not kept for the retry.
    AppendChatRoomTryAgainJoin(CsdkChatRoomJoinArg(request->grouptype(), request->customid(), ""),
                               code, text);
    if (onJoin) onJoin(code, text, nullptr);
}

// Sends a join and leaves the outcome to the caller's reply handler: nothing is stored, announced
// or queued for retry here. The callbacks and the extra value are handed through untouched.
void CsdkDataChatRoom::Join(const CsdkChatRoomJoinArg& args, JoinReply reply,
                            CsdkChatRoomDp::ChartRoomJoin onJoin,
                            CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        // Without a connection the reply handler is called at once, with a null response but an
        // empty request object, so it can read the request as usual. The callbacks are passed to
        // it, not called here, which leaves answering them to the handler.
        if (reply)
            reply(Code::CODE_ERROR, "CsdkChatGroupMrg is not available", nullptr,
                  std::make_shared<JoinRequest>(), std::move(extra), std::move(onJoin),
                  std::move(onCreate));
        return;
    }
    CsdkChatGroupJoinReq request;
    request.customId = args.CustomId;
    request.title = args.Title;
    request.groupType = args.RoomType();
    connection->GroupJoin(request, "CsdkDataChatRoom.Join", std::move(reply), std::move(onJoin),
                          std::move(onCreate), std::move(extra));
}

// --- quit ----------------------------------------------------------------------------------

void CsdkDataChatRoom::TryGroupQuit(const CsdkChatRoomQuitArg& args) {
    TryGroupQuit(args, nullptr);
}

void CsdkDataChatRoom::TryGroupQuit(const CsdkChatRoomQuitArg& args,
                                    CsdkChatRoomDp::ChartRoomQuit callback) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (callback) callback(Code::CODE_ERROR, "CsdkChatGroupMrg is not available");
        return;
    }
    CsdkChatGroupQuitReq request;
    request.groupType = args.RoomType();
    request.customId = args.CustomId;
    request.groupId = args.GroupId;
    // The quit call is given no callback slots, so the handler captures the callback itself. The
    // extra value is the full argument, not the request, because the reply needs ForceOut, which
    // the request is not given.
    connection->GroupQuit(
        request, "CsdkDataChatRoom.TryGroupQuit",
        Bound([callback](CsdkDataChatRoom& self, Code code, const std::string& text,
                         const std::shared_ptr<QuitResponse>& reply,
                         const std::shared_ptr<QuitRequest>&, const std::any& extra) {
            LogHelper::LogTrack([&] {
                return "[40]------ CsdkDataChatRoom.OnGroupQuit=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + ReplyText(reply) +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            // The extra must hold a CsdkChatRoomQuitArg. Without it the room is unknown, so the
            // caller gets CODE_FAIL and the reply is neither stored, announced nor queued, even if
            // the server accepted the quit.
            const auto* args = std::any_cast<CsdkChatRoomQuitArg>(&extra);
            if (!args) {
                LogHelper::LogTrack([] { return "extra not use CsdkChatRoomQuitArg, must fix!"; });
                if (callback) callback(Code::CODE_FAIL, "extra not use CsdkChatRoomQuitArg");
                return;
            }
            self.OnGroupQuitReply(code, text, *args, callback);
        }),
        args);
}

// Sorts a quit reply. Success goes to OnGroupQuit. On failure, ForceOut removes the room locally
// anyway; otherwise CODE_NOT_FOUND is final and other codes are queued for retry. ForceOut is
// tested before the code, so with it set even CODE_NOT_FOUND leads to the local removal.
void CsdkDataChatRoom::OnGroupQuitReply(Code code, const std::string& text,
                                        const CsdkChatRoomQuitArg& args,
                                        CsdkChatRoomDp::ChartRoomQuit callback) {
    if (code == kOk) {
        OnGroupQuit(kOk, text, args, callback);
        return;
    }
    // Captures by reference, so it may be used during this call but must not be stored or passed
    // to something that runs later.
    auto answer = [&](Code c, const std::string& t) {
        if (callback) callback(c, t);
    };
    auto hub = Hub();
    if (args.ForceOut) {
        auto topic = hub ? hub->Topic() : nullptr;
        // The room is looked up in the store by the mark built from type and custom id. The group
        // id used for the cleanup below comes from this stored conversation, not from the
        // arguments, so a forced quit does not depend on args.GroupId.
        auto conversation =
            topic ? topic->QueryByMark(CsdkChatConversationType::ChatRoom,
                                       BuildChatRoomMark(args.RoomType(), args.CustomId))
                  : nullptr;
        auto record = conversation && conversation->ChatRoomStruct()
                          ? CsdkConversationUtil::ConvertConversation2GroupResp(conversation.get())
                          : nullptr;
        // Two cases end the forced quit with CODE_NOT_FOUND: no stored conversation with a room,
        // and a room that cannot be converted to a record. The texts tell them apart, and neither
        // case touches the history or the store.
        if (!conversation || !conversation->ChatRoomStruct()) {
            const std::string why = "can not found or not found ChatRoomStruct";
            NotifyGroupOpError(Code::CODE_NOT_FOUND, CsdkChatGroupOperator::Quit,
                               RecordOf(args.RoomType(), args.CustomId), why);
            answer(Code::CODE_NOT_FOUND, why);
            return;
        }
        if (!record) {
            NotifyGroupOpError(Code::CODE_NOT_FOUND, CsdkChatGroupOperator::Quit,
                               RecordOf(args.RoomType(), args.CustomId),
                               "ConvertConversation2GroupResp fail");
            answer(Code::CODE_NOT_FOUND, "ConvertConversation2GroupResp fail");
            return;
        }
        // The hub needs no null check from here on: a conversation was found, which takes a topic
        // and so a hub. The cached history is dropped before the conversation itself is removed.
        if (auto history = hub->MsgHistory())
            history->HistoryRemoveCacheBySessionId(record->SessionMark());
        // The key is "1:" followed by the group id, so group 77 gives "1:77". OnGroupQuit builds
        // the same key.
        if (auto connection = hub->Connection())
            connection->SessionMarkSendTimeClean("1:" + record->groupId);
        // The server's failure code is passed on although the room is removed locally. Listeners
        // and the callback thus see a code other than success for a forced quit that did take
        // effect here.
        NotifyGroupAndRemoveTopic(code, *record, text);
        answer(code, text);
        return;
    }
    if (code == Code::CODE_NOT_FOUND) {
        NotifyGroupOpError(Code::CODE_NOT_FOUND, CsdkChatGroupOperator::Quit,
                           RecordOf(args.RoomType(), args.CustomId), text);
        answer(code, text);
        return;
    }
    // ForceOut is left out of the new argument without loss: a forced quit has returned above on
    // each of its paths, so it is false here.
    AppendChatRoomTryAgainQuit(CsdkChatRoomQuitArg(args.RoomType(), args.CustomId, args.GroupId),
                               code, text);
    answer(code, text);
}

// Finishes an accepted quit: clears the connection's send time for the room, removes the room and
// answers the caller. The callback gets the code passed in, whatever the removal found. Quitting a
// room that is not in the store gives listeners CODE_NOT_JOIN_GROUP, while the callback still
// receives success.
void CsdkDataChatRoom::OnGroupQuit(Code code, const std::string& text,
                                   const CsdkChatRoomQuitArg& args,
                                   const CsdkChatRoomDp::ChartRoomQuit& callback) {
    CsdkChatGroupResp record;
    record.customId = args.CustomId;
    record.type = args.RoomType();
    record.groupId = args.GroupId;
    if (auto hub = Hub())
        if (auto connection = hub->Connection())
            connection->SessionMarkSendTimeClean("1:" + record.groupId);
    NotifyGroupAndRemoveTopic(code, record, text);
    if (callback) callback(code, text);
}

// The quit counterpart of Join: the caller's handler gets the raw reply, and this method does no
// removal, notice or retry. Without a connection the handler runs at once with a null response and
// an empty request.
void CsdkDataChatRoom::QuitRoomStruct(const CsdkChatRoomStruct& room, QuitReply reply,
                                      std::any extra) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (reply)
            reply(Code::CODE_ERROR, "CsdkChatGroupMrg is not available", nullptr,
                  std::make_shared<QuitRequest>(), std::move(extra));
        return;
    }
    CsdkChatGroupQuitReq request;
    request.groupType = room.Type();
    request.groupId = room.RoomId();
    request.customId = room.CustomId();
    connection->GroupQuit(request, "CsdkDataChatRoom.QuitRoomStruct", std::move(reply),
                          std::move(extra));
}

// --- retry list ----------------------------------------------------------------------------

void CsdkDataChatRoom::AppendChatRoomTryAgainCreate(const CsdkChatRoomCreatArg& args, Code code,
                                                    const std::string& text) {
    LogHelper::Log(
        [&] { return "ChatRoomRetryAppendCreate code " + ToString(code) + ", msg " + text; });
    // The hub owns the retry list. If the hub has gone, the entry is dropped, as there is nothing
    // left that could repeat it. The join and quit versions behave the same way.
    if (auto hub = Hub()) hub->ChatRoomRetryAppendCreate(args);
}

void CsdkDataChatRoom::AppendChatRoomTryAgainJoin(const CsdkChatRoomJoinArg& args, Code code,
                                                  const std::string& text) {
    LogHelper::LogTrack([&] {
        return "[CsdkDataChatRoom.AppendChatRoomTryAgainJoin]  AppendChatRoomTryAgainJoin code " +
               ToString(code) + ", msg " + text;
    });
    if (auto hub = Hub()) hub->ChatRoomRetryAppendJoin(args);
}

void CsdkDataChatRoom::AppendChatRoomTryAgainQuit(const CsdkChatRoomQuitArg& args, Code code,
                                                  const std::string& text) {
    LogHelper::LogTrack(
        [&] { return "AppendChatRoomTryAgainQuit code " + ToString(code) + ", msg " + text; });
    if (auto hub = Hub()) hub->ChatRoomRetryAppendQuit(args);
}

// --- outcomes ------------------------------------------------------------------------------

void CsdkDataChatRoom::RoomInto(const std::string& groupId) {
    if (auto hub = Hub())
        if (auto connection = hub->Connection()) connection->RoomInto(groupId);
}

// Announces a failed operation and leaves the store as it is. The record names the room by type
// and custom id so that listeners can match it to what they asked for.
void CsdkDataChatRoom::NotifyGroupOpError(Code code, CsdkChatGroupOperator op, GroupRecord record,
                                          const std::string& text) {
    CsdkChatRoomDp::UpdateChatRoomChange(code, op, std::move(record), text);
}

// Puts the room into the topic store and then raises the change notice. The store is given the
// callbacks along with the record. If there is no store, they are answered here with CODE_ERROR,
// so a caller does not wait for an answer that cannot come.
void CsdkDataChatRoom::NotifyGroupAndAddTopic(Code code, CsdkChatGroupOperator op,
                                              const CsdkChatGroupResp& record,
                                              const std::string& text,
                                              CsdkChatRoomDp::ChartRoomJoin onJoin,
                                              CsdkChatRoomDp::ChartRoomCreate onCreate) {
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (topic) {
        topic->AddChatRoomByRespAndResetHistory(CsdkChatConversationType::ChatRoom, record,
                                                std::move(onJoin), std::move(onCreate), nullptr);
    } else {
        // Signed out while the reply was on its way: there is no store to keep the room.
        if (onJoin) onJoin(Code::CODE_ERROR, kStoppedText, nullptr);
        if (onCreate) onCreate(Code::CODE_ERROR, kStoppedText, nullptr);
    }
    // The notice gets its own copy of the record, because the one passed in is a local of the
    // reply handler and ends with it.
    CsdkChatRoomDp::UpdateChatRoomChange(code, op, std::make_shared<CsdkChatGroupResp>(record),
                                         text);
}

// Removes the room from the store and announces the quit. The notice carries the given code if the
// store held the room, and CODE_NOT_JOIN_GROUP if it did not or if there is no store.
void CsdkDataChatRoom::NotifyGroupAndRemoveTopic(Code code, const CsdkChatGroupResp& record,
                                                 const std::string& text) {
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    auto shared = std::make_shared<CsdkChatGroupResp>(record);
    if (!topic || !topic->RemoveChatRoomByResp(CsdkChatConversationType::ChatRoom, record)) {
        CsdkChatRoomDp::UpdateChatRoomChange(Code::CODE_NOT_JOIN_GROUP, CsdkChatGroupOperator::Quit,
                                             shared, text);
        return;
    }
    CsdkChatRoomDp::UpdateChatRoomChange(code, CsdkChatGroupOperator::Quit, shared, text);
    // Reached after a real removal, so the connection is not told to leave a room the store did
    // not hold. The topic came from the hub, so hub is not null here.
    if (auto connection = hub->Connection()) connection->RoomQuit(record.groupId);
}

// --- pins, numbers, dismiss, members, listings ---------------------------------------------

void CsdkDataChatRoom::SetConversationTop(std::shared_ptr<CsdkChatConversation> conversation,
                                          int32_t status,
                                          CsdkRecentConversationDp::CsdkSetTopCallback callback) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    // One check covers two errors, and the text tells them apart. A missing connection is named
    // first, also when the conversation is null as well.
    if (!connection || !conversation) {
        if (callback)
            callback(Code::CODE_ERROR, conversation,
                     connection ? "conversation is null" : "CsdkChatGroupMrg is not available");
        return;
    }
    // The reply handler uses the hub and not this object, so it captures a weak hub pointer
    // instead of going through Bound. A pending pin request then keeps neither alive; the
    // conversation is held strongly because the reply works on it.
    std::weak_ptr<ICsdkDataContext> weakHub = m_hub;
    connection->SetConvatsationTop(
        *conversation, status,
        [weakHub, conversation, status, callback](
            Code code, std::string,
            std::shared_ptr<zezedu::client::v3beta::dto::message::SessionSortResponse> reply,
            std::shared_ptr<zezedu::client::v3beta::dto::message::SessionSortRequest>, std::any) {
            engine::Debug::Log("置顶回调");
            auto hub = weakHub.lock();
            auto topic = hub ? hub->Topic() : nullptr;
            // The store may hold a different object for this session by the time the reply
            // arrives, so it is looked up again by session mark. If the store or the entry has
            // gone, the conversation passed in is used.
            auto cached = topic
                              ? topic->RecentConversationBySessionMark(conversation->SessionMark())
                              : nullptr;
            auto target = cached ? cached : conversation;
            // On failure the pin state stays as it was, and the callback gets the unchanged
            // conversation.
            if (code != kOk) {
                if (callback) callback(code, topic ? topic->Snapshot(target) : target, "置顶错误");
                return;
            }
            // A conversation without a pin record gets one.
            auto apply = [&](CsdkChatConversation& c) {
                if (!c.TopStruct) c.TopStruct = std::make_shared<CsdkTopStruct>();
                c.TopStruct->status = static_cast<ConversationTopStatusEnum>(status);
                c.TopStruct->topTime = reply ? reply->time() : 0;
            };
            // While there is a store the change goes through its Edit, and the callback below
            // receives a snapshot, not the record the store works on. Without a store the
            // conversation is changed directly. A missing reply leaves topTime at 0.
            if (topic)
                topic->Edit(target, apply);
            else
                apply(*target);
            if (callback) callback(kOk, topic ? topic->Snapshot(target) : target, "");
        });
}

// Asks for the member and online counts of one group. The handler captures nothing of this object,
// so it may be gone when the reply comes.
void CsdkDataChatRoom::GroupMemberNumber(const CsdkChatRoomMemberNumberArg& args,
                                         CsdkChatRoomDp::ChatRoomDataCallBack callback) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (callback) callback(Code::CODE_ERROR, "CsdkChatGroupMrg is not available", nullptr);
        return;
    }
    CsdkChatGroupDataReq request;
    request.groupId = args.groupID;
    connection->GroupUpdateData(
        request,
        [callback](Code code, std::string text,
                   std::shared_ptr<zezedu::client::v2::dto::group::GroupDataResponse> reply,
                   std::shared_ptr<zezedu::client::v2::dto::group::GroupDataRequest>,
                   std::any extra) {
            LogHelper::LogTrack([&] {
                return "[48]------ CsdkDataChatRoom.GroupMemberNumber=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + ReplyText(reply) +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            std::shared_ptr<CsdkChatGroupDataRes> data;
            if (code == kOk && reply) {
                data = std::make_shared<CsdkChatGroupDataRes>();
                data->userCount = reply->item().usercount();
                data->onlineCount = reply->item().onlinecount();
            }
            // A success code without a reply has no counts to give and becomes CODE_FAIL, so a
            // caller that sees success can rely on data being non-null. Failure codes pass through
            // with null data.
            const Code answered = code == kOk && !data ? Code::CODE_FAIL : code;
            // The answer is queued for the main thread, so it comes later than the reply. The
            // no-connection answer above is different: it runs at once on the calling thread.
            runtime::VSLoom::QueueOnMainThread([callback, answered, text, data] {
                if (callback) callback(answered, text, data);
            });
        },
        {});
}

void CsdkDataChatRoom::DismissGroup(const CsdkChatRoomDismissArg& args,
                                    CsdkChatRoomDp::ChatRoomDismissCallBack callback) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (callback) callback(Code::CODE_ERROR, "CsdkChatGroupMrg is not available");
        return;
    }
    // The server's answer is passed on through the main-thread queue and nothing else is done: the
    // stored conversation is not removed and no change notice is raised here.
    connection->GroupDismiss(
        args,
        [callback](Code code, std::string text,
                   std::shared_ptr<zezedu::client::v2::dto::group::GroupDismissResponse> reply,
                   std::shared_ptr<zezedu::client::v2::dto::group::GroupDismissRequest>, std::any) {
            LogHelper::LogTrack([&] {
                return "[48]------ CsdkDataChatRoom.DismissGroup=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + ReplyText(reply) + " ";
            });
            runtime::VSLoom::QueueOnMainThread([callback, code, text] {
                if (callback) callback(code, text);
            });
        });
}

// Loads one page of a room's members. Failures carry an empty list, a total of -1 and no further
// page. Transmission is returned to the callback on failure as well as success, so the caller can
// match answers to requests. The reply is answered on the thread that delivers it, with no
// main-thread queue as in GroupMemberNumber.
void CsdkDataChatRoom::ChatRoomMember(const CsdkChatRoomMemberArgs& args,
                                      CsdkChatRoomDp::ChatRoomMember callback) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection || !args.ChatRoomStruct()) {
        if (callback)
            callback(Code::CODE_FAIL, {}, -1, false,
                     connection ? "chatRoomStruct is null" : "CsdkChatGroupMrg is not available",
                     args.Transmission);
        return;
    }
    CsdkChatRoomMemberReq request;
    request.groupId = args.ChatRoomStruct()->RoomId();
    request.pageNo = args.pageNo;
    request.pageSize = args.pageSize;
    const int64_t pageNo = args.pageNo;
    const int64_t pageSize = args.pageSize;
    connection->ChatRoomMembers(
        request,
        [callback, pageNo, pageSize](
            Code code, std::string text,
            std::shared_ptr<zezedu::client::v2::dto::group::GroupUserListResponse> reply,
            std::shared_ptr<zezedu::client::v2::dto::group::GroupUserListRequest>, std::any extra) {
            if (!callback) return;
            if (code != kOk) return callback(code, {}, -1, false, text, extra);
            // Success without a body gets a code of its own, so the caller can tell it from a room
            // with no members, which arrives as success with an empty list.
            if (!reply)
                return callback(Code::CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA, {}, -1, false,
                                text, extra);
            std::vector<std::shared_ptr<CsdkChatUserProfile>> members;
            for (const auto& item : reply->list()) {
                const auto& base = item.base();
                auto p = std::make_shared<CsdkChatUserProfile>();
                p->uid = base.uid();
                p->createTime = std::to_string(base.createtime());
                p->version = base.version();
                p->productId = base.productid();
                p->serverId = base.serverid();
                p->roleId = base.roleid();
                p->roleName = base.rolename();
                p->avatarUrl = base.avatarurl();
                p->fsv = base.fsv();
                p->gender = base.gender();
                p->ip = base.ip();
                members.push_back(std::move(p));
            }
            // Pages count from 0, so (pageNo + 1) * pageSize is how many members the pages up to
            // this one cover. With page 0 of size 20, a total of 21 gives 20 <= 20 and there is
            // more; a total of 20 gives 20 <= 19 and this is the last page. An empty page reports
            // no more whatever the total says, which ends a caller's paging loop.
            const int64_t total = reply->page().total();
            // In 64 bits: a large page number times a page size never wraps.
            const bool more = !members.empty() && (pageNo + 1) * pageSize <= total - 1;
            callback(kOk, std::move(members), total, more, text, extra);
        },
        args.Transmission);
}

std::vector<std::shared_ptr<CsdkChatConversation>> CsdkDataChatRoom::AllChatRoomConversation()
    const {
    // Without a hub or store the result is an empty list, so callers can loop over it without a
    // check.
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    return topic ? topic->AllChatRoom() : std::vector<std::shared_ptr<CsdkChatConversation>>{};
}

// Collects the room data behind the stored conversations. Entries of another type or without room
// data are skipped, so the result can be shorter than AllChatRoomConversation and holds no null
// pointers.
std::vector<std::shared_ptr<CsdkChatRoomStruct>> CsdkDataChatRoom::AllChatRoom() const {
    std::vector<std::shared_ptr<CsdkChatRoomStruct>> rooms;
    for (const auto& conversation : AllChatRoomConversation())
        if (conversation->Type() == CsdkChatConversationType::ChatRoom)
            if (auto room = conversation->ChatRoomStruct()) rooms.push_back(std::move(room));
    return rooms;
}

}  // namespace vorn::chat
