#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"
#include "engine/core/ThreadSafety.h"
#include "tools/chatclient/ChatClientOptions.h"
#include "tools/chatclient/ChatClientRecord.h"
#include "tools/chatclient/ChatEventLine.h"

namespace vorn::engine {
class Engine;
}

namespace vorn::tools {

// One run of the chat client over the SDK, as a game drives it through CsdkCompatV2: init,
// sign-in of the role, the rooms joined (or made), the sends in order (a conversation per
// target role, each text after the previous one's answer), listening, then sign-out, uninit
// and the application-quit hook. Every event becomes one line for the sink.
//
// Each conversation's messages are shown once each, oldest first, however they came: a
// pushed batch right after what was shown before it; a gap before it (messages that came
// while the role was away or its link was down: the sequences of a conversation count up by
// one) is first filled through the SDK's history; and after the sign-in's snapshot and every
// catch-up of the service, a conversation that counts unread messages gets them from the
// history. What was shown is marked read, so no later run shows it again. In a conversation
// the role has never read, where the SDK counts nothing unread, the history also gives what came
// after the role's first sign-in from its data folder (kept there, with the conversations it
// has read); a first run shows no old history.
//
// Step() runs once per frame; the SDK's answers are posted to the engine's next frame, so the
// run's state belongs to the main thread. From other threads come only the stop request (an
// atomic) and the console's transport failures (behind their own lock).
class ChatClient : public std::enable_shared_from_this<ChatClient> {
public:
    using Sink = std::function<void(const std::string& line)>;

    ChatClient(ChatClientOptions options, engine::Engine& engine, Sink sink);

    // Registers the game's callbacks and calls Init. Main thread.
    void Start();
    // Advances the run; main thread, once per frame.
    void Step();
    // Asks for the clean end (sign-out, uninit); any thread, also a signal's flag reader.
    void RequestStop() { stopRequested_ = true; }
    // An entry of the engine console: a failed HTTP exchange with the service (no answer, or
    // one that is not 2xx) is kept, so that a failed login can name the transport's own
    // reason. Any thread.
    void NoteConsoleEntry(const std::string& text);
    bool Finished() const { return phase_ == Phase::Done; }
    // 0 when all went through; 1 when the login, a send or a history pull failed, a text was
    // not sent before an interrupt, the role was kicked off, or the link to the service was
    // broken when the run ended.
    int ExitCode() const { return failed_ ? 1 : 0; }

private:
    enum class Phase {
        Idle,
        Initialising,
        SigningIn,
        Sending,
        Listening,
        SigningOut,
        Uninit,
        Done
    };
    // Runs fn now on the main thread, else on the engine's next frame.
    void OnMain(std::function<void()> fn);
    void Emit(const ChatEventLine& line) { sink_(line.Text()); }
    double Now() const;
    void Enter(Phase phase);

    using Msg = std::shared_ptr<chat::CsdkMsgStruct>;
    // What this run has shown of one conversation.
    struct Shown {
        // Every message up to this sequence was shown, is the role's own, or had been read
        // before; unknown until the conversation is first seen.
        std::optional<int64_t> upTo;
        // A conversation the role has never read: the history is searched back for what came
        // after its first sign-in, which starts before upTo (the SDK's read position) then.
        bool findingStart = false;
        // Messages after a gap, by sequence, until the history has filled it.
        std::map<int64_t, Msg> held;
        bool fetching = false;
        // A history pull failed: the conversation is not marked read in this run, so a later
        // run looks for what is missing again.
        bool keepUnread = false;
        // The unread count last printed, and the read position this run stored.
        int64_t unreadPrinted = 0;
        int64_t markedUpTo = 0;
    };

    void OnInit(chat::CsdkChatCode code, const std::string& text);
    void OnSignUp(chat::CsdkChatCode code, const std::string& text);
    void LoginFailed(const char* stage, chat::CsdkChatCode code, const std::string& text);
    void WatchMessages();
    void SendNext();
    void JoinRoom(const std::string& room, bool create);
    void OnConversation(chat::CsdkChatCode code,
                        const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                        const std::string& text);
    void OnSent(chat::CsdkChatCode code, const std::string& info);
    void OnMessages(const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                    const std::vector<Msg>& messages);
    void OnConversations(const std::vector<std::shared_ptr<chat::CsdkChatConversation>>& list);
    void OnCaughtUp();
    // Prints the held messages that follow what was shown without a gap; a gap before the
    // next one is filled from the history first.
    void ShowHeld(const std::string& mark);
    // Sets where the conversation's showing starts, this run having first seen it at `newest`:
    // after `read`, or earlier (found from the history) in a conversation never read.
    void FirstSeen(const std::string& mark, int64_t read, const chat::CsdkMsgStruct& newest);
    void Print(const std::string& mark, const Msg& message);
    // Pulls the conversation's history back from its newest message, page by page, until the
    // messages after what was shown are in (or the pages end); then shows them in order.
    void Fetch(const std::string& mark, int64_t upTo, const std::string& cursor, int page);
    void OnHistory(const std::string& mark, int64_t upTo, int page, chat::CsdkChatCode code,
                   const std::vector<Msg>& messages, bool more, const std::string& cursor,
                   const std::string& text);
    void LookLater(const std::string& mark);
    void CheckLooksDue();
    // A conversation with messages past what was shown prints its changed unread count and
    // gets them from the history; once all are shown it is marked read up to its newest.
    void Look(const std::shared_ptr<chat::CsdkChatConversation>& conversation);
    // Stores the read position at the conversation's newest record (the SDK's one way).
    void MarkRead(const std::shared_ptr<chat::CsdkChatConversation>& conversation);
    // The record could not be read or kept: said, and the run goes on (a later run may show
    // again what this one showed).
    void RecordFailed(const std::string& text);
    // While the catch-up's history pulls run; caught-up is printed when the last one ends.
    void CheckCaughtUp();
    void ReportUnsent();
    void OnStatus(chat::CsdkChatUserStatus status);
    // A failure of the realtime link (or its authentication passed): said with the service
    // and the reason, once when an up link breaks and at each failed attempt after.
    void OnLinkEvent(chat::CsdkChatCode code, const std::string& text);
    void OnKickOff(chat::CsdkChatCode code, const std::string& text);
    void EndSession();
    void SignOut();
    void Uninit();

    const ChatClientOptions options_;
    engine::Engine& engine_;
    const Sink sink_;
    std::atomic<bool> stopRequested_{false};
    Phase phase_ = Phase::Idle;
    double phaseSince_ = 0;
    bool failed_ = false;
    bool signedIn_ = false;
    size_t nextSend_ = 0;
    bool interrupted_ = false;
    // The role or room whose conversation or send is awaited; for a room, whether it is
    // being made (its join found none).
    std::string pendingTarget_;
    bool creatingRoom_ = false;
    // The conversation of each target role, once created.
    std::map<std::string, std::shared_ptr<chat::CsdkChatConversation>> conversations_;
    // By session mark.
    std::map<std::string, Shown> shown_;
    // Conversations to look at again, by session mark: when.
    std::map<std::string, double> lookDue_;
    // A catch-up of the service was answered and its history pulls have not all ended.
    bool catchingUp_ = false;
    ChatClientRecord record_;
    // The service's time of the role's first sign-in (from the record), once signed in.
    int64_t firstSignIn_ = 0;
    // The rooms joined in this run, by session mark: what came before is not the role's.
    std::set<std::string> roomsJoined_;

    // The realtime link: not up yet, up (the role was online since its last failure), or
    // failing (a failure was said since).
    enum class Link { NotYet, Up, Failing };
    Link link_ = Link::NotYet;
    int linkFailures_ = 0;
    chat::Delegate<chat::CsdkChatCode, int32_t, std::string> linkWatch_;

    // The transport's reason of the last failed exchange with the service.
    mutable vorn::Mutex transportMutex_;
    std::string transportFailure_ GUARDED_BY(transportMutex_);
};

}  // namespace vorn::tools
