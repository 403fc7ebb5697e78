#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"
#include "tools/chatclient/ChatClientOptions.h"
#include "tools/chatclient/ChatEventLine.h"

namespace vorn::engine {
class Engine;
}

namespace vorn::tools {

// One run of the chat client over the SDK, as a game drives it through CsdkCompatV2: init,
// sign-in of the role, the sends in order (a conversation per target role, each text after
// the previous one's answer), listening, then sign-out, uninit and the application-quit hook.
// Every event becomes one line for the sink. Step() runs once per frame; the SDK's answers
// are posted to the engine's next frame, so all state belongs to the main thread (only the
// stop request may come from elsewhere: an atomic).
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
    bool Finished() const { return phase_ == Phase::Done; }
    // 0 when all went through; 1 when the login or a send failed or the role was kicked off.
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

    void OnInit(chat::CsdkChatCode code, const std::string& text);
    void OnSignUp(chat::CsdkChatCode code, const std::string& text);
    void LoginFailed(const char* stage, chat::CsdkChatCode code, const std::string& text);
    void WatchMessages();
    void SendNext();
    void OnConversation(chat::CsdkChatCode code,
                        const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                        const std::string& text);
    void OnSent(chat::CsdkChatCode code, const std::string& info);
    void OnMessages(const std::shared_ptr<chat::CsdkChatConversation>& conversation,
                    const std::vector<std::shared_ptr<chat::CsdkMsgStruct>>& messages);
    void OnConversations(const std::vector<std::shared_ptr<chat::CsdkChatConversation>>& list);
    void CheckUnreadDue();
    // A conversation whose newest message was shown (or is the role's own) is read: its read
    // position moves up to it; otherwise a changed unread count is printed.
    void MarkReadWhenShown(const std::shared_ptr<chat::CsdkChatConversation>& conversation);
    void OnStatus(chat::CsdkChatUserStatus status);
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
    // The role or room whose conversation or send is awaited.
    std::string pendingTarget_;
    // The conversation of each target role, once created.
    std::map<std::string, std::shared_ptr<chat::CsdkChatConversation>> conversations_;
    // Per session mark: the highest sequence shown, and the unread count last printed.
    std::map<std::string, int64_t> shownUpTo_;
    std::map<std::string, int64_t> unreadShown_;
    // Per session mark: the sequence up to which the conversation was marked read.
    std::map<std::string, int64_t> markedUpTo_;
    // Conversations to look at again, by session mark: when.
    std::map<std::string, double> unreadDue_;
};

}  // namespace vorn::tools
