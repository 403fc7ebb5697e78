#include "tools/chatclient/ChatClient.h"

#include <algorithm>

#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkMsgSendTypeDefine.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "chat/sdk/facade/CsdkCompatV2.h"
#include "chat/sdk/modules/CsdkChatRoom.h"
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
constexpr double kEndSeconds = 15;
// Well past the data layer's 200 ms hand-out period.
constexpr double kUnreadDelaySeconds = 0.5;

long long Number(CsdkChatCode code) {
    return static_cast<long long>(code);
}

}  // namespace

ChatClient::ChatClient(ChatClientOptions options, engine::Engine& engine, Sink sink)
    : options_(std::move(options)), engine_(engine), sink_(std::move(sink)) {}

void ChatClient::OnMain(std::function<void()> fn) {
    if (engine::Engine::IsMainThread())
        fn();
    else
        engine_.Post(std::move(fn));
}

double ChatClient::Now() const {
    return engine_.realtimeSinceStartup();
}

void ChatClient::Enter(Phase phase) {
    phase_ = phase;
    phaseSince_ = Now();
}

void ChatClient::Start() {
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
    Enter(Phase::Initialising);
    compat->Init(args, [self](const CsdkChatCode& code, const std::string& text) {
        self->OnMain([self, code, text] { self->OnInit(code, text); });
    });
}

void ChatClient::OnInit(CsdkChatCode code, const std::string& text) {
    if (phase_ != Phase::Initialising) return;  // a retried start-up answering again
    if (code != CsdkChatCode::CODE_SUCCEED) return LoginFailed("init", code, text);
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
    if (code != CsdkChatCode::CODE_SUCCEED || !profile) return LoginFailed("sign-in", code, text);
    signedIn_ = true;
    Emit(ChatEventLine("login")
             .Field("uid", profile->uid)
             .Field("role", options_.role)
             .Field("server", options_.server));
    Enter(Phase::Sending);
    SendNext();
}

void ChatClient::LoginFailed(const char* stage, CsdkChatCode code, const std::string& text) {
    Emit(ChatEventLine("login-failed")
             .Field("stage", stage)
             .Field("code", Number(code))
             .Field("text", text));
    failed_ = true;
    EndSession();
}

void ChatClient::WatchMessages() {
    auto self = shared_from_this();
    CsdkCompatV2::User()->UserStatusWatcherAdd([self](const chat::CsdkChatUserStatus& status) {
        self->OnMain([self, status] { self->OnStatus(status); });
    });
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
}

void ChatClient::SendNext() {
    if (phase_ != Phase::Sending) return;
    phaseSince_ = Now();
    auto self = shared_from_this();
    // The rooms are joined first, each once; a room's conversation is kept like a role's.
    for (const auto& room : options_.rooms) {
        const std::string target = ChatClientOptions::kRoomPrefix + room;
        if (conversations_.count(target)) continue;
        pendingTarget_ = target;
        const chat::CsdkChatRoomJoinArg args(ChatClientOptions::kRoomType, room, room);
        CsdkCompatV2::ChatRoom()->Join(
            &args, [self](const CsdkChatCode& code, const std::string& text,
                          const std::shared_ptr<chat::CsdkChatConversation>& conversation) {
                self->OnMain([self, code, conversation, text] {
                    self->OnConversation(code, conversation, text);
                });
            });
        return;
    }
    if (nextSend_ >= options_.sends.size()) return Enter(Phase::Listening);
    const auto& send = options_.sends[nextSend_];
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

void ChatClient::OnConversation(CsdkChatCode code,
                                const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                                const std::string& text) {
    if (phase_ != Phase::Sending) return;
    const std::string target = pendingTarget_;
    const bool room = target.rfind(ChatClientOptions::kRoomPrefix, 0) == 0;
    if (code != CsdkChatCode::CODE_SUCCEED || !conversation) {
        Emit(ChatEventLine("error")
                 .Field("op", room ? "room" : "conversation")
                 .Field("to", target)
                 .Field("code", Number(code))
                 .Field("text", text));
        failed_ = true;
        conversations_[target] = nullptr;
    } else {
        if (room)
            Emit(ChatEventLine("joined")
                     .Field("room",
                            target.substr(std::string(ChatClientOptions::kRoomPrefix).size()))
                     .Field("conversation", conversation->SessionMark()));
        conversations_[target] = conversation;
    }
    SendNext();
}

void ChatClient::OnSent(CsdkChatCode code, const std::string& info) {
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
    ++nextSend_;
    SendNext();
}

void ChatClient::OnMessages(const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                            const std::vector<std::shared_ptr<chat::CsdkMsgStruct>>& messages) {
    if (!conversation || !signedIn_) return;
    const std::string mark = conversation->SessionMark();
    for (const auto& m : messages) {
        if (!m) continue;
        int64_t& shown = shownUpTo_[mark];
        shown = std::max(shown, m->sequence);
        if (m->IsSelfMsg) continue;  // printed as sent
        ChatEventLine line("message");
        line.Field("conversation", mark);
        if (m->fromUser) {
            line.Field("from", m->fromUser->roleId)
                .Field("server", m->fromUser->serverId)
                .Field("name", m->fromUser->roleName);
        }
        if (m->msgType != chat::CsdkMsgSendTypeDefine::VT_text) line.Field("type", m->msgType);
        Emit(line.Field("text", m->content));
    }
    unreadDue_[mark] = Now() + kUnreadDelaySeconds;
}

void ChatClient::OnConversations(
    const std::vector<std::shared_ptr<chat::CsdkChatConversation>>& list) {
    if (!signedIn_) return;
    // Looked at a little later: the newest message of a conversation is recorded after its
    // batch has gone to the message watcher, and a shown batch is read, not unread.
    for (const auto& conversation : list)
        if (conversation) unreadDue_[conversation->SessionMark()] = Now() + kUnreadDelaySeconds;
}

void ChatClient::CheckUnreadDue() {
    const double now = Now();
    std::vector<std::string> due;
    for (const auto& [mark, at] : unreadDue_)
        if (at <= now) due.push_back(mark);
    for (const auto& mark : due) {
        unreadDue_.erase(mark);
        if (!signedIn_) continue;
        if (auto conversation = CsdkCompatV2::RecentConversation()->QueryBySessionMark(mark))
            MarkReadWhenShown(conversation);
    }
}

void ChatClient::MarkReadWhenShown(
    const std::shared_ptr<chat::CsdkChatConversation>& conversation) {
    auto recent = CsdkCompatV2::RecentConversation();
    const std::string mark = conversation->SessionMark();
    const int64_t unread = recent->GetUnreadCount(conversation);
    const auto newest = conversation->NewestMsg;
    const auto shown = shownUpTo_.find(mark);
    if (shown != shownUpTo_.end() && (!newest || newest->sequence < shown->second)) {
        unreadDue_[mark] = Now() + kUnreadDelaySeconds;  // not recorded as newest yet
        return;
    }
    const bool seen = newest && (newest->IsSelfMsg ||
                                 (shown != shownUpTo_.end() && shown->second >= newest->sequence));
    auto& printed = unreadShown_[mark];
    // A shown conversation is marked read up to its newest message even when it counts none
    // unread (its first snapshot may already stand there): the position is stored either way,
    // so what comes while the role is away counts from it.
    auto& marked = markedUpTo_[mark];
    if (seen && (unread != 0 || newest->sequence > marked)) {
        recent->ClearUnreadCount(conversation);
        marked = newest->sequence;
        printed = 0;
        Emit(ChatEventLine("read").Field("conversation", mark).Field("up-to", newest->sequence));
        return;
    }
    if (unread == printed) return;
    printed = unread;
    Emit(ChatEventLine("unread").Field("conversation", mark).Field("count", unread));
}

void ChatClient::OnStatus(chat::CsdkChatUserStatus status) {
    // The uninit's own sign-out passes through the states again once the run has ended.
    if (phase_ == Phase::Uninit || phase_ == Phase::Done) return;
    Emit(ChatEventLine("status").Field("value", chat::ToString(status)));
}

void ChatClient::OnKickOff(CsdkChatCode code, const std::string& text) {
    Emit(ChatEventLine("kicked-off").Field("code", Number(code)).Field("text", text));
    failed_ = true;
    signedIn_ = false;  // the SDK has released the login
    EndSession();
}

void ChatClient::EndSession() {
    if (phase_ == Phase::SigningOut || phase_ == Phase::Uninit || phase_ == Phase::Done) return;
    if (signedIn_)
        SignOut();
    else
        Uninit();
}

void ChatClient::SignOut() {
    Enter(Phase::SigningOut);
    auto self = shared_from_this();
    CsdkCompatV2::User()->SignOut([self](CsdkChatCode code, std::string text) {
        self->OnMain([self, code, text] {
            if (self->phase_ != Phase::SigningOut) return;
            self->signedIn_ = false;
            self->Emit(ChatEventLine("signed-out").Field("code", Number(code)).Field("text", text));
            self->Uninit();
        });
    });
}

void ChatClient::Uninit() {
    Enter(Phase::Uninit);
    auto self = shared_from_this();
    CsdkCompatV2::Instance()->Uninit([self](const CsdkChatCode&, const std::string&) {
        self->OnMain([self] {
            if (self->phase_ != Phase::Uninit) return;
            CsdkCompatV2::Instance()->OnLifecycleApplicationQuit();
            self->Enter(Phase::Done);
        });
    });
}

void ChatClient::Step() {
    if (stopRequested_.exchange(false)) EndSession();
    CheckUnreadDue();
    const double waited = Now() - phaseSince_;
    switch (phase_) {
        case Phase::Initialising:
        case Phase::SigningIn:
            if (waited > kAnswerSeconds)
                LoginFailed(phase_ == Phase::Initialising ? "init" : "sign-in",
                            CsdkChatCode::CODE_ERROR, "no answer from the chat service");
            break;
        case Phase::Sending:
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
                    Uninit();
                } else {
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
