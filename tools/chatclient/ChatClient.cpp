/*
 * Runs one chat session as a chain of phases: initialise, sign in, join the rooms, send the listed
 * texts one by one, listen, sign out and uninitialise. SDK answers may arrive on other threads and
 * are moved to the main thread before they touch the session's state. Each answer starts the next
 * request, while Step, called again and again by the owner, applies the time limits, the stop
 * request and the delayed looks at conversations. Received messages are held by sequence number
 * and printed in order, gaps being filled from the history before anything behind them is shown.
 */
#include "tools/chatclient/ChatClient.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkMsgSendTypeDefine.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "chat/sdk/facade/CsdkCompatV2.h"
#include "chat/sdk/modules/CsdkCallBack.h"
#include "chat/sdk/modules/CsdkChatRoom.h"
#include "chat/sdk/modules/CsdkMsgHistory.h"
#include "chat/sdk/modules/CsdkMsgObserve.h"
#include "chat/sdk/modules/CsdkMsgSend.h"
#include "chat/sdk/modules/CsdkRecentConversation.h"
#include "chat/sdk/modules/CsdkUser.h"
#include "engine/core/Engine.h"

namespace vorn::tools {
namespace {

using chat::CsdkChatCode;
using chat::CsdkCompatV2;

// Generous: a loaded machine or a slow service still answers well within them.
constexpr double kAnswerSeconds = 30;
// Applies to the sign-out and the uninit separately, so a silent service can hold up the end for
// about 30 seconds.
constexpr double kEndSeconds = 15;
// Well past the data layer's 200 ms hand-out period.
constexpr double kLookDelaySeconds = 0.5;
// Messages asked for per history page, and the pages one gap may take.
constexpr int64_t kHistoryPage = 50;
// Pages count from 0 and the last one asked for is 39, so one gap brings in at most 40 * 50 = 2000
// messages.
constexpr int kMaxHistoryPages = 40;

long long Number(CsdkChatCode code) {
    return static_cast<long long>(code);
}

// Takes every code between the two bounds as a link failure, so it depends on the numeric order of
// the enum.
bool IsLinkFailure(CsdkChatCode code) {
    const auto value = Number(code);
    return value >= Number(CsdkChatCode::CODE_REALTIME_CONNECT_ERROR) &&
           value <= Number(CsdkChatCode::CODE_REALTIME_NOT_FIND_CODE);
}

// A failure of the realtime link in the user's words: the SDK's text without its socket key
// ("Socket keyid:<id> ") and its own words before "->".
std::string LinkReason(std::string text) {
    // Example: "Socket keyid:7 closed -> timed out" first becomes "closed -> timed out" and then
    // "timed out". A key with no space after it leaves an empty text, which ends as "no reason
    // given".
    constexpr std::string_view key = "Socket keyid:";
    if (text.starts_with(key)) {
        const size_t space = text.find(' ', key.size());
        text = space == std::string::npos ? std::string() : text.substr(space + 1);
    }
    if (const size_t arrow = text.find(" -> "); arrow != std::string::npos)
        text = text.substr(arrow + 4);
    return text.empty() ? "no reason given" : text;
}

}  // namespace

// record_ builds its path from the member options_, because the parameter has been moved from by
// then; options_ must therefore stay declared before record_ in the class.
ChatClient::ChatClient(ChatClientOptions options, engine::Engine& engine, Sink sink)
    : options_(std::move(options)),
      engine_(engine),
      sink_(std::move(sink)),
      record_(options_.dataDir + "/chat-client-record.json") {}

// On the main thread fn runs at once, possibly inside the very SDK call that was just made. State
// that an answer checks, such as the phase, must therefore be set before the request goes out.
// Where running inside the call would do harm, the code posts directly instead.
void ChatClient::OnMain(std::function<void()> fn) {
    if (engine::Engine::IsMainThread())
        fn();
    else
        engine_.Post(std::move(fn));
}

double ChatClient::Now() const {
    return engine_.realTimeSinceStart();
}

// Restarts the clock that Step measures its time limits against.
void ChatClient::Enter(Phase phase) {
    phase_ = phase;
    phaseSince_ = Now();
}

void ChatClient::Start() {
    // Needs the client to be owned by a shared_ptr already. The handlers keep it alive, so a late
    // answer still finds it.
    auto self = shared_from_this();
    auto compat = CsdkCompatV2::Instance();
    compat->SetDebug(true);  // the SDK's log files, in the client's own data folder
    compat->LifecycleKickOff([self](const CsdkChatCode& code, const std::string& text) {
        self->OnMain([self, code, text] { self->OnKickOff(code, text); });
    });
    chat::CsdkChatInitArgs args;
    args.ProductId = options_.productId;
    args.ProductKey = options_.productKey;
    args.HttpHost = options_.service;
    // Entered before Init is called: the answer may come inside that call, and OnInit drops it in
    // any other phase.
    Enter(Phase::Initialising);
    compat->Init(args, [self](const CsdkChatCode& code, const std::string& text) {
        self->OnMain([self, code, text] { self->OnInit(code, text); });
    });
}

void ChatClient::OnInit(CsdkChatCode code, const std::string& text) {
    if (phase_ != Phase::Initialising) return;  // a retried start-up answering again
    if (code != CsdkChatCode::CODE_SUCCEED) return LoginFailed("init", code, text);
    // The watchers are in place before the sign-in starts, so its status changes are reported.
    // Messages and conversations are still dropped until signedIn_ is set.
    WatchMessages();
    Enter(Phase::SigningIn);
    auto self = shared_from_this();
    chat::CsdkUserLoginReq request(options_.server, options_.role);
    CsdkCompatV2::User()->SignUp(request, [self](const CsdkChatCode& c, const std::string& t) {
        self->OnMain([self, c, t] { self->OnSignUp(c, t); });
    });
}

void ChatClient::OnSignUp(CsdkChatCode code, const std::string& text) {
    if (phase_ != Phase::SigningIn) return;
    auto profile = CsdkCompatV2::User()->UserProfile();
    // Success needs a profile as well, because the login line reads the uid from it.
    if (code != CsdkChatCode::CODE_SUCCEED || !profile) return LoginFailed("sign-in", code, text);
    signedIn_ = true;
    Emit(ChatEventLine("login")
             .Field("uid", profile->uid)
             .Field("role", options_.role)
             .Field("server", options_.server));
    // Loaded before firstSignIn is asked, otherwise each run would look like the role's first. A
    // failed load is reported and the run goes on.
    auto loaded = record_.Load();
    if (!loaded) RecordFailed(loaded.message());
    if (!record_.firstSignIn()) {
        auto kept = record_.SetFirstSignIn(chat::CsdkConnTool::TimeStampByServer());
        if (!kept) RecordFailed(kept.message());
    }
    // The line between old and new for conversations the role has not read yet. It is compared
    // with message times in FirstSeen and OnHistory, so both must use the same clock and unit.
    firstSignIn_ = *record_.firstSignIn();
    Enter(Phase::Sending);
    SendNext();
}

// Ends the run from the start-up phases. signedIn_ is still false here, so EndSession skips the
// sign-out and goes straight to the uninit.
void ChatClient::LoginFailed(const char* stage, CsdkChatCode code, const std::string& text) {
    ChatEventLine line("login-failed");
    line.Field("stage", stage).Field("code", Number(code)).Field("text", text);
    {
        // The reason comes from NoteConsoleEntry, which writes it under the same lock. Emit is
        // called only after the lock is released.
        vorn::MutexLock lock(transportMutex_);
        if (!transportFailure_.empty()) line.Field("transport", transportFailure_);
    }
    Emit(line);
    failed_ = true;
    EndSession();
}

void ChatClient::WatchMessages() {
    // The handlers below hold the client strongly, except the link watch, which holds it weakly
    // and is the one that Uninit removes.
    auto self = shared_from_this();
    CsdkCompatV2::User()->UserStatusWatcherAdd([self](const chat::CsdkChatUserStatus& status) {
        self->OnMain([self, status] { self->OnStatus(status); });
    });
    // The realtime link's failures come with their reason only on the SDK's bus (on an I/O
    // thread); the status says no more than Linking.
    linkWatch_ = [weak = weak_from_this()](const CsdkChatCode& code, const int32_t&,
                                           const std::string& text) {
        if (auto client = weak.lock())
            client->OnMain([client, code, text] { client->OnLinkEvent(code, text); });
    };
    // Kept in a member because the removal has to be given the same handler.
    chat::VCEventCenter::Instance()->AddHandle(chat::VCEventKeys::RealtimeConnHandler, linkWatch_);
    CsdkCompatV2::MsgObserve()->AddRecentConversationReceiveHandler(
        [self](const CsdkChatCode&, const chat::CsdkRecentConversationOp&,
               const std::shared_ptr<chat::CsdkChatConversation>& conversation,
               const chat::CsdkMsgObserverDp::MsgList& list, const std::string&) {
            self->OnMain([self, conversation, list] { self->OnMessages(conversation, list); });
        });
    CsdkCompatV2::RecentConversation()->ObserveRecentConversationAdd(
        [self](const CsdkChatCode&, const chat::CsdkRecentConversationOp&,
               const chat::CsdkRecentConversationDp::ConversationList& list, const std::string&) {
            self->OnMain([self, list] { self->OnConversations(list); });
        });
    // The service's catch-up (at the sign-in and after every reconnect) has renewed the
    // conversations from its session list.
    CsdkCompatV2::CsdkCallBack()->SetMessageCallBack(
        [self](const CsdkChatCode&, const std::string&) {
            // Posted even from the main thread, unlike the others: OnCaughtUp queries the SDK,
            // starts fetches and marks conversations read, which should not happen inside the
            // SDK's own callback.
            self->engine_.Post([self] { self->OnCaughtUp(); });
        });
}

// Starts at most one request and returns; the answer's handler calls it again. With one room and
// two texts to one role the passes are: join the room, open the conversation, send the first text,
// send the second, then listen.
void ChatClient::SendNext() {
    if (phase_ != Phase::Sending) return;
    phaseSince_ = Now();
    auto self = shared_from_this();
    // The rooms are joined first, each once; a room's conversation is kept like a role's.
    for (const auto& room : options_.rooms) {
        const std::string target = ChatClientOptions::kRoomPrefix + room;
        // A room that could not be joined has a null entry here, so it counts as done and is not
        // tried again.
        if (conversations_.count(target)) continue;
        pendingTarget_ = target;
        return JoinRoom(room, false);
    }
    // Entering Listening restarts the clock, so the listening time counts from the last answer and
    // not from the start of the run.
    if (nextSend_ >= options_.sends.size()) return Enter(Phase::Listening);
    const auto& send = options_.sends[nextSend_];
    // OnConversation and the timeout in Step read the target from here, which works only because
    // one request is open at a time.
    pendingTarget_ = send.to;
    auto known = conversations_.find(send.to);
    if (known == conversations_.end()) {
        auto args = std::make_shared<chat::CsdkSingleConversationArgs>(send.to, options_.server);
        CsdkCompatV2::RecentConversation()->CreateSingle(
            args, [self](const CsdkChatCode& code,
                         const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                         const std::string& text) {
                self->OnMain([self, code, conversation, text] {
                    self->OnConversation(code, conversation, text);
                });
            });
        return;
    }
    if (!known->second) {  // its conversation could not be opened (reported then)
        ++nextSend_;
        return SendNext();
    }
    auto message = CsdkCompatV2::MsgSend()->Txt(known->second, send.text);
    // No request went out, so no answer will come to move the list on; it is moved on here.
    if (!message) {
        Emit(ChatEventLine("send-failed")
                 .Field("to", send.to)
                 .Field("code", Number(CsdkChatCode::CODE_ERROR))
                 .Field("reason", "the message could not be built"));
        failed_ = true;
        ++nextSend_;
        return SendNext();
    }
    CsdkCompatV2::MsgSend()->SendMessage(
        message, [self](const CsdkChatCode& code, const std::string& info,
                        const std::shared_ptr<chat::CsdkMessage>&) {
            self->OnMain([self, code, info] { self->OnSent(code, info); });
        });
}

// Called with create false by SendNext, then once more with true if the service does not know the
// room. pendingTarget_ stays as SendNext set it.
void ChatClient::JoinRoom(const std::string& room, bool create) {
    // Set before the call because OnConversation uses it to allow only one fallback to a create,
    // and to choose between "created" and "joined".
    creatingRoom_ = create;
    // The create gets its own full time limit instead of the rest of the join's.
    phaseSince_ = Now();
    auto self = shared_from_this();
    chat::CsdkChatRoomDp::ChartRoomJoin answer =
        [self](const CsdkChatCode& code, const std::string& text,
               const std::shared_ptr<chat::CsdkChatConversation>& conversation) {
            self->OnMain([self, code, conversation, text] {
                self->OnConversation(code, conversation, text);
            });
        };
    if (create) {
        // Made, or joined when it has come to exist meanwhile.
        chat::CsdkChatRoomCreatArg args(ChatClientOptions::kRoomType, room);
        args.Title = room;
        CsdkCompatV2::ChatRoom()->Create(&args, answer);
    } else {
        const chat::CsdkChatRoomJoinArg args(ChatClientOptions::kRoomType, room, room);
        CsdkCompatV2::ChatRoom()->Join(&args, answer);
    }
}

// Takes the answers for role conversations and rooms alike. Except when it turns a join into a
// create, it leaves an entry for the target and goes on with SendNext.
void ChatClient::OnConversation(CsdkChatCode code,
                                const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                                const std::string& text) {
    if (phase_ != Phase::Sending) return;
    const std::string target = pendingTarget_;
    // Searching from position 0 only makes this a test for the prefix, which is what tells a room
    // from a role.
    const bool room = target.rfind(ChatClientOptions::kRoomPrefix, 0) == 0;
    const std::string roomId =
        room ? target.substr(std::string(ChatClientOptions::kRoomPrefix).size()) : std::string();
    // A service that makes rooms only on a create refuses the join of a new one.
    if (room && !creatingRoom_ && code == CsdkChatCode::CODE_NOT_FOUND)
        return JoinRoom(roomId, true);
    // A conversation that exists already (the sign-in's catch-up may have made it meanwhile)
    // comes with -81 and is used as it is.
    const bool exists = code == CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY;
    // Even a good code is a failure without a conversation, since the sends need one.
    if ((code != CsdkChatCode::CODE_SUCCEED && !exists) || !conversation) {
        Emit(ChatEventLine("error")
                 .Field("op", room ? "room" : "conversation")
                 .Field("to", target)
                 .Field("code", Number(code))
                 .Field("text", text));
        failed_ = true;
        // The null entry marks the target as tried. Without it SendNext would ask for the same
        // conversation again and again; with it, the texts for that target are skipped.
        conversations_[target] = nullptr;
    } else {
        if (room) {
            Emit(ChatEventLine(creatingRoom_ ? "created" : "joined")
                     .Field("room", roomId)
                     .Field("conversation", conversation->SessionMark()));
            // Lets FirstSeen leave out the search for older new messages in a room joined during
            // this run.
            roomsJoined_.insert(conversation->SessionMark());
        }
        conversations_[target] = conversation;
    }
    SendNext();
}

void ChatClient::OnSent(CsdkChatCode code, const std::string& info) {
    // Drops an answer that comes after a timeout, a stop or a kick-off has ended the sending.
    if (phase_ != Phase::Sending || nextSend_ >= options_.sends.size()) return;
    const auto& send = options_.sends[nextSend_];
    if (code == CsdkChatCode::CODE_SUCCEED) {
        Emit(ChatEventLine("sent")
                 .Field("to", send.to)
                 .Field("conversation", conversations_[send.to]->SessionMark())
                 .Field("text", send.text));
    } else {
        Emit(ChatEventLine("send-failed")
                 .Field("to", send.to)
                 .Field("code", Number(code))
                 .Field("reason", info));
        failed_ = true;
    }
    // Advanced only once the answer is in, so until then nextSend_ names the text being sent and
    // ReportUnsent includes it.
    ++nextSend_;
    SendNext();
}

// Finds the batch's range first, then fixes the conversation's starting point if it has none, and
// only then holds the messages. ShowHeld needs that starting point to tell a gap from the
// beginning.
void ChatClient::OnMessages(const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                            const std::vector<Msg>& messages) {
    if (!conversation || !signedIn_) return;
    const std::string mark = conversation->SessionMark();
    Shown& shown = shown_[mark];
    int64_t lowest = std::numeric_limits<int64_t>::max();
    Msg newest;
    for (const auto& m : messages) {
        if (!m) continue;
        if (m->sequence <= 0) {  // no place in the order: shown as it comes
            Print(mark, m);
            continue;
        }
        lowest = std::min(lowest, m->sequence);
        if (!newest || m->sequence > newest->sequence) newest = m;
    }
    if (!newest) return;
    if (!shown.upTo) {
        // First seen by a push: from the read position the conversation had, and never past
        // the batch itself (a new conversation may count its first message read already).
        int64_t read = lowest - 1;
        // Example: a batch of 8 and 9 gives 7 at first. With newest 9 and 2 unread the position is
        // min(7, 9 - 2) = 7, so both are shown. With 5 unread it is 4, and 5 to 7 must come from
        // the history before 8. With none unread it stays 7.
        auto known = CsdkCompatV2::RecentConversation()->QueryBySessionMark(mark);
        if (known && known->NewestMsg) {
            read = std::min(read, known->NewestMsg->sequence -
                                      CsdkCompatV2::RecentConversation()->GetUnreadCount(known));
            // FirstSeen should search from the true end of the conversation, which may lie beyond
            // this batch.
            if (known->NewestMsg->sequence > newest->sequence) newest = known->NewestMsg;
        }
        FirstSeen(mark, read, *newest);
    }
    // What has been shown already is left out, and a sequence held twice keeps its first message.
    for (const auto& m : messages)
        if (m && m->sequence > *shown.upTo) shown.held.emplace(m->sequence, m);
    ShowHeld(mark);
    LookLater(mark);
}

// Fixes where showing starts. The position may be wrong for a role that never read the
// conversation here, because messages it has not seen can count as read; then the history is
// searched for the first message after the first sign-in.
void ChatClient::FirstSeen(const std::string& mark, int64_t read,
                           const chat::CsdkMsgStruct& newest) {
    Shown& shown = shown_[mark];
    shown.upTo = read;
    // No search is needed when nothing counts as read, when even the newest message is no later
    // than the first sign-in, when the record says the role has read here before, or when the room
    // was joined in this run.
    if (read <= 0 || newest.time <= firstSignIn_ || record_.HasRead(mark) ||
        roomsJoined_.count(mark))
        return;
    // Set before Fetch, which picks its page size by it.
    shown.findingStart = true;
    Fetch(mark, newest.sequence, "", 0);
}

void ChatClient::Print(const std::string& mark, const Msg& m) {
    // The role's own texts are printed as sent. Told by the sender, not by the message's own
    // flag, which the SDK's store may be setting again on its thread meanwhile.
    if (m->fromUser && m->fromUser->roleId == options_.role &&
        m->fromUser->serverId == options_.server)
        return;
    ChatEventLine line("message");
    line.Field("conversation", mark);
    if (m->fromUser) {
        line.Field("from", m->fromUser->roleId)
            .Field("server", m->fromUser->serverId)
            .Field("name", m->fromUser->roleName);
    }
    // Only other types are named, so a line without a type is plain text.
    if (m->msgType != chat::CsdkMsgSendTypeDefine::VT_text) line.Field("type", m->msgType);
    Emit(line.Field("text", m->content));
}

// Prints the unbroken run after upTo and stops at the first gap. With 5 shown and 6, 7 and 9 held,
// it prints 6 and 7, then asks for the history up to 8; 9 stays held until OnHistory has the
// answer.
void ChatClient::ShowHeld(const std::string& mark) {
    Shown& shown = shown_[mark];
    // While a page is under way nothing is printed, since it may bring messages that belong before
    // the held ones.
    if (shown.fetching || !shown.upTo) return;
    while (!shown.held.empty()) {
        const auto first = shown.held.begin();
        if (first->first > *shown.upTo + 1) return Fetch(mark, first->first - 1, "", 0);
        if (first->first == *shown.upTo + 1) {
            Print(mark, first->second);
            shown.upTo = first->first;
        }
        // Also discards, without printing, a held message at or below what is shown.
        shown.held.erase(first);
    }
}

void ChatClient::Fetch(const std::string& mark, int64_t upTo, const std::string& cursor, int page) {
    Shown& shown = shown_[mark];
    // Holds back ShowHeld, further fetches from Look and the caught-up line until OnHistory clears
    // it.
    shown.fetching = true;
    chat::CsdkHistoryMsgArg arg;
    // The first page from the service itself: the catch-up may still be renewing the cache.
    arg.IsForbiddenCache = cursor.empty();
    arg.LastMsgId = cursor;
    // A known gap asks for its own size: 5 shown and 8 wanted gives 3, and a gap of 120 is cut to
    // 50 and continued by cursor. The lower bound of 1 covers an upTo that is not beyond what is
    // shown. The search for the start has no known size, so it takes full pages.
    const auto size = static_cast<int32_t>(
        shown.findingStart ? kHistoryPage
                           : std::clamp<int64_t>(upTo - *shown.upTo, 1, kHistoryPage));
    auto self = shared_from_this();
    CsdkCompatV2::MsgHistory()->PullMessage(
        mark, size, arg,
        [self, mark, upTo, page](
            const CsdkChatCode& code, const std::string&, const std::vector<Msg>& list,
            const bool& more, const std::string& next, const std::string& text, const std::any&) {
            // Also when the cache answers at once: never inside the call that asked.
            self->engine_.Post([self, mark, upTo, page, code, list, more, next, text] {
                self->OnHistory(mark, upTo, page, code, list, more, next, text);
            });
        });
}

// Gathers pages in held until the gap is covered, then prints them in one go. Pages are expected
// to run backwards from the newest, so nothing can be printed before the last one is in.
void ChatClient::OnHistory(const std::string& mark, int64_t upTo, int page, CsdkChatCode code,
                           const std::vector<Msg>& messages, bool more, const std::string& cursor,
                           const std::string& text) {
    Shown& shown = shown_[mark];
    if (!signedIn_ || !shown.upTo) {
        // Both flags are cleared although the page is dropped; a fetch left marked as running
        // would hold back the caught-up line for good.
        shown.fetching = shown.findingStart = false;
        return CheckCaughtUp();
    }
    // highest starts at upTo, so a successful answer that lacks the wanted messages still closes
    // the gap.
    int64_t lowest = std::numeric_limits<int64_t>::max(), highest = upTo, lowestTime = 0;
    for (const auto& m : messages) {
        if (!m) continue;
        if (m->sequence < lowest) {
            lowest = m->sequence;
            lowestTime = m->time;
        }
        highest = std::max(highest, m->sequence);
        // During the search for the start, messages at or below upTo are held too if they came
        // after the first sign-in.
        if (m->sequence > *shown.upTo || (shown.findingStart && m->time > firstSignIn_))
            shown.held.emplace(m->sequence, m);
    }
    const bool ok = code == CsdkChatCode::CODE_SUCCEED;
    // True while even the oldest message of the page is new to the role and is not the
    // conversation's first, so older pages may hold more. An empty page leaves lowestTime at 0.
    const bool newBefore = shown.findingStart && lowestTime > firstSignIn_ && lowest > 1;
    // Example: with 5 shown and 120 wanted, 71 to 120 and then 21 to 70 both end above 6, so
    // another page is asked for; the one that reaches 6 ends the walk. A failure, an empty page, a
    // missing cursor or the page limit ends it too.
    if (ok && more && !messages.empty() && (lowest > *shown.upTo + 1 || newBefore) &&
        !cursor.empty() && page + 1 < kMaxHistoryPages)
        return Fetch(mark, upTo, cursor, page + 1);
    shown.fetching = false;
    if (shown.findingStart) {
        // What is new to the role starts at the first message after its first sign-in.
        shown.findingStart = false;
        // held runs in rising sequence, so the first hit is the earliest new message. With upTo at
        // 12 and that message at 10, upTo drops to 9 and 10 to 12 are printed as well. It is never
        // raised here.
        for (const auto& [sequence, m] : shown.held) {
            if (m->time <= firstSignIn_) continue;
            shown.upTo = std::min(*shown.upTo, sequence - 1);
            break;
        }
    }
    if (!ok) {
        Emit(ChatEventLine("error")
                 .Field("op", "history")
                 .Field("conversation", mark)
                 .Field("code", Number(code))
                 .Field("text", text));
        failed_ = true;
        // Keeps Look from marking the conversation read for the rest of the run, since some of its
        // messages were not shown.
        shown.keepUnread = true;
    }
    // What the history holds of the gap is in; what it lacks (a blocked sender's message in a
    // room) is not coming.
    const int64_t filled = ok ? highest : upTo;
    for (auto it = shown.held.begin(); it != shown.held.end() && it->first <= filled;
         it = shown.held.erase(it))
        if (it->first > *shown.upTo) Print(mark, it->second);
    // Never lowered here, so a late or short page cannot cause messages to be printed twice.
    shown.upTo = std::max(*shown.upTo, filled);
    // Prints what was held beyond the filled part, or starts the next fetch; that is why
    // CheckCaughtUp comes after it.
    ShowHeld(mark);
    LookLater(mark);
    CheckCaughtUp();
}

void ChatClient::OnConversations(
    const std::vector<std::shared_ptr<chat::CsdkChatConversation>>& list) {
    if (!signedIn_) return;
    // Looked at a little later: the newest message of a conversation is recorded after its
    // batch has gone to the message watcher, and a shown batch is read, not unread.
    for (const auto& conversation : list)
        if (conversation) LookLater(conversation->SessionMark());
}

void ChatClient::OnCaughtUp() {
    if (!signedIn_) return;
    // Set before the looks, which may start fetches; the line then waits for those. With nothing
    // to fetch it comes at once.
    catchingUp_ = true;
    for (const auto& conversation : CsdkCompatV2::RecentConversation()->QueryListRc())
        if (conversation) Look(conversation);
    CheckCaughtUp();
}

// Gives one line for each catch-up, once no conversation has a fetch running. OnHistory comes back
// here after each finished fetch.
void ChatClient::CheckCaughtUp() {
    if (!catchingUp_) return;
    for (const auto& [mark, shown] : shown_)
        if (shown.fetching) return;
    catchingUp_ = false;
    Emit(ChatEventLine("caught-up"));
}

void ChatClient::LookLater(const std::string& mark) {
    // A later call moves the time on, so during a steady stream of messages the look happens half
    // a second after the last one.
    lookDue_[mark] = Now() + kLookDelaySeconds;
}

void ChatClient::CheckLooksDue() {
    const double now = Now();
    // Collected first, because Look can call LookLater, which changes lookDue_ while it would
    // still be walked.
    std::vector<std::string> due;
    for (const auto& [mark, at] : lookDue_)
        if (at <= now) due.push_back(mark);
    for (const auto& mark : due) {
        // Erased before the look, so that a new time set by Look survives.
        lookDue_.erase(mark);
        if (!signedIn_) continue;
        if (auto conversation = CsdkCompatV2::RecentConversation()->QueryBySessionMark(mark))
            Look(conversation);
    }
}

// Compares the newest recorded message with what has been shown: a record that lags is looked at
// again later, one that is ahead starts a fetch, and an equal one is marked read. For a
// conversation first seen with newest 20 and 3 unread, showing starts after 17.
void ChatClient::Look(const std::shared_ptr<chat::CsdkChatConversation>& conversation) {
    const auto newest = conversation->NewestMsg;
    if (!newest) return;
    auto recent = CsdkCompatV2::RecentConversation();
    const std::string mark = conversation->SessionMark();
    const int64_t unread = recent->GetUnreadCount(conversation);
    Shown& shown = shown_[mark];
    // First seen here: what the read position leaves unread is still to show.
    if (!shown.upTo) FirstSeen(mark, newest->sequence - unread, *newest);
    // upTo may still move back while the start is being searched for. OnHistory schedules another
    // look when it is done.
    if (shown.findingStart) return;
    if (newest->sequence < *shown.upTo) {
        // Its newest record lags behind what was shown (not recorded yet, or a batch handed
        // out of order): read as far as the record goes, never past it, and look again.
        if (unread > 0 && !shown.keepUnread) MarkRead(conversation);
        return LookLater(mark);
    }
    if (newest->sequence > *shown.upTo) {
        // The count is reported only when it changes, so repeated looks during a fetch stay quiet.
        if (unread != shown.unreadPrinted) {
            shown.unreadPrinted = unread;
            Emit(ChatEventLine("unread").Field("conversation", mark).Field("count", unread));
        }
        // A fetch that is already running ends in LookLater, so the rest is picked up then.
        if (!shown.fetching) Fetch(mark, newest->sequence, "", 0);
        return;
    }
    // All shown: read up to the newest, also when it counts none unread (its first snapshot
    // may stand there already), so what comes while the role is away counts from it.
    if (shown.keepUnread || (unread == 0 && newest->sequence <= shown.markedUpTo)) return;
    MarkRead(conversation);
}

// Callers must have checked that there is a newest message.
void ChatClient::MarkRead(const std::shared_ptr<chat::CsdkChatConversation>& conversation) {
    const std::string mark = conversation->SessionMark();
    // Taken before the count is cleared, so the reported position is the one that was looked at.
    const int64_t upTo = conversation->NewestMsg->sequence;
    CsdkCompatV2::RecentConversation()->ClearUnreadCount(conversation);
    Shown& shown = shown_[mark];
    // Keeps Look from marking the same position again, while the zero below lets the next unread
    // count be reported.
    shown.markedUpTo = upTo;
    shown.unreadPrinted = 0;
    Emit(ChatEventLine("read").Field("conversation", mark).Field("up-to", upTo));
    // In a later run FirstSeen finds this entry and relies on the unread count without searching
    // the history.
    auto kept = record_.AddRead(mark);
    if (!kept) RecordFailed(kept.message());
}

// Leaves failed_ as it is: a record that cannot be read or written does not fail the run.
void ChatClient::RecordFailed(const std::string& text) {
    Emit(ChatEventLine("error")
             .Field("op", "record")
             .Field("code", Number(CsdkChatCode::CODE_ERROR))
             .Field("text", text));
}

void ChatClient::NoteConsoleEntry(const std::string& text) {
    // The HTTP client's own entries: "HTTP <url> failed: <reason>" and, for an answer,
    // "HTTP <url> status <status> body <n> bytes".
    const std::string head = "HTTP " + options_.service;
    // Only entries that begin with the chat service's address count; other requests would give a
    // misleading reason.
    if (text.rfind(head, 0) != 0) return;
    const std::string failed = " failed: ", status = " status ";
    std::string reason;
    if (const size_t at = text.find(failed); at != std::string::npos) {
        const size_t from = at + failed.size();
        // Takes the rest of that line. With no line break, the count is cut to the end of the
        // text.
        reason = text.substr(from, text.find('\n', from) - from);
    } else if (const size_t at = text.find(status); at != std::string::npos) {
        const std::string number = text.substr(at + status.size(), 3);
        // A 2xx answer or a cut-off number leaves the earlier reason in place. " status 503 body"
        // gives "HTTP status 503".
        if (number.size() < 3 || number[0] == '2') return;
        reason = "HTTP status " + number;
    } else {
        return;
    }
    vorn::MutexLock lock(transportMutex_);
    transportFailure_ = reason;
}

void ChatClient::ReportUnsent() {
    // The texts are reported once, however often a stop is asked for.
    if (interrupted_) return;
    interrupted_ = true;
    for (size_t i = nextSend_; i < options_.sends.size(); ++i) {
        const auto& send = options_.sends[i];
        Emit(ChatEventLine("interrupted").Field("to", send.to).Field("text", send.text));
        failed_ = true;
    }
}

void ChatClient::OnStatus(chat::CsdkChatUserStatus status) {
    // The uninit's own sign-out passes through the states again once the run has ended.
    if (phase_ == Phase::Uninit || phase_ == Phase::Done) return;
    Emit(ChatEventLine("status").Field("value", chat::ToString(status)));
    if (status == chat::CsdkChatUserStatus::Online) {
        link_ = Link::Up;
        // Attempts are counted anew after each time the link is up.
        linkFailures_ = 0;
    }
}

void ChatClient::OnLinkEvent(CsdkChatCode code, const std::string& text) {
    // The phase test depends on the ending phases being declared last in the enum; link failures
    // while signing out are not news.
    if (!signedIn_ || phase_ >= Phase::SigningOut || !IsLinkFailure(code)) return;
    // After Online, three failures in a row give link-lost, then link-failed with attempt 1, then
    // link-failed with attempt 2.
    ChatEventLine line(link_ == Link::Up ? "link-lost" : "link-failed");
    line.Field("service", options_.service);
    if (link_ != Link::Up) line.Field("attempt", ++linkFailures_);
    Emit(line.Field("code", Number(code)).Field("reason", LinkReason(text)));
    link_ = Link::Failing;
}

void ChatClient::OnKickOff(CsdkChatCode code, const std::string& text) {
    Emit(ChatEventLine("kicked-off").Field("code", Number(code)).Field("text", text));
    failed_ = true;
    // Cleared before EndSession, which then skips the sign-out and goes straight to the uninit.
    signedIn_ = false;  // the SDK has released the login
    EndSession();
}

void ChatClient::EndSession() {
    // A second call while the session is ending does nothing, so a stop, a timeout and a kick-off
    // may overlap.
    if (phase_ == Phase::SigningOut || phase_ == Phase::Uninit || phase_ == Phase::Done) return;
    // Whatever came while the link was broken was not seen.
    if (link_ == Link::Failing) failed_ = true;
    if (!signedIn_) return Uninit();
    // What was shown is marked read now, not after the usual wait: the run ends.
    const auto due = std::exchange(lookDue_, {});
    for (const auto& [mark, at] : due)
        if (auto conversation = CsdkCompatV2::RecentConversation()->QueryBySessionMark(mark))
            Look(conversation);
    SignOut();
}

void ChatClient::SignOut() {
    Enter(Phase::SigningOut);
    auto self = shared_from_this();
    CsdkCompatV2::User()->SignOut([self](CsdkChatCode code, std::string text) {
        self->OnMain([self, code, text] {
            // Step may have given up waiting and moved on; a late answer must not start the uninit
            // a second time.
            if (self->phase_ != Phase::SigningOut) return;
            self->signedIn_ = false;
            self->Emit(ChatEventLine("signed-out").Field("code", Number(code)).Field("text", text));
            self->Uninit();
        });
    });
}

void ChatClient::Uninit() {
    Enter(Phase::Uninit);
    // Removed before the SDK is taken down, so link events from the teardown are not delivered to
    // it.
    if (linkWatch_) {
        chat::VCEventCenter::Instance()->RemoveHandle(chat::VCEventKeys::RealtimeConnHandler,
                                                      linkWatch_);
        linkWatch_ = nullptr;
    }
    auto self = shared_from_this();
    CsdkCompatV2::Instance()->Uninit([self](const CsdkChatCode&, const std::string&) {
        self->OnMain([self] {
            // Either this answer or the time limit in Step finishes the run, whichever comes
            // first; the other finds the phase changed.
            if (self->phase_ != Phase::Uninit) return;
            CsdkCompatV2::Instance()->OnLifecycleApplicationQuit();
            self->Enter(Phase::Done);
        });
    });
}

void ChatClient::Step() {
    // Takes the request and resets it in one step, so each request is handled once.
    if (stopRequested_.exchange(false)) {
        if (phase_ < Phase::Listening) ReportUnsent();
        EndSession();
    }
    CheckLooksDue();
    // Measured after the stop and the looks, so a phase entered just now starts with its full
    // time.
    const double waited = Now() - phaseSince_;
    switch (phase_) {
        case Phase::Initialising:
        case Phase::SigningIn:
            if (waited > kAnswerSeconds)
                LoginFailed(phase_ == Phase::Initialising ? "init" : "sign-in",
                            CsdkChatCode::CODE_ERROR, "no answer from the chat service");
            break;
        case Phase::Sending:
            // SendNext and JoinRoom restart the clock for each request, so this limits one answer
            // and not the whole list.
            if (waited > kAnswerSeconds) {
                Emit(ChatEventLine("send-failed")
                         .Field("to", pendingTarget_)
                         .Field("code", Number(CsdkChatCode::CODE_ERROR))
                         .Field("reason", "no answer from the chat service"));
                failed_ = true;
                EndSession();
            }
            break;
        case Phase::Listening:
            // A listening time of 0 ends the session on the first step in this phase.
            if (waited >= options_.listenSeconds) EndSession();
            break;
        case Phase::SigningOut:
        case Phase::Uninit:
            if (waited > kEndSeconds) {
                Emit(ChatEventLine("error")
                         .Field("op", phase_ == Phase::SigningOut ? "sign-out" : "uninit")
                         .Field("code", Number(CsdkChatCode::CODE_ERROR))
                         .Field("text", "no answer; ending anyway"));
                failed_ = true;
                if (phase_ == Phase::SigningOut) {
                    // The uninit starts with a fresh limit of its own.
                    Uninit();
                } else {
                    // The quit call is made here too, so the SDK gets it even when the uninit
                    // never answers.
                    CsdkCompatV2::Instance()->OnLifecycleApplicationQuit();
                    Enter(Phase::Done);
                }
            }
            break;
        case Phase::Idle:
        case Phase::Done:
            break;
    }
}

}  // namespace vorn::tools
