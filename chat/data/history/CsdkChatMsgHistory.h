#pragma once

#include <any>
#include <memory>
#include <string>

#include "chat/data/history/CsdkMsgHistoryMemCache.h"
#include "chat/data/parts/ICsdkChatMsgHistory.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "client/v2/dto/message/message_dto.pb.h"

namespace vorn::chat {

// The data layer's message history: answers the game's history pulls page by page from the
// memory cache when it holds the conversation and from the chat service otherwise, reloads a
// conversation's cache from the server on request, and is the door to the cache for the rest
// of the data layer. Chat-room pages leave out blocked senders.
//
// Threads: pulls on the caller's thread (a page served from the cache answers at once there),
// replies where the HTTP client delivers them (the main thread). The only state is the memory
// cache, which locks itself; no lock is held while a callback runs.
class CsdkChatMsgHistory final : public ICsdkChatMsgHistory,
                                 public std::enable_shared_from_this<CsdkChatMsgHistory> {
public:
    using Msg = std::shared_ptr<CsdkMsgStruct>;
    using HistoryRequest = zezedu::client::v2::dto::message::MessageHistoryRequest;
    using HistoryResponse = zezedu::client::v2::dto::message::MessageHistoryResponse;
    using PullCall = CsdkMsgHistoryDp::MsgHistoryPullCall;

    explicit CsdkChatMsgHistory(std::weak_ptr<ICsdkDataContext> hub);

    void HistoryPull(const std::string& sessionId, int32_t size, CsdkHistoryMsgArg arg,
                     PullCall call) override;
    void HistoryMsgCacheLoad4ResetCache(PullCall call, const std::string& sessionId, bool reverse,
                                        ResetCacheCall reset) override;
    void HistoryRemoveCacheBySessionId(const std::string& sessionId) override;
    void HistoryCacheAppend(const std::string& sessionId, const MsgList& messages,
                            bool reverse) override;
    void HistoryCacheResetBySession(const std::string& sessionId, const MsgList& messages,
                                    bool reverse);
    void HistoryCachePopSelf(const std::string& sessionId,
                             const std::shared_ptr<CsdkChatConversation>& conversation,
                             Msg msg) override;
    Msg GetLastSeq(const std::string& sessionId) const override;
    void ClearMemCache() override { _memCache.Clear(); }
    void Dispose() { _memCache.Clear(); }

    const CsdkMsgHistoryMemCache& MemCache() const { return _memCache; }

    // A sorted copy (highest sequence first) of the messages the game may see: in a chat room
    // (session mark "1:"), those of blocked senders are dropped. The cursor is the oldest and
    // newest the newest message before filtering.
    struct Sorted {
        MsgList messages;
        Msg cursor;
        Msg newest;
    };
    Sorted SortAndFilterMsgStruct(const std::string& sessionId, const MsgList& messages) const;

private:
    std::shared_ptr<ICsdkDataContext> Hub() const { return m_hub.lock(); }
    std::string LocalUserMark() const;
    // A page of the session from the service; the conversation reads the signed-in role's own
    // messages in it.
    MsgList Received(const std::string& sessionId,
                     const std::shared_ptr<HistoryResponse>& reply) const;
    MsgList ShieldByUid(const std::string& sessionId, MsgList messages) const;
    void Post(PullCall call, HistoryRequest request, std::string mark, std::any extra,
              void (CsdkChatMsgHistory::*handler)(CsdkChatCode, const std::string&,
                                                  const std::shared_ptr<HistoryResponse>&,
                                                  const std::shared_ptr<HistoryRequest>&,
                                                  const std::any&, const PullCall&));
    void HistoryMsgCacheLoadAndNotify(const std::string& sessionId, int32_t size,
                                      CsdkHistoryMsgArg arg, PullCall call);
    void OnLoadCacheHistoryPullAndNotify(CsdkChatCode code, const std::string& text,
                                         const std::shared_ptr<HistoryResponse>& reply,
                                         const std::shared_ptr<HistoryRequest>& request,
                                         const std::any& extra, const PullCall& call);
    void OnLoadCacheHistoryPull4ResetCache(CsdkChatCode code, const std::string& text,
                                           const std::shared_ptr<HistoryResponse>& reply,
                                           const std::shared_ptr<HistoryRequest>& request,
                                           const std::any& extra, const PullCall& call);
    void OnHistoryPull(CsdkChatCode code, const std::string& text,
                       const std::shared_ptr<HistoryResponse>& reply,
                       const std::shared_ptr<HistoryRequest>& request, const std::any& extra,
                       const PullCall& call);

    const std::weak_ptr<ICsdkDataContext> m_hub;
    CsdkMsgHistoryMemCache _memCache;
};

}  // namespace vorn::chat
