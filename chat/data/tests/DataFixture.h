/*
 * Stands in for the services around the data hub and gives its tests a controlled world to run in.
 * The fixture hands the fakes to CsdkDataService as its parts, so what the hub asks for ends up in
 * their lists, and the test reads those lists and runs the stored callbacks to play the server's
 * answer. Work passes between the SDK worker and the main thread, so a test calls Settle or
 * Advance after an action before it checks results. What reaches the game's side is collected in
 * GameSide. SetUp leaves the hub unstarted and the create and delete slots unbound, so a test
 * calls Start and the Bind methods itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/parts/CsdkDataServiceParts.h"
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/ThreadSafety.h"
#include "engine/testing/WaitUntil.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::chat::testing {

using Conversation = std::shared_ptr<CsdkChatConversation>;
using ConversationList = std::vector<Conversation>;
using HistoryRequest = zezedu::client::v2::dto::message::MessageHistoryRequest;
using HistoryResponse = zezedu::client::v2::dto::message::MessageHistoryResponse;
using PbMessage = zezedu::client::v2::dto::message::model::Message;

// The SDK log on for one scope (main thread), so its lines reach the console.
struct LogHelperScope {
    LogHelperScope() { LogHelper::SetDebug(true); }
    // Ends with Reset and does not put back an earlier debug flag, so the end of an inner scope
    // also ends the effect of an outer one.
    ~LogHelperScope() { LogHelper::Reset(); }
};

// The managers as the data layer sees them: calls are recorded, replies wait until the test
// answers them (on the main thread, as the HTTP client delivers).
class FakeConnection final : public ICsdkDataConnection {
public:
    // Both ways of asking for a profile by role share this record and one list; crossServer tells
    // which method was called.
    struct RoleQuery {
        std::string roleId, serverId;
        bool crossServer = false;
        CsdkUserMrgDelegateProxy::UserProfileCall callback;
    };
    struct UidQuery {
        std::string uid;
        OnUserProfileByUid callback;
    };
    // Holds all that the answer needs, so a post can be answered long after the call that made it,
    // and in any order among other posts.
    struct HistoryPost {
        HistoryRequest request;
        std::string mark;
        HistoryCall callback;
        std::any extra;
        CsdkMsgHistoryDp::MsgHistoryPullCall call;  // travels to the reply
        // Answers the post with the messages (code 2000 unless given).
        void Reply(const std::vector<PbMessage>& list,
                   CsdkChatCode code = CsdkChatCode::CODE_SUCCEED,
                   const std::string& text = "") const {
            // The callback runs inside Reply, on the thread that calls it. With any code other
            // than CODE_SUCCEED the list is ignored and the callback gets a null response.
            // Reply({a, b}) passes code 2000, an empty text and a response with two messages.
            auto reply = std::make_shared<HistoryResponse>();
            for (const auto& m : list) *reply->add_list() = m;
            // The request is handed over as a new copy, so a callback that changes it leaves the
            // recorded request as it was.
            callback(code, text, code == CsdkChatCode::CODE_SUCCEED ? reply : nullptr,
                     std::make_shared<HistoryRequest>(request), extra, call);
        }
    };
    struct FindPost {
        std::string groupId;
        GroupFindCall callback;
        std::any extra;
    };

    void UserProfileQueryByRoleId(const CsdkChatUserProfileFetchArg& args,
                                  CsdkUserMrgDelegateProxy::UserProfileSync callback) override {
        MutexLock lock(mutex);
        roleQueries.push_back({args.RoleId, args.ServerId, false, std::move(callback)});
    }
    void UserProfileFetchByRoleIdAndServerId(
        const CsdkChatUserProfileFetchArgForCs& args,
        CsdkUserMrgDelegateProxy::UserProfileCall callback) override {
        MutexLock lock(mutex);
        // True marks the cross-server query; UserProfileQueryByRoleId stores false in the same
        // list.
        roleQueries.push_back({args.RoleId, args.ServerId, true, std::move(callback)});
    }
    void UserProfileByUid(const std::string& uid, OnUserProfileByUid callback, bool) override {
        MutexLock lock(mutex);
        uidQueries.push_back({uid, std::move(callback)});
    }
    void SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                              const Profile&) override {
        // Note and Record take the lock themselves, so methods that go through them must not
        // already hold it.
        Note("SaveRoleMappingByUid " + roleId + " " + uid);
    }
    void History(CsdkMsgHistoryDp::MsgHistoryPullCall call, HistoryRequest request,
                 std::string mark, HistoryCall callback, std::any extra) override {
        MutexLock lock(mutex);
        // The values follow the field order of HistoryPost, not the parameter order: call comes
        // first in the signature and last in the record.
        histories.push_back({std::move(request), std::move(mark), std::move(callback),
                             std::move(extra), std::move(call)});
    }
    void DeleteConversationSync(const std::string& sessionId) override {
        Note("DeleteConversationSync " + sessionId);
    }
    void SessionMarkSendTimeClean(const std::string& sessionMark) override {
        Note("SessionMarkSendTimeClean " + sessionMark);
    }
    void GroupFind(const CsdkChatGroupFindReq& request, std::string, GroupFindCall callback,
                   std::any extra) override {
        MutexLock lock(mutex);
        // Of the request only the group id is kept, and the unnamed string argument is dropped.
        finds.push_back({request.groupId, std::move(callback), std::move(extra)});
    }
    void RoomInto(const std::string& groupId) override { Note("RoomInto " + groupId); }
    void RoomQuit(const std::string& groupId) override { Note("RoomQuit " + groupId); }
    void OnRoomIntoBack(CsdkChatCode code, const std::string& roomId, const std::string&) override {
        // The code is written as its number, so a success for room g1 is noted as "OnRoomIntoBack
        // 2000 g1". The text argument is not recorded.
        Note("OnRoomIntoBack " + std::to_string(static_cast<int>(code)) + " " + roomId);
    }
    void OnRetryRoomInto() override { Note("OnRetryRoomInto"); }
    Profile RoleMappingUserProfile(const std::string& roleId) override {
        MutexLock lock(mutex);
        // Finds only what SaveProfileByRoleID stored. SaveRoleMappingByUid just leaves a note, so
        // it does not make a role known here. An unknown role gives null.
        auto found = roleProfiles.find(roleId);
        return found == roleProfiles.end() ? nullptr : found->second;
    }
    void SaveProfileByRoleID(const Profile& profile) override {
        MutexLock lock(mutex);
        // A null profile is ignored, as its roleId could not be read. A second save for the same
        // role replaces the first.
        if (profile) roleProfiles[profile->roleId] = profile;
    }
    void SessionMarkSendTimeStamp(const std::string& sessionMark, int64_t) override {
        // The time is left out of the note, so a test can match the whole string without knowing
        // the clock.
        Note("SessionMarkSendTimeStamp " + sessionMark);
    }
    void MessageSend(SendRequest request, std::string mark, SendCall callback,
                     std::any extra) override {
        // Request and callback are wrapped in std::any with their exact types, so a test reads
        // them back with Request<SendRequest>() and Callback<SendCall>().
        Record("MessageSend", mark, std::move(request), std::move(callback), std::move(extra));
    }
    void MessageNew(NewRequest request, std::string mark, NewCall callback,
                    std::any extra) override {
        Record("MessageNew", mark, std::move(request), std::move(callback), std::move(extra));
    }
    void GroupListRemoteCall(GroupListCall callback, std::any extra) override {
        // There is no request here, so the stored any is empty and Request<T>() on this post
        // throws std::bad_any_cast.
        Record("GroupListRemoteCall", "", {}, std::move(callback), std::move(extra));
    }
    void GroupCreate(const CsdkChatGroupCreateReq& request, std::string mark,
                     GroupCreateCall callback, CsdkChatRoomDp::ChartRoomJoin onJoin,
                     CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) override {
        // The join and create handlers are kept in typed fields beside the reply callback, so a
        // test can run each of the three by itself.
        Record("GroupCreate", mark, request, std::move(callback), std::move(extra),
               std::move(onJoin), std::move(onCreate));
    }
    void GroupJoin(const CsdkChatGroupJoinReq& request, std::string mark, GroupJoinCall callback,
                   CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate,
                   std::any extra) override {
        Record("GroupJoin", mark, request, std::move(callback), std::move(extra), std::move(onJoin),
               std::move(onCreate));
    }
    void GroupQuit(const CsdkChatGroupQuitReq& request, std::string mark, GroupQuitCall callback,
                   std::any extra) override {
        Record("GroupQuit", mark, request, std::move(callback), std::move(extra));
    }
    void ChatRoomMembers(const CsdkChatRoomMemberReq& request, GroupMembersCall callback,
                         std::any extra) override {
        Record("ChatRoomMembers", "", request, std::move(callback), std::move(extra));
    }
    void GroupUpdateData(const CsdkChatGroupDataReq& request, GroupDataCall callback,
                         std::any extra) override {
        Record("GroupUpdateData", "", request, std::move(callback), std::move(extra));
    }
    void GroupDismiss(const CsdkChatRoomDismissArg& request, GroupDismissCall callback) override {
        Record("GroupDismiss", "", request, std::move(callback), {});
    }
    void SetConvatsationTop(const CsdkChatConversation&, int32_t status,
                            SessionSortCall callback) override {
        // The stored request is the bare status, read with Request<int32_t>(). The conversation is
        // not recorded.
        Record("SetConvatsationTop", "", status, std::move(callback), {});
    }
    void LoadBlockFriendsByCall(const CsdkChatFriendArgs& args, BlockedListCall callback,
                                std::any extra) override {
        Record("LoadBlockFriendsByCall", "", args, std::move(callback), std::move(extra));
    }
    void FriendSelfApplyList(ApplyListCall callback) override {
        Record("FriendSelfApplyList", "", {}, std::move(callback), {});
    }
    void OnAcceptAllFriendApply(const std::vector<std::string>& actTokens,
                                AgreeAllCall callback) override {
        // The request is the token list itself, read with Request<std::vector<std::string>>().
        Record("OnAcceptAllFriendApply", "", actTokens, std::move(callback), {});
    }
    void OnRefusedAllFriendApply(const std::vector<std::string>& actTokens,
                                 RefuseAllCall callback) override {
        Record("OnRefusedAllFriendApply", "", actTokens, std::move(callback), {});
    }

    // A post of the operations above: its request (or argument record), callback and extra.
    struct AnyPost {
        // The op is the name of the method that made the post and decides which types the any
        // fields hold. A cast needs the exact type: Request<int64_t>() on a SetConvatsationTop
        // post throws, since an int32_t is stored. Both accessors return copies, so a post can be
        // read and answered more than once.
        std::string op, mark;
        std::any request, callback, extra;
        CsdkChatRoomDp::ChartRoomJoin onJoin;
        CsdkChatRoomDp::ChartRoomCreate onCreate;
        template <class T>
        T Request() const {
            return std::any_cast<T>(request);
        }
        template <class T>
        T Callback() const {
            return std::any_cast<T>(callback);
        }
    };
    // Returns copies in the order the posts arrived, or an empty list for an op that was not
    // called. The test then runs callbacks with the lock released, so a callback may call the
    // connection again. Answered posts stay in the list, so the index of an earlier post does not
    // shift.
    std::vector<AnyPost> Posts(const std::string& op) {
        MutexLock lock(mutex);
        std::vector<AnyPost> found;
        for (const auto& p : posts)
            if (p.op == op) found.push_back(p);
        return found;
    }
    std::string AuthProductId() const override { return "p1"; }
    // The same server id that Start gives the signed-in user and Message gives its sender, so by
    // default all of them are on one server.
    std::string AuthServerId() const override { return "9"; }

    void Note(std::string call) {
        MutexLock lock(mutex);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> Calls() {
        MutexLock lock(mutex);
        return calls;
    }
    int CountCalls(const std::string& call) {
        MutexLock lock(mutex);
        int n = 0;
        // Counts whole-string matches, each adding 1. After two entries into room g1, "RoomInto
        // g1" counts 2 and "RoomInto" alone counts 0.
        for (const auto& c : calls) n += c == call;
        return n;
    }
    void ClearCalls() {
        // Empties only the notes; posts, queries and histories keep growing for the whole test.
        MutexLock lock(mutex);
        calls.clear();
    }
    std::vector<RoleQuery> RoleQueries() {
        MutexLock lock(mutex);
        return roleQueries;
    }
    std::vector<UidQuery> UidQueries() {
        MutexLock lock(mutex);
        return uidQueries;
    }
    std::vector<HistoryPost> Histories() {
        MutexLock lock(mutex);
        return histories;
    }
    std::vector<FindPost> Finds() {
        MutexLock lock(mutex);
        return finds;
    }

private:
    // The any parameters take a value of any copyable type, which lets operations with different
    // requests and callbacks share one list. Operations without join and create handlers leave
    // those two at nullptr.
    void Record(std::string op, std::string mark, std::any request, std::any callback,
                std::any extra, CsdkChatRoomDp::ChartRoomJoin onJoin = nullptr,
                CsdkChatRoomDp::ChartRoomCreate onCreate = nullptr) {
        MutexLock lock(mutex);
        posts.push_back({std::move(op), std::move(mark), std::move(request), std::move(callback),
                         std::move(extra), std::move(onJoin), std::move(onCreate)});
    }

    // Guards every list and map below. The accessors return copies made under it, so a test can
    // read them while other threads still add calls.
    Mutex mutex;
    std::vector<AnyPost> posts GUARDED_BY(mutex);
    std::map<std::string, Profile> roleProfiles GUARDED_BY(mutex);
    std::vector<std::string> calls GUARDED_BY(mutex);
    std::vector<RoleQuery> roleQueries GUARDED_BY(mutex);
    std::vector<UidQuery> uidQueries GUARDED_BY(mutex);
    std::vector<HistoryPost> histories GUARDED_BY(mutex);
    std::vector<FindPost> finds GUARDED_BY(mutex);
};

// The chat-room service: joins and quits wait for the test's answer.
class FakeChatRoom final : public ICsdkDataChatRoom {
public:
    // Copies the needed arguments, because the join argument is only a reference for the length of
    // the call while the reply may come much later.
    struct JoinPost {
        std::string roomType, customId, title;
        JoinReply reply;
        CsdkChatRoomDp::ChartRoomJoin onJoin;
        CsdkChatRoomDp::ChartRoomCreate onCreate;
        std::any extra;
    };
    struct QuitPost {
        std::string roomId;
        QuitReply reply;
        std::any extra;
    };

    void Join(const CsdkChatRoomJoinArg& args, JoinReply reply,
              CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate,
              std::any extra) override {
        // No lock is taken, so Join and QuitRoomStruct must run on the main thread, where the test
        // reads the lists.
        joins.push_back({args.RoomType(), args.CustomId, args.Title, std::move(reply),
                         std::move(onJoin), std::move(onCreate), std::move(extra)});
    }
    void QuitRoomStruct(const CsdkChatRoomStruct& room, QuitReply reply, std::any extra) override {
        quits.push_back({room.RoomId(), std::move(reply), std::move(extra)});
    }
    // Does nothing and drops the callback, so a test must not wait for an answer to it.
    void SetConversationTop(std::shared_ptr<CsdkChatConversation>, int32_t,
                            CsdkRecentConversationDp::CsdkSetTopCallback) override {}
    void TryGroupCreate(const CsdkChatRoomCreatArg& args) override {
        // Only the custom id is kept, behind a word for the operation: a create for c1 reads
        // "create c1" in Replays().
        Note("create " + args.CustomId);
    }
    void TryGroupJoin(const CsdkChatRoomJoinArg& args) override { Note("join " + args.CustomId); }
    void TryGroupQuit(const CsdkChatRoomQuitArg& args) override { Note("quit " + args.CustomId); }

    void Note(std::string call) {
        // Unlike joins and quits, this list is locked, so the Try calls may be recorded from any
        // thread.
        MutexLock lock(mutex);
        replays.push_back(std::move(call));
    }
    std::vector<std::string> Replays() {
        MutexLock lock(mutex);
        return replays;
    }

    // Main thread only.
    std::vector<JoinPost> joins;
    std::vector<QuitPost> quits;

private:
    Mutex mutex;
    std::vector<std::string> replays GUARDED_BY(mutex);
};

// Keeps no messages. Calls become short lines made of a verb and, where there is one, the session
// id, so a test can check their order by comparing strings.
class FakeHistory final : public ICsdkChatMsgHistory {
public:
    struct Reset {
        std::string sessionId;
        ResetCacheCall reset;
    };
    void HistoryPull(const std::string& sessionId, int32_t, CsdkHistoryMsgArg,
                     CsdkMsgHistoryDp::MsgHistoryPullCall) override {
        // The pull callback is dropped, so a pull is recorded but gets no answer.
        calls.push_back("pull " + sessionId);
    }
    void HistoryMsgCacheLoad4ResetCache(CsdkMsgHistoryDp::MsgHistoryPullCall,
                                        const std::string& sessionId, bool,
                                        ResetCacheCall reset) override {
        calls.push_back("reset " + sessionId);
        // A reset shows up in both lists: in calls for its order among the other calls, and here
        // with its continuation, which stays pending until the test runs it.
        resets.push_back({sessionId, std::move(reset)});
    }
    void HistoryRemoveCacheBySessionId(const std::string& sessionId) override {
        calls.push_back("remove " + sessionId);
    }
    void HistoryCacheAppend(const std::string& sessionId, const MsgList& messages, bool) override {
        // Records how many messages came, not which ones: two messages for "0:u1" give "append
        // 0:u1 2".
        calls.push_back("append " + sessionId + " " + std::to_string(messages.size()));
    }
    void HistoryCachePopSelf(const std::string& sessionId, const Conversation&,
                             std::shared_ptr<CsdkMsgStruct>) override {
        calls.push_back("pop " + sessionId);
    }
    // Answers as a session without a cached last message, whatever was appended before.
    std::shared_ptr<CsdkMsgStruct> GetLastSeq(const std::string&) const override { return nullptr; }
    void ClearMemCache() override { calls.push_back("clear"); }

    // Main thread only.
    std::vector<std::string> calls;
    std::vector<Reset> resets;
};

// Turns each package into one string and keeps the last session list, both under the lock, so they
// can be delivered from any thread.
class FakeObserver final : public ICsdkMsgObserveMrg {
public:
    void OnMsgObserverRt(CsdkChatCode code,
                         const zezedu::client::v2::dto::message::model::MessagePackage& pkg,
                         const std::string& text) override {
        MutexLock lock(mutex);
        // The parts are joined by single spaces: code 2000, session "0:u1" and text "ok" give
        // "2000 0:u1 ok". An empty text still leaves the space at the end.
        packages.push_back(std::to_string(static_cast<int>(code)) + " " + pkg.sessionid() + " " +
                           text);
    }
    void CheckSessionList(SessionList list) override {
        MutexLock lock(mutex);
        // Replaces the previous list, so Sessions() shows only the latest check.
        sessions = std::move(list);
    }
    std::vector<std::string> Packages() {
        MutexLock lock(mutex);
        return packages;
    }
    SessionList Sessions() {
        MutexLock lock(mutex);
        return sessions;
    }

private:
    Mutex mutex;
    std::vector<std::string> packages GUARDED_BY(mutex);
    SessionList sessions GUARDED_BY(mutex);
};

// Unlike the connection, it answers at once with success, inside the call itself, so code after
// Send sees the callback already done.
class FakeSender final : public ICsdkChatMessageSender {
public:
    void Send(std::shared_ptr<CsdkMessage>, CsdkMsgSendDp::MsgSendCall callback,
              bool resend) override {
        // Only the resend flag is kept, one entry per Send; system messages are answered but leave
        // no entry.
        sends.push_back(resend);
        if (callback) callback(CsdkChatCode::CODE_SUCCEED, "sent", nullptr);
    }
    void SendSystemMessage(std::shared_ptr<CsdkMessage>, LocalMessageCall callback) override {
        if (callback) callback(CsdkChatCode::CODE_SUCCEED, "stored");
    }
    std::vector<bool> sends;  // main thread only
};

// Blocks nobody at first. A test puts uids straight into blocked, and the change counts from the
// next check on. There is no lock, so change it only while no other thread is checking.
class FakeFilter final : public ICsdkSenderFilter {
public:
    bool ShieldCheckByUidIsNotEmpty() const override { return !blocked.empty(); }
    bool ShieldCheckByUid(const std::string& uid) const override { return blocked.count(uid) != 0; }
    std::set<std::string> blocked;
};

// What the game's watchers and slots received, on the main thread.
struct GameSide {
    // One entry for each notification, so lists.size() counts the notifications and lists.back()
    // is the newest list.
    std::vector<ConversationList> lists;
    struct Answer {
        CsdkChatCode code;
        Conversation conversation;
        std::string text;
    };
    // Each of these fills only after its own Bind method was called: BindCreate, BindCrossCreate
    // or BindDelete.
    std::vector<Answer> creates, crossCreates, deletes;
    std::vector<std::pair<CsdkRecentConversationOp, Conversation>> resets;
};

// An engine on a manual clock, the SDK worker and hand-off, the timer service, in-memory
// preferences, and a hub whose parts are fakes.
struct DataFixture : ::testing::Test {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    // Built from the clock, so the clock must stay declared above it. The test keeps the same
    // clock and moves the engine's time through it.
    engine::Engine engine{clock};
    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    std::shared_ptr<FakeChatRoom> chatRoom = std::make_shared<FakeChatRoom>();
    std::shared_ptr<FakeHistory> history = std::make_shared<FakeHistory>();
    std::shared_ptr<FakeFilter> filter = std::make_shared<FakeFilter>();
    std::shared_ptr<FakeObserver> observer = std::make_shared<FakeObserver>();
    std::shared_ptr<FakeSender> sender = std::make_shared<FakeSender>();
    GameSide game;

    // The engine services and the worker are set up first, then the parts, then the watchers. The
    // parts must be in place before a test first reaches for the hub.
    void SetUp() override {
        engine::PlayerPreferences::OpenInMemory();
        runtime::VSLoom::Initialize();
        runtime::ThreadActionWorker::Init();
        runtime::VornDTimerGlobalMrg::Instance()->InitMainThread();
        CsdkStaticSetting::ResetToDefaults();
        CsdkConversationReadSeqStroage::ResetForTests();
        CsdkDataServiceParts parts;
        // Each factory captures a shared pointer to the fake, not the fixture. The hub therefore
        // works on the same object that the test inspects, and the fake lives as long as the
        // factory does.
        parts.connection = [c = connection] { return c; };
        parts.chatRoom = [r = chatRoom](CsdkDataServiceParts::Hub) { return r; };
        parts.history = [h = history](CsdkDataServiceParts::Hub) { return h; };
        parts.senderFilter = [f = filter] { return f; };
        parts.msgObserver = [o = observer](CsdkDataServiceParts::Hub) { return o; };
        parts.sender = [s = sender](CsdkDataServiceParts::Hub, bool) { return s; };
        CsdkDataService::SetParts(std::move(parts));
        // The handler captures this, so it must not outlive the fixture; TearDown cleans this
        // delegate and the one bound below.
        CsdkRecentConversationDp::AddRecentConversationObserve(
            [this](const CsdkChatCode&, const CsdkRecentConversationOp&,
                   const ConversationList& list,
                   const std::string&) { game.lists.push_back(list); });
        CsdkMsgObserverDp::BindRcMsgReceiveHandler(
            [this](const CsdkChatCode&, const CsdkRecentConversationOp& op, const Conversation& c,
                   const CsdkMsgObserverDp::MsgList&, const std::string&) {
                // Keeps only the operation and the conversation; code, messages and text are
                // dropped.
                game.resets.push_back({op, c});
            });
    }

    void TearDown() override {
        // The hub is disposed first and Settle follows, so jobs still queued run while the fakes,
        // the handlers and the timer service exist. Cleaning the delegates earlier would take the
        // handlers away from those last jobs.
        Hub()->Dispose();
        Settle();
        CsdkDataService::ResetParts();
        CsdkRecentConversationDp::CleanDelegate();
        CsdkMsgObserverDp::CleanDelegate();
        CsdkGroupDelegateProxy::CleanDelegate();
        CsdkChatRoomDp::CleanDelegate();
        VCEventCenter::Instance()->ClearAll();
        // The check covers a test in which the timer service is already gone.
        if (auto timer = runtime::VornDTimerGlobalMrg::Existing()) timer->Dispose();
        runtime::VornDTimerGlobalMrg::Release();
        // Cleared here as well as in SetUp, so read positions neither come in from an earlier test
        // nor go on to the next.
        CsdkConversationReadSeqStroage::ResetForTests();
    }

    static std::shared_ptr<CsdkDataService> Hub() { return CsdkDataService::Instance(); }
    static std::shared_ptr<CsdkChatConversationTopic> Topic() { return Hub()->Topic(); }

    // Starts the hub for the user uid "500" of server "9".
    void Start() {
        // Not part of SetUp, so a test can bind slots, change settings or prepare the fakes before
        // the hub starts.
        Hub()->OnStart();
        auto profile = std::make_shared<CsdkChatUserProfile>();
        profile->uid = "500";
        profile->serverId = "9";
        profile->roleId = "r500";
        Hub()->UpdateSelfProfile(profile);
        // The local id is built from the profile above: server "9", a dot and role "r500". Keep
        // the two in step when changing either.
        Hub()->SetLocalUserUid("9.r500");
    }

    // Waits until every job queued to the SDK worker so far, and the jobs those queue, ran.
    static void DrainWorker() {
        // A marker job shows that the jobs queued before it have run, but not the ones they queued
        // in turn. With jobs A, B and C, where A queues B and B queues C, the first marker waits
        // for A, the second for B and the third for C.
        for (int round = 0; round < 3; ++round) {
            // Shared with the job, because a wait that times out leaves this function while the
            // job may still run and write the flag.
            auto done = std::make_shared<std::atomic<bool>>(false);
            runtime::ThreadActionWorker::Add([done] { done->store(true); }, "DrainWorker");
            // A failed assertion returns from this function only; the caller goes on, with the
            // test marked as failed.
            ASSERT_TRUE(vorn::testing::WaitUntil([&] { return done->load(); }));
        }
    }
    // Worker jobs and main-thread deliveries until nothing is left, without moving time.
    void Settle() {
        // Worker jobs post to the main thread and main-thread handlers queue new worker jobs, so
        // the two take turns. Three rounds carry a chain through three passes on each side; a test
        // with a longer chain calls Settle again.
        for (int round = 0; round < 3; ++round) {
            DrainWorker();
            engine.RunFrame();
        }
    }
    // Moves time on and runs what became due.
    void Advance(double seconds) {
        // Time jumps in one step. Advance(1.0) runs one frame at the new time and three more in
        // Settle, not one for each quarter of a second; call FramePass four times for that.
        clock->Advance(seconds);
        engine.RunFrame();
        Settle();
    }
    // One period of the frame-notify worker, and its jobs.
    void FramePass() { Advance(0.25); }

    // --- the game's slots -----------------------------------------------------------------
    CsdkRecentConversationDp::RcSlot::Ticket BindCreate() {
        // Until this is called, create results do not reach game.creates. The ticket of the
        // binding goes to the caller.
        return CsdkRecentConversationDp::BindCreateRc(
            [this](const CsdkChatCode& c, const Conversation& conv, const std::string& t) {
                game.creates.push_back({c, conv, t});
            });
    }
    CsdkRecentConversationDp::RcSlot::Ticket BindCrossCreate() {
        // Cross-server creates have a slot and a list of their own, so a test that binds both can
        // tell which path an answer took.
        return CsdkRecentConversationDp::BindCreateCrossServerSingleRc(
            [this](const CsdkChatCode& c, const Conversation& conv, const std::string& t) {
                game.crossCreates.push_back({c, conv, t});
            });
    }
    CsdkRecentConversationDp::RcSlot::Ticket BindDelete() {
        return CsdkRecentConversationDp::BindDeleteRc(
            [this](const CsdkChatCode& c, const Conversation& conv, const std::string& t) {
                game.deletes.push_back({c, conv, t});
            });
    }
};

// --- records ---------------------------------------------------------------------------------

inline std::shared_ptr<CsdkChatUserProfile> Profile(const std::string& uid,
                                                    const std::string& roleId,
                                                    const std::string& serverId) {
    // Only the three ids are set; the other fields keep their defaults, and each call makes a new
    // object.
    auto p = std::make_shared<CsdkChatUserProfile>();
    p->uid = uid;
    p->roleId = roleId;
    p->serverId = serverId;
    return p;
}

// The type is the last parameter and has a default, so a test names it only when the kind of room
// matters.
inline CsdkChatGroupResp Room(const std::string& groupId, const std::string& customId,
                              const std::string& type = "world") {
    CsdkChatGroupResp r;
    r.groupId = groupId;
    r.customId = customId;
    r.type = type;
    return r;
}

// Derives the remaining fields from the arguments, so a test can predict them. Message("7", 5) has
// client id "c7", time 1005, sender "u1" with role "ru1" on server "9". Time grows with the
// sequence, so sorting by either gives the same order.
inline PbMessage Message(const std::string& msgId, int64_t sequence,
                         const std::string& fromUid = "u1", const std::string& type = "VT:text") {
    PbMessage m;
    m.set_msgid(msgId);
    m.set_sequence(sequence);
    m.set_msgtype(type);
    m.set_clientmsgid("c" + msgId);
    m.set_time(1000 + sequence);
    m.mutable_fromuser()->set_uid(fromUid);
    m.mutable_fromuser()->set_roleid("r" + fromUid);
    m.mutable_fromuser()->set_serverid("9");
    return m;
}

// The SDK-side counterpart of Message: Msg("7", 5) has the same id, sequence, type and time 1005
// as Message("7", 5), but no sender or client id is set.
inline std::shared_ptr<CsdkMsgStruct> Msg(const std::string& msgId, int64_t sequence) {
    auto m = std::make_shared<CsdkMsgStruct>();
    m->msgId = msgId;
    m->sequence = sequence;
    m->msgType = "VT:text";
    m->time = 1000 + sequence;
    return m;
}

}  // namespace vorn::chat::testing
