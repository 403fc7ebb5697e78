/*
 * Serves history pulls from the memory cache where it can continue at the caller's cursor, and
 * from the chat service otherwise. Requests go out through Post, which sends a typed extra along
 * and hands the reply to a member handler that must cast that extra back to the same type. A
 * handler converts the reply, sorts it and drops blocked senders, then answers the caller, or
 * posts again from the page's oldest message when the filter left nothing to show. First loads and
 * resets replace the cached conversation, while pages fetched to continue past the cache are
 * answered without being stored.
 */
#include "chat/data/history/CsdkChatMsgHistory.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/data/convert/CsdkMsgStructConvert.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/utils/ChatTime.h"

namespace vorn::chat {
namespace {

// Stands in prevMsgId of a conversation's first message, where other messages name their
// predecessor. The memory cache compares with the same text, so the two constants must stay equal.
constexpr const char* kFirstPrevMsgId = "Last";
constexpr const char* kChatRoomSessionPrefix = "1:";

std::string CodeText(CsdkChatCode code) {
    return vorn::chat::ToString(code);
}

// A null reply gives empty text, because the handlers log before they check the reply.
std::string ReplyText(
    const std::shared_ptr<zezedu::client::v2::dto::message::MessageHistoryResponse>& reply) {
    return reply ? reply->ShortDebugString() : std::string();
}

// An empty callback is tolerated here, so the handlers need no check of their own before they
// answer.
void Answer(const CsdkMsgHistoryDp::MsgHistoryPullCall& call, CsdkChatCode code,
            const std::string& sessionId, CsdkChatMsgHistory::MsgList messages, bool more,
            const std::string& cursor, const std::string& text, const std::any& transmission) {
    if (call) call(code, sessionId, std::move(messages), more, cursor, text, transmission);
}

// What travels with a request that resets a conversation's cache: the stamp at which it was
// asked for (what the cache stores after it stays), and the caller's own part.
struct LoadExtra {
    // Its Limit holds the size the caller asked for, since the request itself asks for a whole
    // cache of messages.
    CsdkHistoryMsgArg arg;
    uint64_t askedAt = 0;
};
struct ResetExtra {
    ICsdkChatMsgHistory::ResetCacheCall reset;
    uint64_t askedAt = 0;
};

// Whether the page ends the history: the game asked for one page only, or it walks towards
// older messages and reached the conversation's first.
bool EndsHistory(const CsdkHistoryMsgArg& arg, const CsdkChatMsgHistory::Msg& cursor) {
    return arg.NotTryNextPage || (arg.Reverse && cursor && cursor->prevMsgId == kFirstPrevMsgId);
}

}  // namespace

namespace {

// As many conversations as the conversation store holds (a cache size below 1 means 255).
int32_t StoredConversations() {
    // Settings of 0, 100 and 50 give 255 + 100 + 50 = 405 conversations.
    auto size = [](int32_t n) { return n < 1 ? 255 : n; };
    return size(CsdkStaticSetting::ConversationCacheSingleMaxSize()) +
           size(CsdkStaticSetting::ConversationCacheChatRoomMaxSize()) +
           size(CsdkStaticSetting::ConversationCacheCustomMaxSize());
}

}  // namespace

// The hub is held weakly, so the history does not keep the data context alive; each use locks it
// and copes with null.
CsdkChatMsgHistory::CsdkChatMsgHistory(std::weak_ptr<ICsdkDataContext> hub)
    : m_hub(std::move(hub)), _memCache(StoredConversations()) {}

// Gives an empty mark once the data context is gone, so the conversion of a late reply still runs.
std::string CsdkChatMsgHistory::LocalUserMark() const {
    auto hub = Hub();
    return hub ? hub->LocalUserUid() : std::string();
}

// Works on the whole page before blocked senders are filtered out. Without a hub or a topic the
// messages are still returned, and just the step of reading the own messages is skipped.
CsdkChatMsgHistory::MsgList CsdkChatMsgHistory::Received(
    const std::string& sessionId, const std::shared_ptr<HistoryResponse>& reply) const {
    if (!reply) return {};
    auto messages =
        CsdkMsgStructConvert::PbMessageList2CsdkMsgStruct(reply->list(), LocalUserMark());
    auto hub = Hub();
    if (auto topic = hub ? hub->Topic() : nullptr)
        topic->ReadOwnMessages(topic->RecentConversationBySessionMark(sessionId), messages);
    return messages;
}

// Expects no null entries, since the filter looks into each message; sorted lists and cached pages
// meet this.
CsdkChatMsgHistory::MsgList CsdkChatMsgHistory::ShieldByUid(const std::string& sessionId,
                                                            MsgList messages) const {
    // rfind with position 0 tests for a prefix: "1:42" is a chat room, while "21:42" is not and
    // passes through unfiltered.
    if (sessionId.rfind(kChatRoomSessionPrefix, 0) != 0) return messages;
    auto hub = Hub();
    auto filter = hub ? hub->SenderFilter() : nullptr;
    if (!filter || !filter->ShieldCheckByUidIsNotEmpty()) return messages;
    // A message without a sender cannot be matched against the blocked ones and stays in the list.
    std::erase_if(messages, [&](const Msg& msg) {
        return msg->fromUser && filter->ShieldCheckByUid(msg->fromUser->uid);
    });
    return messages;
}

// Callers tell two empty results apart by the cursor. A null cursor means there was no message at
// all; a set cursor with no messages means that blocked senders wrote the whole page and older
// pages may still hold something to show.
CsdkChatMsgHistory::Sorted CsdkChatMsgHistory::SortAndFilterMsgStruct(
    const std::string& sessionId, const MsgList& messages) const {
    Sorted sorted;
    MsgList ordered = CsdkMsgHistoryMemCache::SortMsgStructDiff(messages);
    if (ordered.empty()) return sorted;
    // Both ends are taken before the filter, so paging moves on past blocked messages. With
    // sequences 8, 9, 7 and the sender of 7 blocked, messages holds 9 and 8, newest is 9 and
    // cursor is 7.
    sorted.newest = ordered.front();
    sorted.cursor = ordered.back();
    sorted.messages = ShieldByUid(sessionId, std::move(ordered));
    return sorted;
}

// Sends a request and routes its reply to the given handler. The type stored in extra has to match
// what that handler casts to: CsdkHistoryMsgArg for OnHistoryPull, LoadExtra for
// OnLoadCacheHistoryPullAndNotify and ResetExtra for OnLoadCacheHistoryPull4ResetCache.
void CsdkChatMsgHistory::Post(
    PullCall call, HistoryRequest request, std::string mark, std::any extra,
    void (CsdkChatMsgHistory::*handler)(CsdkChatCode, const std::string&,
                                        const std::shared_ptr<HistoryResponse>&,
                                        const std::shared_ptr<HistoryRequest>&, const std::any&,
                                        const PullCall&)) {
    // The reply holds the object weakly, so a pending request does not prolong its life; a reply
    // that comes after its end is dropped and the handler does not run. The object must be owned
    // by a shared_ptr, or this pointer is empty from the start.
    std::weak_ptr<CsdkChatMsgHistory> weak = weak_from_this();
    auto reply = [weak, handler](CsdkChatCode code, std::string text,
                                 std::shared_ptr<HistoryResponse> resp,
                                 std::shared_ptr<HistoryRequest> req, std::any ex, PullCall pull) {
        if (auto self = weak.lock()) (self.get()->*handler)(code, text, resp, req, ex, pull);
    };
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    // Without a connection the handler runs at once, before Post returns, and gets the request
    // back like any other reply, so it can still name the session in its answer.
    if (!connection) {
        reply(CsdkChatCode::CODE_ERROR, "CsdkMessageMrg is not available", nullptr,
              std::make_shared<HistoryRequest>(std::move(request)), std::move(extra),
              std::move(call));
        return;
    }
    connection->History(std::move(call), std::move(request), std::move(mark), std::move(reply),
                        std::move(extra));
}

// --- pulls -------------------------------------------------------------------------------

void CsdkChatMsgHistory::HistoryPull(const std::string& sessionId, int32_t size,
                                     CsdkHistoryMsgArg arg, PullCall call) {
    // A forbidden cache is not read for this pull, but the load it leads to still replaces what is
    // cached for the session.
    if (!_memCache.CacheHas(sessionId) || arg.IsForbiddenCache) {
        HistoryMsgCacheLoadAndNotify(sessionId, size, std::move(arg), std::move(call));
        return;
    }
    CsdkMsgHistoryPage page = _memCache.CacheFetch(sessionId, size, arg.LastMsgId, arg.Reverse);
    LogHelper::LogTrack([&] {
        const int64_t now = ChatTime::UtcNowMs();
        return "HistoryPull sessionId " + sessionId + " => sequence " +
               std::to_string(page.sequence) + " nextCursorMsgId: " + page.nextCursorMsgId +
               " cacheMsgStruct.Count " + std::to_string(page.messages.size()) + " " +
               std::to_string(now / 1000) + "." + std::to_string(now % 1000);
    });
    // The cache cannot continue from this cursor: it does not hold the cursor among its server
    // messages, has no server message after it, or has a gap there. The service is asked from the
    // same cursor and for the caller's own size.
    if (page.sequence == -1) {
        HistoryRequest request;
        request.set_sessionid(sessionId);
        request.set_size(size);
        request.set_lastmsgid(arg.LastMsgId);
        request.set_direction(
            static_cast<zezedu::client::v2::dto::message::QueryDirection>(arg.QueryDirection));
        Post(std::move(call), std::move(request), "CsdkChatMsgHistory.HistoryPull", std::move(arg),
             &CsdkChatMsgHistory::OnHistoryPull);
        return;
    }
    // A page without a next cursor (sequence 0) ends the cached history; blocked senders stay
    // out of it all the same.
    MsgList shown = ShieldByUid(sessionId, std::move(page.messages));
    if (page.sequence == 0) {
        Answer(call, CsdkChatCode::CODE_SUCCEED, sessionId, std::move(shown), false,
               page.nextCursorMsgId, "", arg.Transmission);
        return;
    }
    // Blocked senders wrote the whole cached page, so the pull goes on from the page's cursor
    // instead of giving the game an empty page. Each round starts behind the previous cursor, so
    // the walk ends at a visible message, at the end of the cached history, or with a request to
    // the service.
    if (shown.empty()) {
        arg.LastMsgId = page.nextCursorMsgId;
        HistoryPull(sessionId, size, std::move(arg), std::move(call));
        return;
    }
    Answer(call, CsdkChatCode::CODE_SUCCEED, sessionId, std::move(shown), true,
           page.nextCursorMsgId, "", arg.Transmission);
}

// Asks for as many messages as one conversation's cache holds, whatever size the caller wants. The
// size moves into arg.Limit and trims the answer once the reply is in, so later pulls can be
// served from the rest.
void CsdkChatMsgHistory::HistoryMsgCacheLoadAndNotify(const std::string& sessionId, int32_t size,
                                                      CsdkHistoryMsgArg arg, PullCall call) {
    HistoryRequest request;
    request.set_sessionid(sessionId);
    request.set_size(CsdkStaticSetting::MsgHistoryEachCacheSize());
    request.set_direction(
        static_cast<zezedu::client::v2::dto::message::QueryDirection>(arg.QueryDirection));
    arg.Limit = size;
    // The stamp is read before the request leaves. Messages stored while it travels get higher
    // stamps, and the reset in the handler keeps them.
    Post(std::move(call), std::move(request), "CsdkChatMsgHistory.HistoryMsgCacheLoadAndNotify",
         LoadExtra{std::move(arg), _memCache.Stamp()},
         &CsdkChatMsgHistory::OnLoadCacheHistoryPullAndNotify);
}

// Fills the session's cache from the reply and answers the pull with its first part. Failed or
// missing replies are answered with the caller's own cursor and more set to true, so the same pull
// can be repeated; an empty list ends the history.
void CsdkChatMsgHistory::OnLoadCacheHistoryPullAndNotify(
    CsdkChatCode code, const std::string& text, const std::shared_ptr<HistoryResponse>& reply,
    const std::shared_ptr<HistoryRequest>& request, const std::any& extra, const PullCall& call) {
    LogHelper::LogTrack([&] {
        return "[7]------ CsdkChatMsgHistory.OnLoadCacheHistoryPullAndNotify=> code:" +
               CodeText(code) + " | msg:" + text + " |resp:" + ReplyText(reply) +
               " | extra:" + CsdkManagerLog::ExtraText(extra);
    });
    const auto* found = std::any_cast<LoadExtra>(&extra);
    if (!found) return;
    const CsdkHistoryMsgArg& arg = found->arg;
    const std::string sessionId = request ? request->sessionid() : std::string();
    if (code != CsdkChatCode::CODE_SUCCEED)
        return Answer(call, code, sessionId, {}, true, arg.LastMsgId, text, arg.Transmission);
    if (!reply)
        return Answer(call, code, sessionId, {}, true, arg.LastMsgId, "resp is null",
                      arg.Transmission);
    if (reply->list_size() == 0)
        return Answer(call, code, sessionId, {}, false, arg.LastMsgId, "", arg.Transmission);

    Sorted sorted = SortAndFilterMsgStruct(sessionId, Received(sessionId, reply));
    // Blocked senders wrote the whole page. The next request starts at the oldest message before
    // filtering, and the same extra travels on, so the limit and the first stamp still hold for
    // the later reply.
    if (sorted.messages.empty()) {
        HistoryRequest next = *request;
        next.set_lastmsgid(sorted.cursor->msgId);
        Post(call, std::move(next), "CsdkChatMsgHistory.OnLoadCacheHistoryPullAndNotify", extra,
             &CsdkChatMsgHistory::OnLoadCacheHistoryPullAndNotify);
        return;
    }
    // The cache takes the full filtered list, so this has to come before the list is moved away
    // and cut to the limit below.
    _memCache.CacheResetBySession(sessionId, sorted.messages, arg.Reverse, found->askedAt);
    MsgList shown = std::move(sorted.messages);
    Msg cursor = sorted.cursor;
    // The cursor must name the last message handed out, or the next pull would skip those cut off.
    // With 50 messages and a limit of 20, the cursor is the 20th, and the other 30 stay in the
    // cache for later pulls. Without a cut, it remains the oldest message before filtering.
    if (arg.Limit >= 1 && shown.size() > static_cast<size_t>(arg.Limit)) {
        shown.resize(static_cast<size_t>(arg.Limit));
        cursor = shown.back();
    }
    const bool more = !EndsHistory(arg, cursor);
    Answer(call, CsdkChatCode::CODE_SUCCEED, sessionId, std::move(shown), more, cursor->msgId, "",
           arg.Transmission);
}

// Answers a pull that went past the cache. The page is not written to the cache, so going over the
// same stretch again asks the service again.
void CsdkChatMsgHistory::OnHistoryPull(CsdkChatCode code, const std::string& text,
                                       const std::shared_ptr<HistoryResponse>& reply,
                                       const std::shared_ptr<HistoryRequest>& request,
                                       const std::any& extra, const PullCall& call) {
    LogHelper::LogTrack([&] {
        return "[7]------ CsdkChatMsgHistory.OnHistoryPull=> code:" + CodeText(code) +
               " | msg:" + text + " |resp:" + ReplyText(reply) +
               " | extra:" + CsdkManagerLog::ExtraText(extra);
    });
    const std::string sessionId = request ? request->sessionid() : std::string();
    // A foreign extra leaves no cursor and no transmission to return, so the caller gets CODE_FAIL
    // with the text of what arrived instead.
    const auto* found = std::any_cast<CsdkHistoryMsgArg>(&extra);
    if (!found)
        return Answer(
            call, CsdkChatCode::CODE_FAIL, sessionId, {}, false, "",
            "type not CsdkHistoryMsgArg now is [ " + CsdkManagerLog::ExtraText(extra) + " ]", {});
    const CsdkHistoryMsgArg& arg = *found;
    if (code != CsdkChatCode::CODE_SUCCEED)
        return Answer(call, code, sessionId, {}, true, arg.LastMsgId, text, arg.Transmission);
    if (!reply)
        return Answer(call, code, sessionId, {}, true, arg.LastMsgId, "resp is null",
                      arg.Transmission);
    if (reply->list_size() == 0)
        return Answer(call, code, sessionId, {}, false, arg.LastMsgId, "", arg.Transmission);

    Sorted sorted = SortAndFilterMsgStruct(sessionId, Received(sessionId, reply));
    const std::string cursor = sorted.cursor->msgId;
    // Tested before the empty page below: if blocked senders wrote the whole last page, the caller
    // is told of the end and no further request goes out.
    if (EndsHistory(arg, sorted.cursor))
        return Answer(call, CsdkChatCode::CODE_SUCCEED, sessionId, std::move(sorted.messages),
                      false, cursor, "", arg.Transmission);
    if (sorted.messages.empty()) {
        HistoryRequest next = *request;
        next.set_lastmsgid(cursor);
        // The extra is again a CsdkHistoryMsgArg, as this handler's cast needs. Its LastMsgId
        // stays the caller's, so a later failure returns the cursor the game knows.
        Post(call, std::move(next), "CsdkChatMsgHistory.HistoryPull", arg,
             &CsdkChatMsgHistory::OnHistoryPull);
        return;
    }
    Answer(call, CsdkChatCode::CODE_SUCCEED, sessionId, std::move(sorted.messages), true, cursor,
           "", arg.Transmission);
}

// --- cache resets ------------------------------------------------------------------------

void CsdkChatMsgHistory::HistoryMsgCacheLoad4ResetCache(PullCall call, const std::string& sessionId,
                                                        bool /*reverse*/, ResetCacheCall reset) {
    HistoryRequest request;
    request.set_sessionid(sessionId);
    request.set_size(CsdkStaticSetting::MsgHistoryEachCacheSize());
    Post(std::move(call), std::move(request), "CsdkChatMsgHistory.HistoryMsgCacheLoad4ResetCache",
         ResetExtra{std::move(reset), _memCache.Stamp()},
         &CsdkChatMsgHistory::OnLoadCacheHistoryPull4ResetCache);
}

void CsdkChatMsgHistory::OnLoadCacheHistoryPull4ResetCache(
    CsdkChatCode code, const std::string& text, const std::shared_ptr<HistoryResponse>& reply,
    const std::shared_ptr<HistoryRequest>& request, const std::any& extra, const PullCall& call) {
    LogHelper::LogTrack([&] {
        return "[7]------ CsdkChatMsgHistory.OnLoadCacheHistoryPull4ResetCache=> code:" +
               CodeText(code) + " | msg:" + text + " |resp:" + ReplyText(reply) +
               " | extra:" + CsdkManagerLog::ExtraText(extra);
    });
    const auto* found = std::any_cast<ResetExtra>(&extra);
    // With a foreign extra both parts are missing: nobody is told of the result, and the cache is
    // replaced without keeping later messages.
    const ResetCacheCall reset = found ? found->reset : ResetCacheCall();
    const auto askedAt = found ? std::optional<uint64_t>(found->askedAt) : std::nullopt;
    const std::string sessionId = request ? request->sessionid() : std::string();
    // A failed request leaves the cache untouched.
    if (code != CsdkChatCode::CODE_SUCCEED) {
        if (reset) reset(code, sessionId, {}, nullptr, text);
        return;
    }
    // Success without a reply body empties the session's cache, except for messages stored since
    // the request was made.
    if (!reply) {
        _memCache.CacheResetBySession(sessionId, {}, false, askedAt);
        if (reset) reset(code, sessionId, {}, nullptr, "");
        return;
    }
    Sorted sorted = SortAndFilterMsgStruct(sessionId, Received(sessionId, reply));
    if (!sorted.cursor) {
        // Nothing came back: the cache stays as it was, and the caller still hears the end.
        if (reset) reset(code, sessionId, {}, nullptr, text);
        return;
    }
    // Posts the same extra again, so the callback and the first stamp survive until a page with
    // visible messages comes, and reset is not called in between.
    if (sorted.messages.empty()) {
        HistoryRequest next = *request;
        next.set_lastmsgid(sorted.cursor->msgId);
        Post(call, std::move(next), "CsdkChatMsgHistory.OnLoadCacheHistoryPull4ResetCache", extra,
             &CsdkChatMsgHistory::OnLoadCacheHistoryPull4ResetCache);
        return;
    }
    _memCache.CacheResetBySession(sessionId, sorted.messages, false, askedAt);
    // The front is the newest message left after filtering, which can be older than sorted.newest
    // in a chat room.
    if (reset) reset(code, sessionId, sorted.messages, sorted.messages.front(), text);
}

// --- forwards to the cache ---------------------------------------------------------------

void CsdkChatMsgHistory::HistoryRemoveCacheBySessionId(const std::string& sessionId) {
    _memCache.CacheRemoveBySessionId(sessionId);
}

void CsdkChatMsgHistory::HistoryCacheAppend(const std::string& sessionId, const MsgList& messages,
                                            bool reverse) {
    _memCache.CacheAppend(sessionId, messages, reverse);
}

// Passes no stamp, so the list replaces all that was cached for the session, however recently it
// was stored.
void CsdkChatMsgHistory::HistoryCacheResetBySession(const std::string& sessionId,
                                                    const MsgList& messages, bool reverse) {
    _memCache.CacheResetBySession(sessionId, messages, reverse);
}

// The cache takes the message first and does so even when there is no conversation, hub or topic;
// just the update of the conversation's newest message depends on them.
void CsdkChatMsgHistory::HistoryCachePopSelf(
    const std::string& sessionId, const std::shared_ptr<CsdkChatConversation>& conversation,
    Msg msg) {
    _memCache.CacheAddNewest(sessionId, msg);
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (topic && conversation) topic->UpdateNewestConversationByMsgStruct(conversation, msg);
}

// Null when the session is not cached or holds nothing. The result is the message stored last,
// which need not have the highest sequence.
CsdkChatMsgHistory::Msg CsdkChatMsgHistory::GetLastSeq(const std::string& sessionId) const {
    return _memCache.GetLast(sessionId);
}

}  // namespace vorn::chat
