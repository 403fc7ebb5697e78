#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/store/CsdkConversationReport.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/cache/VLRUCache.h"

namespace vorn::chat {

// Session mark to conversation.
using CsdkChatConversationLru =
    runtime::VLRUCache<std::string, std::shared_ptr<CsdkChatConversation>>;
// Client mark to session mark.
using CsdkConversationMappingLru = runtime::VLRUCache<std::string, std::string>;

// The recent-conversation store: one bounded least-recently-used cache per conversation kind
// (single, chat room, custom) keyed by session mark, and one cache from client mark to session
// mark. It answers lookups, lists the live conversations, records each one's newest message,
// creates and removes conversations, fetches chat rooms' snapshots, and tells the game's
// recent-conversation watchers when the list changed (coalesced through the hub's frame-notify
// worker).
//
// Threads: used from the main thread (the game, HTTP completions), the SDK worker (frame jobs,
// received messages) and socket threads (hub events). The cached conversations are the store's
// own records: every read and write of their fields, and every check-then-set of a cache, runs
// under the record lock, which is never held while calling out. The game only ever receives
// copies (Snapshot): listings, watcher lists, create and delete results. Operations that return
// a conversation return the cached record, for the data layer; its fields are read and written
// through Edit. Completions and jobs hold the store by shared ownership and change nothing once
// it is disposed; a late completion puts a conversation back only while it is still the cached
// record.
class CsdkChatConversationTopic : public std::enable_shared_from_this<CsdkChatConversationTopic> {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using ConversationList = std::vector<Conversation>;
    using Conf = std::shared_ptr<CsdkChatConversationConf>;
    using ConversationCall = std::function<void(CsdkChatCode, Conversation, std::string)>;
    using GroupRecord = std::shared_ptr<CsdkChatGroupResp>;
    using HistoryResponse = zezedu::client::v2::dto::message::MessageHistoryResponse;
    using HistoryRequest = zezedu::client::v2::dto::message::MessageHistoryRequest;

    static constexpr const char* kStoppedText = ICsdkDataContext::kNotStartedText;

    // groupSize is accepted and not used; a size of 0 or less means 255.
    CsdkChatConversationTopic(std::weak_ptr<ICsdkDataContext> hub, int32_t singleSize,
                              int32_t chatRoomSize, int32_t groupSize, int32_t customSize);

    // --- the game's copies and the data layer's edits -----------------------------------
    // A copy that shares nothing the store writes; null for null.
    Conversation Snapshot(const Conversation& conversation) const;
    ConversationList Snapshots(const ConversationList& conversations) const;
    // Runs f(conversation) under the record lock; f must not call out.
    template <class F>
    auto Edit(const Conversation& conversation, F&& f) const {
        vorn::MutexLock lock(m_records);
        return f(*conversation);
    }

    // --- lookups (cached records) -------------------------------------------------------
    // By client mark; Custom and other types give null. A soft-deleted one only with
    // coverDiscard.
    Conversation Query(bool coverDiscard, CsdkChatConversationType type,
                       const std::string& targetId, bool isCrossServer, const std::string& uid,
                       const std::string& targetType);
    // The live conversation of a client mark in the cache of its type.
    Conversation QueryByMark(CsdkChatConversationType type, const std::string& mark);
    // By session mark in the cache of its type, soft-deleted ones included.
    Conversation QueryBySessionMark(CsdkChatConversationType type, const std::string& sessionMark);
    // Chat rooms, then singles, then customs; soft-deleted ones included; recency unchanged.
    Conversation RecentConversationBySessionMark(const std::string& sessionMark) const;
    Conversation ChatRoomBySessionId(const std::string& sessionMark);
    Conversation SingleBySessionId(const std::string& sessionMark);
    Conversation CustomBySessionId(const std::string& sessionMark);
    // The live conversations: chat rooms, singles, customs, each cache in first-insertion order;
    // those whose session mark's second part is "0" (or missing) are left out.
    ConversationList All() const;
    ConversationList AllChatRoom() const;
    // Every single conversation, soft-deleted ones included.
    ConversationList AllSingle() const;

    // --- updates --------------------------------------------------------------------------
    // A newest message that arrived or was sent: a message with sequence 0 changes the
    // description and time only, one with a lower sequence than the newest changes nothing; the
    // watchers hear of it at once, unless the caller reports a whole pass of updates itself
    // (NotifyNewMsgAllAndSave).
    void UpdateNewestConversationByMsgStruct(const Conversation& conversation,
                                             std::shared_ptr<CsdkMsgStruct> msg,
                                             bool notify = true);
    // Sets the conversation back into the cache of its type.
    void UpdateNewestConversation(const Conversation& conversation);
    // The same for a live conversation.
    void UpdateConversationAndSave(const Conversation& conversation, const std::string& key = {});
    // Reports the listing to the watchers at once.
    void NotifyNewMsgAllAndSave(const std::string& key = {});
    // Marks the newest message (status 1) when its id is msgId.
    void UpdateNewestConversationByMsgStructWithOut(const Conversation& conversation,
                                                    const std::string& msgId);
    // Sets the status, puts a live conversation back and refreshes the list ("00.Refresh").
    void NotifyFrameRefreshANewStatus(const Conversation& conversation, int32_t status);
    // Removes the chat-room entry with the empty key.
    void RemoveLru();
    bool TryConsumeTopicByRedPointPath(const std::string&) const { return false; }
    void TryCollapseTopicByRedPointPath(const std::string&, bool) const {}
    // Empties the three conversation caches (the mapping stays); later completions and jobs
    // change nothing.
    void Dispose();
    bool IsDisposed() const;

    // --- creation -------------------------------------------------------------------------
    // The game's create; the outcome goes to the report.
    void CreateAsync(CsdkChatConversationType type, const std::string& targetId,
                     const std::string& serverId, std::shared_ptr<CsdkChatConversationArgs> args,
                     Conf conf, CsdkConversationReport report);
    void CreateAsyncForCrossServerSingle(const std::string& serverId, const std::string& roleId,
                                         Conf conf, CsdkConversationReport report);
    void CreateSingleByRoleId(const std::string& roleId, const std::string& serverId, Conf conf,
                              CsdkConversationReport report);
    void CreateChatRoomByRemote(const std::string& customId,
                                std::shared_ptr<CsdkChatRoomConversationArgs> args,
                                CsdkChatRoomDp::ChartRoomJoin onJoin,
                                CsdkChatRoomDp::ChartRoomCreate onCreate, Conf conf,
                                CsdkConversationReport report);
    // An existing conversation of the uid is replaced.
    void CreateSingleByUid(const std::string& uid, Conf conf, ConversationCall completion,
                           CsdkConversationReport report = {});
    void PullChatRoomByRoomId(const std::string& roomId, Conf conf, ConversationCall completion,
                              CsdkConversationReport report = {});
    // An existing custom conversation of the id is replaced.
    void CreateSystem(CsdkChatConversationType type, const std::string& id, Conf conf,
                      ConversationCall completion, CsdkConversationReport report = {});
    // Stores the conversation of a group record, requests its snapshot and enters the room.
    Conversation AddChatRoomByResp(CsdkChatConversationType type, const CsdkChatGroupResp& record,
                                   Conf conf);
    // The same, then a history reset and the callbacks.
    void AddChatRoomByRespAndResetHistory(CsdkChatConversationType type,
                                          const CsdkChatGroupResp& record,
                                          CsdkChatRoomDp::ChartRoomJoin onJoin,
                                          CsdkChatRoomDp::ChartRoomCreate onCreate, Conf conf,
                                          CsdkConversationReport report = {});
    void AddChatRoomAndRestHistoryAndRoomInto(const CsdkChatGroupResp& record);
    // The rooms the server lists: rooms no longer listed are removed, every listed one is added.
    void UpdateChatRoomByRemoteList(const std::vector<GroupRecord>& records);
    void LoadByLocal(const ConversationList& conversations);

    // --- removal --------------------------------------------------------------------------
    // The game's delete; the outcome goes to the report.
    void DeleteAsync(CsdkChatConversationType type, const std::string& mark,
                     CsdkConversationReport report);
    // Soft deletes (status -1); false when the conversation is not cached.
    bool RemoveChatRoomByConversation(const Conversation& conversation);
    bool RemoveSingleByConversation(const Conversation& conversation);
    bool RemoveChatRoomBySessionId(CsdkChatConversationType type, const std::string& sessionMark,
                                   const std::string& mark);
    bool RemoveChatRoomByResp(CsdkChatConversationType type, const CsdkChatGroupResp& record);

    // --- snapshots ------------------------------------------------------------------------
    void Try2AppendConversationMsgSnapShoot(const Conversation& conversation);
    // first: the request went out before the conversation had a newest message.
    void OnAppendConversationMsgSnapShoot(CsdkChatCode code, const std::string& text,
                                          const std::shared_ptr<HistoryResponse>& reply,
                                          const std::shared_ptr<HistoryRequest>& request,
                                          const std::any& extra, bool first);
    // An update snapshot of every chat room (the block list changed).
    void UpdateChatRoomSnapShoot();
    void Try2UpdateConversationMsgSnapShoot(const Conversation& conversation);
    void OnUpdateConversationMsgSnapShoot(CsdkChatCode code, const std::string& text,
                                          const std::shared_ptr<HistoryResponse>& reply,
                                          const std::shared_ptr<HistoryRequest>& request,
                                          const std::any& extra);
    void TryFrameNotifyUpdate(const Conversation& conversation);
    void TryFrameRestUpdate(const Conversation& conversation);

    // --- read positions -------------------------------------------------------------------
    // The read position kept for the session mark, when one is.
    std::optional<int64_t> StoredReadSeq(const std::string& sessionMark) const;
    // Raises the conversation's read position to sequence (never lowers it) and keeps the
    // result for the signed-in user. False when there is no own profile to keep it under (the
    // position moves all the same) or the store is disposed.
    bool KeepReadSeq(const Conversation& conversation, int64_t sequence);
    // What the signed-in role sent was read when it was written: the read position moves up to
    // the newest of its messages among these, and is kept. Every road that brings messages to a
    // conversation (pushes, the catch-up, history pages, snapshots) hands them here, so that a
    // role's own messages never count as unread.
    void ReadOwnMessages(const Conversation& conversation,
                         const std::vector<std::shared_ptr<CsdkMsgStruct>>& messages);

    // --- sizes (tests) --------------------------------------------------------------------
    int32_t SingleCount() const { return _lruSingle.Count(); }
    int32_t ChatRoomCount() const { return _lruChatRoom.Count(); }
    int32_t CustomCount() const { return _lruCustomRoom.Count(); }
    int32_t MappingCount() const { return _mapping.Count(); }

private:
    std::shared_ptr<ICsdkDataContext> Hub() const { return m_hub.lock(); }
    CsdkChatConversationLru* CacheOf(CsdkChatConversationType type);
    // Stores a conversation just made, at its kept read position: every road that makes one, so
    // that a conversation made again (evicted, or by a push) keeps its unread count. False once
    // the store is disposed; the record lock is released when it returns, so that the caller
    // answers its waiters without it (they may take their own locks and then the store's).
    bool StoreNew(CsdkChatConversationType type, const Conversation& conversation,
                  const std::string& mark) EXCLUDES(m_records);
    // Stores the record under its session mark and its client mark in the mapping.
    void Put(CsdkChatConversationType type, const Conversation& conversation,
             const std::string& mark) REQUIRES(m_records);
    // Puts the conversation back only while it is the cached record of its session mark.
    bool PutBackIfCached(const Conversation& conversation) REQUIRES(m_records);
    Conversation LiveSingleByRole(const std::string& serverId, const std::string& roleId)
        REQUIRES(m_records);
    ConversationList AllLocked() const REQUIRES(m_records);
    void SetNewestLocked(const Conversation& conversation,
                         const std::shared_ptr<CsdkMsgStruct>& msg) REQUIRES(m_records);

    // Queues the list refresh under the frame mark; the job reports the listing at its time.
    void FrameRefresh(const std::string& frameMark);
    // The same, and the follow-up runs after the refresh. Follow-ups wait in a list of their
    // own: the coalesced job runs every one that waits, so none is lost to a later job; Dispose
    // runs those still waiting with stopped set.
    using AfterRefresh = std::function<void(bool stopped)>;
    void FrameRefresh(const std::string& frameMark, AfterRefresh after);
    void ReportAll() const;
    void ReportList(const ConversationList& conversations) const;

    void CreateSingleByRole(const std::string& roleId, const std::string& serverId, Conf conf,
                            CsdkConversationReport report, bool crossServer);
    void OnCreateChatRoomByRemote(
        CsdkChatCode code, const std::string& text,
        const std::shared_ptr<zezedu::client::v2::dto::group::GroupJoinResponse>& reply,
        const std::any& extra, CsdkChatRoomDp::ChartRoomJoin onJoin,
        CsdkChatRoomDp::ChartRoomCreate onCreate, const CsdkConversationReport& report);
    void DeleteSingle(const std::string& mark, const CsdkConversationReport& report);
    void DeleteChatRoom(const Conversation& conversation, const CsdkConversationReport& report);

    // The reply's messages that the snapshot keeps (blocked senders dropped), newest first.
    std::vector<std::shared_ptr<CsdkMsgStruct>> SnapshotMessagesOf(
        const std::shared_ptr<HistoryResponse>& reply,
        const std::shared_ptr<HistoryRequest>& request) const;

    const std::weak_ptr<ICsdkDataContext> m_hub;
    vorn::Mutex m_afterMutex;
    std::vector<AfterRefresh> m_afterRefresh GUARDED_BY(m_afterMutex);
    mutable vorn::Mutex m_records;
    bool m_disposed GUARDED_BY(m_records) = false;
    // Rooms without a kept read position whose first snapshot is on its way: their read
    // position follows their newest message until it answers, so they count nothing unread.
    std::set<Conversation> m_firstSnapshotDue GUARDED_BY(m_records);
    CsdkChatConversationLru _lruSingle;
    CsdkChatConversationLru _lruChatRoom;
    CsdkChatConversationLru _lruCustomRoom;
    CsdkConversationMappingLru _mapping;
};

}  // namespace vorn::chat
