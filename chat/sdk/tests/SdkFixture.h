#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/connection/http/AsyncHttp.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/sdk/facade/CsdkChat.h"
#include "chat/sdk/facade/CsdkCompatV2.h"
#include "chat/sdk/holder/CsdkUserHolder.h"
#include "chat/sdk/modules/CsdkUser.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/ThreadSafety.h"
#include "engine/net/HttpClient.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "tools/chatd/Chatd.h"

namespace vorn::chat::testing {

// What reached a callback, and on which thread; any thread may add.
template <class T>
class Answers {
public:
    void Add(T value) {
        MutexLock lock(mutex_);
        values_.push_back(std::move(value));
        threads_.push_back(std::this_thread::get_id());
    }
    size_t Count() const {
        MutexLock lock(mutex_);
        return values_.size();
    }
    std::vector<T> All() const {
        MutexLock lock(mutex_);
        return values_;
    }
    T Last() const {
        MutexLock lock(mutex_);
        return values_.back();
    }
    bool AllOn(std::thread::id thread) const {
        MutexLock lock(mutex_);
        for (auto t : threads_)
            if (t != thread) return false;
        return true;
    }

private:
    mutable Mutex mutex_;
    std::vector<T> values_ GUARDED_BY(mutex_);
    std::vector<std::thread::id> threads_ GUARDED_BY(mutex_);
};

struct CodeText {
    CsdkChatCode code = CsdkChatCode::CODE_FAIL;
    std::string text;
};

// An engine pumped by the test, the development chat service on loopback, and the SDK as the
// game reaches it through CsdkCompatV2. Each test starts from a fresh facade.
struct SdkFixture : ::testing::Test {
    // A test of timing rules passes a manual clock: the engine, the chat service and the
    // SDK's wall-clock stamps then all read it.
    explicit SdkFixture(std::shared_ptr<engine::Clock> clock = nullptr)
        : engine(clock), manualClock(clock) {}

    engine::Engine engine;
    std::shared_ptr<engine::Clock> manualClock;
    std::shared_ptr<engine::HttpClient> client;
    std::unique_ptr<chatd::Chatd> chatd;
    std::thread::id mainThread = std::this_thread::get_id();

    void SetUp() override {
        engine::PlayerPreferences::OpenInMemory();
        runtime::VSLoom::Initialize();
        runtime::ThreadActionWorker::Init();
        CsdkStaticSetting::ResetToDefaults();
        CsdkChatSettingMrg::ResetToDefaults();
        CsdkChatConnSettings::ResetToDefaults();
        CsdkConversationReadSeqStroage::ResetForTests();
        engine::HttpClientSettings settings;
        settings.timeoutSeconds = 5;
        client = std::make_shared<engine::HttpClient>(settings);
        AsyncHttp::SetHttpClient(client);
        chatd::ChatdOptions chatdOptions;
        chatdOptions.clock = manualClock;
        if (manualClock) runtime::VornDateFormatUtil::SetClock(manualClock);
        chatd = std::make_unique<chatd::Chatd>(chatdOptions);
        auto started = chatd->Start();
        ASSERT_TRUE(started.ok()) << started.message();
        CsdkChatConnSettings::SetLogTracerHost(chatd->LogTracerHost());
    }
    void TearDown() override {
        Chat()->OnLifecycleApplicationQuit();
        // Watchers of the test hold its own locals.
        CsdkClientDelegateProxy::CleanInitWatchers();
        engine.RunFrames(2);
        // Work queued after the quit may have made the timer service again; its scene object
        // lives in this test's engine, so it must not reach the next test.
        if (auto timers = runtime::VornDTimerGlobalMrg::Existing()) timers->Dispose();
        runtime::VornDTimerGlobalMrg::Release();
        chatd->Stop();
        Chat()->Dispose();
        CsdkCompatV2::Instance()->Dispose();
        CsdkDataService::Instance()->Dispose();
        CsdkChatConnService::Instance()->Dispose();
        VCEventCenter::Instance()->CloseSendSilent();
        AsyncHttp::SetHttpClient(nullptr);
        CsdkChatConnSettings::ResetToDefaults();
        if (manualClock) runtime::VornDateFormatUtil::SetClock(nullptr);
    }

    static std::shared_ptr<CsdkChat> Chat() { return CsdkChat::Instance(); }
    static std::shared_ptr<CsdkCompatV2> Compat() { return CsdkCompatV2::Instance(); }

    bool Pump(const std::function<bool()>& done, double timeout = 20) {
        return engine.RunUntil(done, timeout);
    }

    CsdkChatInitArgs Args() const {
        CsdkChatInitArgs args;
        args.ProductId = chatd->state().product().id;
        args.ProductKey = chatd->state().product().key;
        args.HttpHost = chatd->HttpUrl();
        return args;
    }

    // Init through the compatibility facade; waits for its answer on the main thread.
    CodeText Init() {
        auto answers = std::make_shared<Answers<CodeText>>();
        Compat()->Init(Args(),
                       CsdkChat::OnInit([answers](const CsdkChatCode& c, const std::string& t) {
                           answers->Add({c, t});
                       }));
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        EXPECT_TRUE(answers->AllOn(mainThread));
        return answers->Count() ? answers->Last() : CodeText{};
    }

    // Signs a role in and waits for the sign-up answer and the realtime link.
    CodeText SignUp(const std::string& roleId, const std::string& serverId = "s1") {
        auto answers = std::make_shared<Answers<CodeText>>();
        CsdkUserLoginReq req(serverId, roleId);
        req.RoleName = "name-" + roleId;
        Chat()->User()->SignUp(req, CsdkUserDelegateProxy::OnCsdkSignUp(
                                        [answers](const CsdkChatCode& c, const std::string& t) {
                                            answers->Add({c, t});
                                        }));
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        EXPECT_TRUE(answers->AllOn(mainThread));
        return answers->Count() ? answers->Last() : CodeText{};
    }

    // Signs the role out and waits for the answer on the main thread.
    CodeText SignOut() {
        auto answers = std::make_shared<Answers<CodeText>>();
        Chat()->User()->SignOut([answers](CsdkChatCode c, std::string t) {
            answers->Add({c, std::move(t)});
        });
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        EXPECT_TRUE(answers->AllOn(mainThread));
        return answers->Count() ? answers->Last() : CodeText{};
    }

    // Another player's role, made on the service itself (it never signs in here).
    chatd::ChatdUser Role(const std::string& roleId, const std::string& serverId = "s1") {
        chatd::ChatdRoleLogin role;
        role.serverId = serverId;
        role.roleId = roleId;
        role.roleName = "name-" + roleId;
        return chatd->state().LoginRole(role).first;
    }

    bool WaitOnline() {
        return Pump(
            [] { return Chat()->UserHolder()->UserStatus() == CsdkChatUserStatus::Online; });
    }
};

}  // namespace vorn::chat::testing
