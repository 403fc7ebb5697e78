// The demo game's login code package ("Login.Runtime"): it registers the login scene and the
// return-to-login prompt's template. The login scene greets from the host's engine and, when
// the host gives chat settings, starts the chat SDK, signs the player's role in, opens the
// conversation with the peer role, sends its greetings and logs each message that comes in.
// Everything it calls is the host's: the engine, the chat SDK and their singletons.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/sdk/facade/CsdkCompatV2.h"
#include "chat/sdk/modules/CsdkMsgObserve.h"
#include "chat/sdk/modules/CsdkMsgSend.h"
#include "chat/sdk/modules/CsdkRecentConversation.h"
#include "chat/sdk/modules/CsdkUser.h"
#include "engine/codeload/CodePackageEntry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/VSLoom.h"
#include "tools/demogame/LoginChatSettings.h"

namespace {

using vorn::chat::CsdkChatCode;
using vorn::chat::CsdkCompatV2;
using vorn::engine::Debug;
using vorn::engine::Engine;
using vorn::tools::LoginChatSettings;

void ChatLog(const std::string& text) {
    Debug::Log("[Login] chat: " + text);
}

// Text that came from the service, fit for one console line: control characters as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Failure(CsdkChatCode code, const std::string& text) {
    return vorn::chat::ToString(code) + " (" + std::to_string(static_cast<int>(code)) + ") " +
           Printable(text);
}

// The login scene. Main thread: the SDK answers init, sign-up, conversation creation and new
// messages there; a send's answer comes on an HTTP thread and is handed back to it.
class LoginScene : public vorn::engine::Component {
protected:
    void Start() override {
        Debug::Log("[Login] the login scene is open in engine run " +
                   std::to_string(Engine::Current()->runId()));
        settings_ = LoginChatSettings::Current();
        if (!settings_) {
            ChatLog("no chat service is set; the scene runs without chat");
            return;
        }
        StartChat();
    }

    // Once the role is online, the conversation with the peer opens (once).
    void Update() override {
        if (!signedIn_ || conversationAsked_) return;
        if (CsdkCompatV2::User()->UserStatusFetch() != vorn::chat::CsdkChatUserStatus::Online)
            return;
        conversationAsked_ = true;
        ChatLog("online");
        if (!settings_->peerRoleId.empty()) OpenConversation();
    }

    // Through the module it was added with: the SDK may be gone by now.
    void OnDestroy() override {
        if (observe_ && receiveHandler_)
            observe_->RemoveRecentConversationReceiveHandler(*receiveHandler_);
    }

private:
    std::weak_ptr<LoginScene> Self() {
        return std::static_pointer_cast<LoginScene>(shared_from_this());
    }

    void StartChat() {
        if (CsdkCompatV2::Instance()->IsInit()) {
            SignIn();
            return;
        }
        vorn::chat::CsdkChatInitArgs args;
        args.ProductId = settings_->productId;
        args.ProductKey = settings_->productKey;
        args.HttpHost = settings_->httpHost;
        ChatLog("starting the chat SDK against " + settings_->httpHost);
        auto self = Self();
        CsdkCompatV2::Instance()->Init(
            args,
            vorn::chat::CsdkChat::OnInit([self](const CsdkChatCode& code, const std::string& text) {
                auto scene = self.lock();
                if (!scene) return;
                if (code != CsdkChatCode::CODE_SUCCEED) {
                    Debug::LogError("[Login] chat: the SDK did not start: " + Failure(code, text));
                    return;
                }
                ChatLog("SDK started");
                scene->SignIn();
            }));
    }

    void SignIn() {
        vorn::chat::CsdkUserLoginReq request(settings_->serverId, settings_->roleId);
        request.RoleName = settings_->roleName;
        auto self = Self();
        CsdkCompatV2::User()->SignUp(request,
                                     vorn::chat::CsdkUserDelegateProxy::OnCsdkSignUp(
                                         [self](const CsdkChatCode& code, const std::string& text) {
                                             if (auto scene = self.lock())
                                                 scene->SignedIn(code, text);
                                         }));
    }

    void SignedIn(CsdkChatCode code, const std::string& text) {
        if (code != CsdkChatCode::CODE_SUCCEED) {
            Debug::LogError("[Login] chat: role " + settings_->roleId +
                            " was not signed in: " + Failure(code, text));
            return;
        }
        auto profile = CsdkCompatV2::User()->UserProfile();
        ChatLog("role " + settings_->roleId + " signed in as " + (profile ? profile->uid : "?"));
        receiveHandler_ = vorn::chat::CsdkMsgObserverDp::MsgReceiveByRcHandler(
            [](const CsdkChatCode&, const vorn::chat::CsdkRecentConversationOp&,
               const std::shared_ptr<vorn::chat::CsdkChatConversation>&,
               const vorn::chat::CsdkMsgObserverDp::MsgList& messages, const std::string&) {
                for (const auto& message : messages) {
                    if (!message || message->IsSelfMsg) continue;
                    const auto& from = message->fromUser;
                    const std::string sender =
                        from ? (from->roleName.empty() ? from->roleId : from->roleName) : "?";
                    ChatLog(Printable(sender) + " says \"" + Printable(message->content) + "\"");
                }
            });
        observe_ = CsdkCompatV2::MsgObserve();
        observe_->AddRecentConversationReceiveHandler(*receiveHandler_);
        signedIn_ = true;
    }

    void OpenConversation() {
        auto args = std::make_shared<vorn::chat::CsdkSingleConversationArgs>(settings_->peerRoleId,
                                                                             settings_->serverId);
        auto self = Self();
        CsdkCompatV2::RecentConversation()->CreateSingle(
            args, vorn::chat::CsdkRecentConversationDp::CreateRc(
                      [self](const CsdkChatCode& code,
                             const std::shared_ptr<vorn::chat::CsdkChatConversation>& conversation,
                             const std::string& text) {
                          if (auto scene = self.lock()) scene->Greet(code, conversation, text);
                      }));
    }

    void Greet(CsdkChatCode code,
               const std::shared_ptr<vorn::chat::CsdkChatConversation>& conversation,
               const std::string& text) {
        if (code != CsdkChatCode::CODE_SUCCEED || !conversation) {
            Debug::LogError("[Login] chat: no conversation with " + settings_->peerRoleId + ": " +
                            Failure(code, text));
            return;
        }
        ChatLog("conversation with " + settings_->peerRoleId + " open");
        SendGreeting(conversation, 0);
    }

    // The greetings go one after another, each once the previous one is answered: sent at
    // once, they would race to the service and could reach the peer in either order.
    void SendGreeting(const std::shared_ptr<vorn::chat::CsdkChatConversation>& conversation,
                      size_t index) {
        if (index >= settings_->greetings.size()) return;
        const std::string greeting = settings_->greetings[index];
        auto message = vorn::chat::CsdkMsgStructUtil::NewTxt(conversation, greeting, nullptr);
        if (!message) {
            Debug::LogError("[Login] chat: \"" + Printable(greeting) + "\" was not built");
            return SendGreeting(conversation, index + 1);
        }
        auto self = Self();
        CsdkCompatV2::MsgSend()->SendMessage(
            message, vorn::chat::CsdkMsgSendDp::MsgSendCall(
                         [self, conversation, index, greeting](
                             const CsdkChatCode& sent, const std::string& info,
                             const std::shared_ptr<vorn::chat::CsdkMessage>&) {
                             vorn::runtime::VSLoom::QueueOnMainThread([=] {
                                 if (sent == CsdkChatCode::CODE_SUCCEED)
                                     ChatLog("sent \"" + Printable(greeting) + "\"");
                                 else
                                     Debug::LogError("[Login] chat: \"" + Printable(greeting) +
                                                     "\" was not sent: " + Failure(sent, info));
                                 if (auto scene = self.lock())
                                     scene->SendGreeting(conversation, index + 1);
                             });
                         }));
    }

    std::optional<LoginChatSettings> settings_;
    std::shared_ptr<vorn::chat::CsdkMsgObserve> observe_;
    std::optional<vorn::chat::CsdkMsgObserverDp::MsgReceiveByRcHandler> receiveHandler_;
    bool signedIn_ = false;
    bool conversationAsked_ = false;
};

// The prompt the platform bridge shows when the platform kicks the player off.
class ReturnToLogin : public vorn::engine::Component {
protected:
    void Start() override { Debug::Log("[Login] back to the login screen"); }
};

const VornCodePackageInfo kInfo{vorn::engine::codeload::kCodePackageEntryVersion,
                                "Login.Runtime 1.0.0"};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VornCodePackageInfo* VornCodePackageMain(
    uint32_t hostEntryVersion) {
    if (hostEntryVersion != vorn::engine::codeload::kCodePackageEntryVersion) return nullptr;
    Engine::Current()->RegisterScene("Login", [](Engine& engine) {
        engine.CreateSceneObject("LoginScene")->Attach<LoginScene>();
    });
    Engine::Current()->RegisterTemplate("ReturnToLogin", [] {
        auto prompt = Engine::Current()->CreateSceneObject("ReturnToLogin");
        prompt->Attach<ReturnToLogin>();
        return prompt;
    });
    return &kInfo;
}
