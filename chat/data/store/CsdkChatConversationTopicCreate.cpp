// Creation and removal of conversations.
#include <optional>
#include <utility>

#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/protocol/text/ProtoText.h"

namespace vorn::chat {
namespace {

using zezedu::client::v2::dto::group::GroupFindRequest;
using zezedu::client::v2::dto::group::GroupFindResponse;
using zezedu::client::v2::dto::group::GroupJoinRequest;
using zezedu::client::v2::dto::group::GroupJoinResponse;
using zezedu::client::v2::dto::group::GroupQuitRequest;
using zezedu::client::v2::dto::group::GroupQuitResponse;

// Three answers made here rather than by a service: kFail for bad input or an unusable reply, kOk
// for success, and kStopped when the hub is gone or the store is disposed. Most codes from a
// failed service call are passed on as they came; CreateSingleByRole is the exception and answers
// kFail with the service's text.
constexpr CsdkChatCode kFail = CsdkChatCode::CODE_FAIL;
constexpr CsdkChatCode kOk = CsdkChatCode::CODE_SUCCEED;
constexpr CsdkChatCode kStopped = CsdkChatCode::CODE_AUTH_NOT_PASS;

// Gives an empty string for a null reply, because the completions log before they check the code,
// and a failed call may bring no reply.
template <class T>
std::string ReplyText(const std::shared_ptr<T>& reply) {
    return reply ? ProtoText::ToJson(*reply) : std::string();
}

std::string TypeName(CsdkChatConversationType type) {
    return vorn::chat::ToString(type);
}

}  // namespace

bool CsdkChatConversationTopic::StoreNew(CsdkChatConversationType type,
                                         const Conversation& conversation,
                                         const std::string& mark) {
    // Not shared yet: no lock for its read position.
    if (auto stored = StoredReadSeq(conversation->SessionMark())) conversation->seq = *stored;
    // The disposed check and the Put share one lock hold. With two separate holds, Dispose could
    // empty the caches in between and the new record would land in a store that is already
    // finished.
    vorn::MutexLock lock(m_records);
    if (m_disposed) return false;
    Put(type, conversation, mark);
    return true;
}

// --- the game's creates ------------------------------------------------------------------

void CsdkChatConversationTopic::CreateAsync(CsdkChatConversationType type,
                                            const std::string& targetId,
                                            const std::string& serverId,
                                            std::shared_ptr<CsdkChatConversationArgs> args,
                                            Conf conf, CsdkConversationReport report) {
    // Checks the arguments and picks the create path by type. The report is moved into that path,
    // which then owes the answer. Single and ChatRoom are the kinds handled here; Group has its
    // own refusal, and the rest, Custom among them, end in the default arm.
    if (targetId.empty()) {
        report.Answer(kFail, nullptr, "targetId is empty");
        return;
    }
    switch (type) {
        case CsdkChatConversationType::Single:
            // The args serve as a type check here and their contents are not read. A null args
            // pointer also casts to null, so missing args get the same answer as args of the wrong
            // kind.
            if (std::dynamic_pointer_cast<CsdkSingleConversationArgs>(args)) {
                CreateSingleByRoleId(targetId, serverId, std::move(conf), std::move(report));
            } else {
                report.Answer(kFail, nullptr,
                              "type [ Single ] not use arg: CsdkSingleConversationArgs");
            }
            return;
        case CsdkChatConversationType::ChatRoom:
            // The cast pointer is kept, since the room type and title inside it are needed for the
            // join. No join or create callback exists on this path, so the outcome reaches the
            // game through the report alone.
            if (auto roomArgs = std::dynamic_pointer_cast<CsdkChatRoomConversationArgs>(args)) {
                CreateChatRoomByRemote(targetId, std::move(roomArgs), nullptr, nullptr,
                                       std::move(conf), std::move(report));
            } else {
                report.Answer(kFail, nullptr,
                              "type [ ChatRoom ] not use arg: CsdkChatRoomConversationArgs");
            }
            return;
        case CsdkChatConversationType::Group:
            report.Answer(kFail, nullptr, "CsdkChatConversation not support create Group");
            return;
        default:
            report.Answer(kFail, nullptr, "CsdkChatConversation create unknown!");
            return;
    }
}

void CsdkChatConversationTopic::CreateAsyncForCrossServerSingle(const std::string& serverId,
                                                                const std::string& roleId,
                                                                Conf conf,
                                                                CsdkConversationReport report) {
    // Both parts identify the player on another server, so each is checked before a request goes
    // out. The last argument of CreateSingleByRole selects the cross-server fetch.
    if (serverId.empty()) {
        report.Answer(kFail, nullptr, "serverid is empty");
        return;
    }
    if (roleId.empty()) {
        report.Answer(kFail, nullptr, "roleId is empty");
        return;
    }
    CreateSingleByRole(roleId, serverId, std::move(conf), std::move(report), true);
}

void CsdkChatConversationTopic::CreateSingleByRoleId(const std::string& roleId,
                                                     const std::string& serverId, Conf conf,
                                                     CsdkConversationReport report) {
    CreateSingleByRole(roleId, serverId, std::move(conf), std::move(report), false);
}

// Walks the whole single cache, because it is keyed by session mark and a role id cannot be looked
// up directly. Returns the cached record itself, so callers hand out a Snapshot of it and not the
// pointer.
CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::LiveSingleByRole(
    const std::string& serverId, const std::string& roleId) {
    for (const auto& conversation : _lruSingle.Values()) {
        // A soft-deleted conversation (status -1) is passed over, so creating it again goes on to
        // the profile request instead of being answered as already existing.
        if (!conversation || conversation->ConversationStatus < 0) continue;
        const auto profile = conversation->UserProfile();
        // Role and server must both match: role "7" on server "1" and role "7" on server "2" are
        // two different conversations.
        if (profile && profile->roleId == roleId && profile->serverId == serverId)
            return conversation;
    }
    return nullptr;
}

// Looks for a live conversation first, then fetches the user profile and builds the conversation
// from it. Each path ends in an answer to the report: at once for an existing conversation or a
// missing hub, from the completion for a failed fetch, and after the list refresh for a new
// conversation.
void CsdkChatConversationTopic::CreateSingleByRole(const std::string& roleId,
                                                   const std::string& serverId, Conf conf,
                                                   CsdkConversationReport report,
                                                   bool crossServer) {
    Conversation existing;
    {
        // The lock covers the search alone. Answering the report and refreshing the status both
        // call out, which must not happen while the record lock is held.
        vorn::MutexLock lock(m_records);
        existing = LiveSingleByRole(serverId, roleId);
    }
    if (existing) {
        // An existing conversation counts as a refusal, but the caller still gets a copy of it.
        // That copy is made before the status is set to Default on the next line, so it shows the
        // status the conversation had until then.
        report.Answer(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, Snapshot(existing),
                      "want CreateRc exist at type Single roleId: " + roleId);
        NotifyFrameRefreshANewStatus(existing, ConversationStatusDef::Default);
        return;
    }
    auto hub = Hub();
    if (!hub) {
        report.Answer(kStopped, nullptr, kStoppedText);
        return;
    }
    // Capturing shared ownership of the store keeps it alive until the profile arrives. It may be
    // disposed by then, which StoreNew reports by returning false.
    auto onProfile = [self = shared_from_this(), conf = std::move(conf), report](
                         CsdkChatCode code, const std::string& text,
                         const std::shared_ptr<CsdkChatUserProfile>& profile, const std::any&) {
        // A success code without a profile is treated as a failure too, as the conversation is
        // built from the profile's fields.
        if (code != kOk || !profile) {
            report.Answer(kFail, nullptr, code != kOk ? text : "user profile is empty");
            return;
        }
        auto conversation = CsdkConversationUtil::ParseConversationByUserProfile(profile, conf);
        if (!self->StoreNew(CsdkChatConversationType::Single, conversation, conversation->Mark())) {
            report.Answer(kStopped, nullptr, kStoppedText);
            return;
        }
        // The success answer waits for the refresh job, so the watchers have been told of the new
        // list before the creator hears back. If the store is disposed while the follow-up is
        // waiting, it runs with stopped set and the caller still gets an answer.
        self->FrameRefresh("01.RC.Refresh", [self, conversation, report](bool stopped) {
            if (stopped) return report.Answer(kStopped, nullptr, kStoppedText);
            report.Answer(kOk, self->Snapshot(conversation), "");
        });
    };
    auto connection = hub->Connection();
    // Both requests share one completion, so the two kinds of create differ just in how the
    // profile is found. The same-server query allows a cached profile; the cross-server one is
    // built from the role and server ids alone.
    if (crossServer) {
        connection->UserProfileFetchByRoleIdAndServerId(
            CsdkChatUserProfileFetchArgForCs(roleId, serverId), std::move(onProfile));
    } else {
        CsdkChatUserProfileFetchArg args(roleId, serverId);
        args.IsUseCache = true;
        connection->UserProfileQueryByRoleId(args, std::move(onProfile));
    }
}

void CsdkChatConversationTopic::CreateChatRoomByRemote(
    const std::string& customId, std::shared_ptr<CsdkChatRoomConversationArgs> args,
    CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate, Conf conf,
    CsdkConversationReport report) {
    // The null test has to come first, as the second test reads through the pointer. The room type
    // is part of both the lookup and the join below.
    if (!args || args->roomType.empty()) {
        report.Answer(
            kFail, nullptr,
            "type [ ChatRoom ] arg: CsdkChatRoomConversationArgs RoomType is IsNullOrEmpty");
        return;
    }
    // Passing false leaves soft-deleted rooms out, so a room that was removed earlier can be
    // joined again.
    if (auto existing =
            Query(false, CsdkChatConversationType::ChatRoom, customId, false, "", args->roomType)) {
        report.Answer(CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY, Snapshot(existing),
                      "want CreateRc exist type ChatRoom RoomType " + args->roomType +
                          " targetId " + customId + " ");
        NotifyFrameRefreshANewStatus(existing, ConversationStatusDef::Default);
        return;
    }
    auto hub = Hub();
    // A missing hub and a hub without a chat-room service fold into one null pointer and get the
    // same answer.
    auto chatRoom = hub ? hub->DataChatRoom() : nullptr;
    if (!chatRoom) {
        report.Answer(CsdkChatCode::CODE_ERROR, nullptr, "chat-room service is not available");
        return;
    }
    // The conf travels inside the args object, which goes through the join as its extra value and
    // is read again in OnCreateChatRoomByRemote. This writes to the object the caller passed in.
    args->Conf = std::move(conf);
    // The two callbacks go into Join and come back as parameters of its completion, so the lambda
    // does not capture them. The extra value must hold exactly a shared pointer to
    // CsdkChatRoomConversationArgs, the type the completion casts to. It is copied in, not moved,
    // because other arguments of this same call read args.
    chatRoom->Join(
        CsdkChatRoomJoinArg(args->roomType, customId, args->Title),
        [self = shared_from_this(), report](
            CsdkChatCode code, std::string text, std::shared_ptr<GroupJoinResponse> reply,
            std::shared_ptr<GroupJoinRequest>, std::any extra, CsdkChatRoomDp::ChartRoomJoin join,
            CsdkChatRoomDp::ChartRoomCreate create) {
            self->OnCreateChatRoomByRemote(code, text, reply, extra, std::move(join),
                                           std::move(create), report);
        },
        std::move(onJoin), std::move(onCreate), std::any(args));
}

// Turns a join reply into a group record and passes it on to be stored. The checks run in the
// order code, args, group, so a failed join is answered with the service's own code and text even
// when the rest is missing.
void CsdkChatConversationTopic::OnCreateChatRoomByRemote(
    CsdkChatCode code, const std::string& text, const std::shared_ptr<GroupJoinResponse>& reply,
    const std::any& extra, CsdkChatRoomDp::ChartRoomJoin onJoin,
    CsdkChatRoomDp::ChartRoomCreate onCreate, const CsdkConversationReport& report) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The pointer
    // refers into extra and is valid as long as extra is.
    const auto* args = std::any_cast<std::shared_ptr<CsdkChatRoomConversationArgs>>(&extra);
    LogHelper::LogTrack([&] {
        return "[39]------ CsdkChatConversationTopic.CreateChatRoomByRemote=> code:" +
               vorn::chat::ToString(code) + " | msg:" + text + " |resp:" + ReplyText(reply) +
               " | extra:" + (args && *args ? (*args)->roomType + ":" + (*args)->CustomId() : "");
    });
    if (code != kOk) {
        report.Answer(code, nullptr, text);
        return;
    }
    if (!args || !*args) {
        report.Answer(kFail, nullptr,
                      "type [ ChatRoom ] not use arg: CsdkChatRoomConversationArgs");
        return;
    }
    if (!reply || !reply->has_group()) {
        report.Answer(kFail, nullptr, "join reply has no group");
        return;
    }
    // A reference into the reply, so the fields are copied into the record while the reply is
    // held. Product and server ids come from the group itself here, whereas PullChatRoomByRoomId
    // takes them from the signed-in connection.
    const auto& group = reply->group();
    CsdkChatGroupResp record;
    record.groupId = group.groupid();
    record.type = group.type();
    record.productId = group.productid();
    record.serverId = group.serverid();
    record.creator = group.creator();
    record.owner = group.owner();
    record.createTime = group.createtime();
    record.customId = group.customid();
    record.title = group.title();
    record.iconUrl = group.iconurl();
    AddChatRoomByRespAndResetHistory(CsdkChatConversationType::ChatRoom, record, std::move(onJoin),
                                     std::move(onCreate), (*args)->Conf, report);
}

// Answers two listeners: the report, which gets a copy for the game, and the optional completion,
// which gets the cached record for the data layer. Each exit has to serve both, or one of them
// would wait without an answer.
void CsdkChatConversationTopic::CreateSingleByUid(const std::string& uid, Conf conf,
                                                  ConversationCall completion,
                                                  CsdkConversationReport report) {
    LogHelper::Log([&] { return "uid " + uid; });
    auto hub = Hub();
    if (!hub) {
        report.Answer(kStopped, nullptr, kStoppedText);
        if (completion) completion(kStopped, nullptr, kStoppedText);
        return;
    }
    hub->Connection()->UserProfileByUid(
        uid,
        [self = shared_from_this(), conf = std::move(conf), completion = std::move(completion),
         report](CsdkChatCode code, std::shared_ptr<CsdkChatUserProfile> profile,
                 std::string text) {
            // Rewrites a success without a profile into a failure, so that the single error branch
            // below covers both cases.
            if (code == kOk && !profile) {
                code = kFail;
                text = "user profile is empty";
            }
            if (code != kOk) {
                report.Answer(code, nullptr, text);
                if (completion) completion(code, nullptr, text);
                return;
            }
            auto conversation = CsdkConversationUtil::ParseConversationByUserProfile(profile, conf);
            if (!self->StoreNew(CsdkChatConversationType::Single, conversation,
                                conversation->Mark())) {
                report.Answer(kStopped, nullptr, kStoppedText);
                if (completion) completion(kStopped, nullptr, kStoppedText);
                return;
            }
            // The refresh is queued and the answer follows at once, unlike in CreateSingleByRole,
            // where the answer waits for the refresh job. The caller may therefore hear of the
            // conversation before the watchers do.
            self->FrameRefresh("01.RC.Create");
            report.Answer(kOk, self->Snapshot(conversation), "");
            if (completion) completion(kOk, conversation, text);
        },
        true);
}

// Fetches a group by id, stores it as a chat room and enters it. Unlike AddChatRoomByResp, it
// requests no snapshot itself.
void CsdkChatConversationTopic::PullChatRoomByRoomId(const std::string& roomId, Conf conf,
                                                     ConversationCall completion,
                                                     CsdkConversationReport report) {
    LogHelper::Log([&] { return "roomId " + roomId; });
    auto hub = Hub();
    if (!hub) {
        report.Answer(kStopped, nullptr, kStoppedText);
        if (completion) completion(kStopped, nullptr, kStoppedText);
        return;
    }
    CsdkChatGroupFindReq request;
    request.groupId = roomId;
    // One exit for all outcomes after the request. The report takes the copy and an empty text on
    // success; the completion takes the cached record and the text as it came. Passing the two
    // pointers separately keeps the cached record from reaching the game.
    auto finish = [completion, report](CsdkChatCode code, Conversation conversation,
                                       const std::string& text, Conversation copy) {
        report.Answer(code, std::move(copy), code == kOk ? std::string() : text);
        if (completion) completion(code, std::move(conversation), text);
    };
    hub->Connection()->GroupFind(
        request, "CsdkChatConversationTopic.PullChatRoomByRoomId",
        [self = shared_from_this(), finish](CsdkChatCode code, std::string text,
                                            std::shared_ptr<GroupFindResponse> reply,
                                            std::shared_ptr<GroupFindRequest>, std::any extra) {
            LogHelper::Log([&] { return "code " + vorn::chat::ToString(code) + " msg " + text; });
            if (code != kOk) return finish(code, nullptr, text, nullptr);
            if (!reply || !reply->has_group())
                return finish(kFail, nullptr, "group find reply has no group", nullptr);
            // The conf comes back as the extra value. An empty value is normal and means no conf
            // was given; a value of another type is an error. For example, a null conf is sent as
            // an empty any, the cast gives null, has_value is false, and the conversation is built
            // with a null conf.
            const auto* conf = std::any_cast<Conf>(&extra);
            if (extra.has_value() && !conf) {
                return finish(kFail, nullptr,
                              "CsdkChatConversationTopic.PullChatRoomByRoomId extra type error",
                              nullptr);
            }
            auto hub = self->Hub();
            // The hub may have gone while the request was under way. The room is then still
            // stored, with empty product and server ids, and the room entry further down is
            // skipped.
            auto connection = hub ? hub->Connection() : nullptr;
            const auto& group = reply->group();
            CsdkChatGroupResp record;
            record.groupId = group.groupid();
            record.type = group.type();
            record.customId = group.customid();
            record.maxNum = group.maxnum();
            record.title = group.title();
            record.owner = group.owner();
            record.iconUrl = group.iconurl();
            record.creator = group.creator();
            record.createTime = group.createtime();
            record.productId = connection ? connection->AuthProductId() : std::string();
            record.serverId = connection ? connection->AuthServerId() : std::string();
            auto conversation =
                CsdkConversationUtil::ParseConversationByGroupResp(record, conf ? *conf : nullptr);
            // The mark for the mapping comes from the record, as in the other paths that build a
            // room from a group record. A refusal means the store was disposed during the request,
            // and nothing more is done.
            if (!self->StoreNew(CsdkChatConversationType::ChatRoom, conversation,
                                record.Mark(CsdkChatConversationType::ChatRoom)))
                return finish(kStopped, nullptr, kStoppedText, nullptr);
            self->FrameRefresh("01.RC.PullChatRoomByRoomId");
            // Entered after the conversation is stored, so that there is a cached record for what
            // the room sends from then on.
            if (connection) connection->RoomInto(record.groupId);
            finish(kOk, conversation, text, self->Snapshot(conversation));
        },
        conf ? std::any(conf) : std::any());
}

// Makes a custom conversation locally, with no request, so the report and the completion are
// answered before this returns. The type and conf parameters are ignored: the conversation goes
// into the Custom cache whatever type is passed.
void CsdkChatConversationTopic::CreateSystem(CsdkChatConversationType /*type*/,
                                             const std::string& id, Conf /*conf*/,
                                             ConversationCall completion,
                                             CsdkConversationReport report) {
    LogHelper::Log([&] { return "uid " + id; });
    auto conversation = CsdkConversationUtil::ParseConversationBySystemSession();
    // The id fills the first two fields of the room and its title as well. The room is attached
    // before StoreNew, because from then on other threads can find the record and it should be
    // complete.
    auto room = std::make_shared<CsdkChatRoomStruct>(id, id, "");
    room->Title = id;
    conversation->SetChatRoomStruct(std::move(room));
    // The session mark doubles as the client mark here, so the mapping leads from the session mark
    // to itself.
    if (!StoreNew(CsdkChatConversationType::Custom, conversation, conversation->SessionMark())) {
        report.Answer(kStopped, nullptr, kStoppedText);
        if (completion) completion(kStopped, nullptr, kStoppedText);
        return;
    }
    FrameRefresh("01.RC.Create");
    report.Answer(kOk, Snapshot(conversation), "");
    if (completion) completion(kOk, conversation, "");
}

// --- rooms from group records ------------------------------------------------------------

CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::AddChatRoomByResp(
    CsdkChatConversationType type, const CsdkChatGroupResp& record, Conf conf) {
    LogHelper::Log([&] { return "type " + TypeName(type); });
    auto conversation = CsdkConversationUtil::ParseConversationByGroupResp(record, std::move(conf));
    if (!StoreNew(CsdkChatConversationType::ChatRoom, conversation, record.Mark(type)))
        return nullptr;
    // Comes after the store step because a late reply changes a conversation only while it is the
    // cached record. Requested earlier, the reply could find nothing to update.
    Try2AppendConversationMsgSnapShoot(conversation);
    FrameRefresh("01.RC.AddChatRoomByResp");
    if (auto hub = Hub()) hub->Connection()->RoomInto(record.groupId);
    return conversation;
}

// Repeats the steps of AddChatRoomByResp instead of calling it, since a disposed store has to be
// answered through the report here. The callbacks and the report come last, when the room is
// stored and entered and the history reset has been asked for.
void CsdkChatConversationTopic::AddChatRoomByRespAndResetHistory(
    CsdkChatConversationType type, const CsdkChatGroupResp& record,
    CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate, Conf conf,
    CsdkConversationReport report) {
    LogHelper::Log([&] { return "type " + TypeName(type); });
    auto conversation = CsdkConversationUtil::ParseConversationByGroupResp(record, std::move(conf));
    if (!StoreNew(CsdkChatConversationType::ChatRoom, conversation, record.Mark(type))) {
        report.Answer(kStopped, nullptr, kStoppedText);
        return;
    }
    Try2AppendConversationMsgSnapShoot(conversation);
    FrameRefresh("01.RC.AddChatRoomByResp");
    auto hub = Hub();
    // Without a hub there is no room entry and no history reset, but the conversation is stored,
    // so the callbacks and the report still hear success.
    if (hub) {
        hub->Connection()->RoomInto(record.groupId);
        if (auto history = hub->MsgHistory())
            history->HistoryMsgCacheLoad4ResetCache(nullptr, conversation->SessionMark(), false,
                                                    nullptr);
    }
    // Each listener gets a Snapshot of its own, so a change one of them makes to its copy does not
    // show up in another's.
    if (onJoin) onJoin(kOk, "join success", Snapshot(conversation));
    if (onCreate) onCreate(kOk, "create success", Snapshot(conversation));
    report.Answer(kOk, Snapshot(conversation), "");
}

void CsdkChatConversationTopic::AddChatRoomAndRestHistoryAndRoomInto(
    const CsdkChatGroupResp& record) {
    // No conf is at hand for a bare record, hence the null. The returned conversation is dropped,
    // so the caller does not learn whether the store was already disposed.
    AddChatRoomByResp(CsdkChatConversationType::ChatRoom, record, nullptr);
}

// Brings the cached rooms in line with the server's list. With rooms A and B cached and B and C
// listed, A is soft deleted, B is built anew over its old record and C is added. A stays in the
// cache with status -1.
void CsdkChatConversationTopic::UpdateChatRoomByRemoteList(
    const std::vector<GroupRecord>& records) {
    // An empty list changes nothing; it is not taken to mean that the user has left every room.
    if (records.empty()) return;
    if (_lruChatRoom.Count() == 0) {
        for (const auto& record : records)
            if (record) AddChatRoomByResp(CsdkChatConversationType::ChatRoom, *record, nullptr);
        return;
    }
    // Rooms to drop are collected first and removed after the walk, because each removal writes to
    // the same cache.
    ConversationList gone;
    for (const auto& conversation : _lruChatRoom.Values()) {
        // A conversation without a room struct is left alone, listed or not.
        if (!conversation || !conversation->ChatRoomStruct()) continue;
        bool listed = false;
        // Compares client marks, the record's with the conversation's. Null records are skipped
        // here and in the add loop below.
        for (const auto& record : records)
            if (record && record->Marks() == conversation->Mark()) listed = true;
        if (!listed) gone.push_back(conversation);
    }
    for (const auto& conversation : gone) RemoveChatRoomByConversation(conversation);
    // Listed rooms that are cached already are added again too: each gets a fresh record from the
    // server's data, and StoreNew carries over the read position kept for its session mark.
    for (const auto& record : records)
        if (record) AddChatRoomByResp(CsdkChatConversationType::ChatRoom, *record, nullptr);
}

// Takes in a batch of ready-made conversations under one lock hold, so Dispose comes before the
// whole batch or after it. Put is called directly and not through StoreNew, so this path looks up
// no kept read position.
void CsdkChatConversationTopic::LoadByLocal(const ConversationList& conversations) {
    if (conversations.empty()) return;
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return;
        for (const auto& conversation : conversations) {
            if (!conversation) continue;
            // Types without a cache are logged and skipped, and the rest of the batch still loads.
            if (!CacheOf(conversation->Type())) {
                LogHelper::LogError([&] {
                    return "not support type " + TypeName(conversation->Type()) + " mark " +
                           conversation->Mark();
                });
                continue;
            }
            Put(conversation->Type(), conversation, conversation->Mark());
        }
    }
    auto hub = Hub();
    if (!hub) return;
    // Reports the list that was passed in rather than the store's own listing. The job runs later,
    // so it checks again for disposal.
    hub->AddFrameNotify("00.RC.LoadAll", [self = shared_from_this(), conversations] {
        if (!self->IsDisposed()) self->ReportList(conversations);
    });
}

// --- removal -----------------------------------------------------------------------------

bool CsdkChatConversationTopic::RemoveChatRoomByConversation(const Conversation& conversation) {
    if (!conversation) return false;
    Conversation cached;
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return false;
        // The argument may be a copy held by the game, so the cached record is looked up by
        // session mark and the status is set there. A status set on a copy would not reach the
        // store. value_or folds a missing entry and a null one into the same answer.
        cached = _lruChatRoom.TryGet(conversation->SessionMark()).value_or(nullptr);
        if (!cached) return false;
        cached->ConversationStatus = ConversationStatusDef::RemoveDiscard;
        _lruChatRoom.Set(cached->SessionMark(), cached);
    }
    // From here on the lock is released, as the connection and the refresh are calls out of the
    // store. Without a hub or a room struct the quit is skipped, and the removal still counts.
    auto hub = Hub();
    if (auto room = cached->ChatRoomStruct(); room && hub)
        hub->Connection()->RoomQuit(room->RoomId());
    FrameRefresh("01.RC.RemoveChatRoomByConversation");
    return true;
}

// The counterpart for singles. There is no room to quit, so the connection is told to clear the
// send time it keeps for this session mark instead.
bool CsdkChatConversationTopic::RemoveSingleByConversation(const Conversation& conversation) {
    if (!conversation) return false;
    Conversation cached;
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return false;
        cached = _lruSingle.TryGet(conversation->SessionMark()).value_or(nullptr);
        if (!cached) return false;
        cached->ConversationStatus = ConversationStatusDef::RemoveDiscard;
        _lruSingle.Set(cached->SessionMark(), cached);
    }
    if (auto hub = Hub()) hub->Connection()->SessionMarkSendTimeClean(cached->SessionMark());
    FrameRefresh("01.RC.RemoveSingleByConversation");
    return true;
}

bool CsdkChatConversationTopic::RemoveChatRoomBySessionId(CsdkChatConversationType /*type*/,
                                                          const std::string& sessionMark,
                                                          const std::string& /*mark*/) {
    // Finds the room by session mark alone; type and mark are not used. A disposed store and an
    // unknown mark both leave this null, so they end in the same log line and the same false,
    // after the lock is released.
    Conversation cached;
    {
        vorn::MutexLock lock(m_records);
        if (!m_disposed) cached = _lruChatRoom.TryGet(sessionMark).value_or(nullptr);
        if (cached) {
            cached->ConversationStatus = ConversationStatusDef::RemoveDiscard;
            _lruChatRoom.Set(sessionMark, cached);
        }
    }
    if (!cached) {
        LogHelper::LogTrack([] { return "remove error"; });
        return false;
    }
    auto hub = Hub();
    if (auto room = cached->ChatRoomStruct(); room && hub)
        hub->Connection()->RoomQuit(room->RoomId());
    FrameRefresh("01.RC.RemoveChatRoomByResp");
    return true;
}

bool CsdkChatConversationTopic::RemoveChatRoomByResp(CsdkChatConversationType /*type*/,
                                                     const CsdkChatGroupResp& record) {
    // The same soft delete, keyed by the session mark of a group record. No RoomQuit is sent from
    // here, unlike in RemoveChatRoomBySessionId; just the cached record and the list change.
    Conversation cached;
    {
        vorn::MutexLock lock(m_records);
        if (!m_disposed) cached = _lruChatRoom.TryGet(record.SessionMark()).value_or(nullptr);
        if (cached) {
            cached->ConversationStatus = ConversationStatusDef::RemoveDiscard;
            _lruChatRoom.Set(record.SessionMark(), cached);
        }
    }
    if (!cached) {
        LogHelper::LogTrack([] { return "remove error"; });
        return false;
    }
    FrameRefresh("01.RC.RemoveChatRoomByResp");
    return true;
}

void CsdkChatConversationTopic::DeleteAsync(CsdkChatConversationType type, const std::string& mark,
                                            CsdkConversationReport report) {
    if (mark.empty()) {
        report.Answer(kFail, nullptr, "mark is empty");
        return;
    }
    // Live conversations alone are found, so deleting one that is already soft deleted is answered
    // as not existing.
    auto conversation = QueryByMark(type, mark);
    if (!conversation) {
        report.Answer(kFail, nullptr, "type " + TypeName(type) + " mark " + mark + " not exist");
        return;
    }
    switch (type) {
        case CsdkChatConversationType::Single:
            DeleteSingle(mark, report);
            return;
        case CsdkChatConversationType::ChatRoom:
        case CsdkChatConversationType::Custom:
            DeleteChatRoom(conversation, report);
            return;
        default:
            report.Answer(kFail, nullptr, "not support type " + TypeName(type));
            return;
    }
}

// Resolves the client mark again through the mapping, because the history cache and the delete
// sync both work by session mark. Each step that can miss has its own text, so the answer tells
// where the lookup ended.
void CsdkChatConversationTopic::DeleteSingle(const std::string& mark,
                                             const CsdkConversationReport& report) {
    const auto sessionMark = _mapping.TryGet(mark);
    if (!sessionMark) {
        report.Answer(kFail, nullptr, "can not mapping at mark " + mark);
        return;
    }
    if (sessionMark->empty()) {
        report.Answer(kFail, nullptr, "get at mapping sessionId is empty at mark " + mark);
        return;
    }
    // The mapping is a cache of its own and may still know a mark whose conversation has been
    // evicted, so a hit there does not prove that the conversation is cached.
    auto conversation = _lruSingle.TryGet(*sessionMark).value_or(nullptr);
    if (!conversation) {
        report.Answer(kFail, nullptr, "conversation is no longer cached at mark " + mark);
        return;
    }
    // False here means that the conversation was evicted or the store disposed since the lookup
    // above.
    if (!RemoveSingleByConversation(conversation)) {
        report.Answer(kFail, Snapshot(conversation), "Topic not remove Single success");
        return;
    }
    // History and sync follow the soft delete, so a failed removal leaves both untouched. With the
    // hub gone they are skipped, and the delete is still answered as a success.
    if (auto hub = Hub()) {
        if (auto history = hub->MsgHistory()) history->HistoryRemoveCacheBySessionId(*sessionMark);
        hub->Connection()->DeleteConversationSync(*sessionMark);
    }
    report.Answer(kOk, Snapshot(conversation), "");
}

// Asks the server to quit the room first and removes the conversation locally only when that
// succeeds, so a refused quit leaves it live in the list. The conversation must not be null;
// DeleteAsync has checked that.
void CsdkChatConversationTopic::DeleteChatRoom(const Conversation& conversation,
                                               const CsdkConversationReport& report) {
    auto hub = Hub();
    auto chatRoom = hub ? hub->DataChatRoom() : nullptr;
    auto room = conversation->ChatRoomStruct();
    if (!chatRoom) {
        report.Answer(CsdkChatCode::CODE_ERROR, Snapshot(conversation),
                      "chat-room service is not available");
        return;
    }
    if (!room) {
        report.Answer(kFail, Snapshot(conversation), "conversation has no room");
        return;
    }
    // The conversation travels as the extra value of the request and is read back in the
    // completion with the exact type Conversation; a different pointer type there would make the
    // cast give null.
    chatRoom->QuitRoomStruct(
        *room,
        [self = shared_from_this(), report](CsdkChatCode code, std::string text,
                                            std::shared_ptr<GroupQuitResponse> reply,
                                            std::shared_ptr<GroupQuitRequest>, std::any extra) {
            const auto* target = std::any_cast<Conversation>(&extra);
            LogHelper::LogTrack([&] {
                return "[40]------ CsdkChatConversationTopic.DeleteChatRoomByConversation=> code:" +
                       vorn::chat::ToString(code) + " | msg:" + text +
                       " |resp:" + ReplyText(reply) +
                       " | extra:" + (target && *target ? (*target)->Mark() : std::string());
            });
            if (!target || !*target) {
                report.Answer(kFail, nullptr, "QuitRoomStruct not use arg: CsdkChatConversation");
                return;
            }
            // A copy of the shared pointer, which keeps the record alive through the steps below
            // even if the cache evicts it meanwhile.
            const auto conversation = *target;
            if (code != kOk) {
                report.Answer(code, self->Snapshot(conversation), text);
                return;
            }
            // The quit took time, and the record may have been evicted or the store disposed
            // since. The server has then already let the user out, but the caller is told that the
            // local removal failed.
            if (!self->RemoveChatRoomByConversation(conversation)) {
                report.Answer(kFail, self->Snapshot(conversation),
                              "Topic not remove ChatRoom success");
                return;
            }
            // Answered before the cleanup, so the outcome does not depend on the hub still being
            // there. What follows drops the cached history, syncs the delete and clears the
            // connection's state for the room.
            report.Answer(kOk, self->Snapshot(conversation), "");
            auto hub = self->Hub();
            if (!hub) return;
            const auto sessionMark = conversation->SessionMark();
            if (auto history = hub->MsgHistory())
                history->HistoryRemoveCacheBySessionId(sessionMark);
            auto connection = hub->Connection();
            connection->DeleteConversationSync(sessionMark);
            if (auto quitRoom = conversation->ChatRoomStruct()) {
                // The send time is cleared under "1:" and the room id, so room "55" gives the key
                // "1:55".
                connection->SessionMarkSendTimeClean("1:" + quitRoom->RoomId());
                connection->RoomQuit(quitRoom->RoomId());
            }
        },
        std::any(conversation));
}

}  // namespace vorn::chat
