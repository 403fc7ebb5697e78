#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/connection/http/AsyncHttp.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/ThreadSafety.h"
#include "engine/net/HttpClient.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"
#include "tools/chatd/Chatd.h"

namespace vorn::chat::testing {

// The SDK log on for one scope (main thread).
struct LogHelperScope {
    LogHelperScope() { LogHelper::SetDebug(true); }
    ~LogHelperScope() { LogHelper::Reset(); }
};

// Answers that may arrive on any thread (the worker answers some calls itself).
template <class T>
class Received {
public:
    void Add(T value) {
        MutexLock lock(mutex_);
        values_.push_back(std::move(value));
    }
    size_t Count() const {
        MutexLock lock(mutex_);
        return values_.size();
    }
    std::vector<T> All() const {
        MutexLock lock(mutex_);
        return values_;
    }

private:
    mutable Mutex mutex_;
    std::vector<T> values_ GUARDED_BY(mutex_);
};

// One answer of an operation: what came, on which thread, and how many times.
template <class Resp>
struct Answered {
    int calls = 0;
    CsdkChatCode code = CsdkChatCode::CODE_FAIL;
    std::string msg;
    std::shared_ptr<Resp> resp;
    std::thread::id thread;
};

// An engine pumped by the test, the SDK worker and main-thread hand-off, and the development
// chat service on loopback port 0; the connection layer points at it with a fresh HTTP client
// whose request time-out is short, so that a held reply times out quickly.
struct ConnectionFixture : ::testing::Test {
    static constexpr double kClientTimeoutSeconds = 1.5;

    engine::Engine engine;
    std::shared_ptr<engine::HttpClient> client;
    std::unique_ptr<chatd::Chatd> chatd;

    virtual chatd::ChatdOptions Options() { return {}; }

    void SetUp() override {
        engine::PlayerPreferences::OpenInMemory();
        runtime::VSLoom::Initialize();
        runtime::ThreadActionWorker::Init();
        CsdkStaticSetting::ResetToDefaults();
        CsdkChatSettingMrg::ResetToDefaults();
        CsdkChatConnSettings::ResetToDefaults();
        engine::HttpClientSettings settings;
        settings.timeoutSeconds = kClientTimeoutSeconds;
        client = std::make_shared<engine::HttpClient>(settings);
        AsyncHttp::SetHttpClient(client);
        chatd = std::make_unique<chatd::Chatd>(Options());
        auto started = chatd->Start();
        ASSERT_TRUE(started.ok()) << started.message();
        CsdkChatConnSettings::SetLogTracerHost(chatd->LogTracerHost());
    }
    void TearDown() override {
        chatd->Stop();
        CsdkChatConnService::Instance()->Dispose();
        AsyncHttp::SetHttpClient(nullptr);
        ownApi.reset();
        CsdkChatConnSettings::ResetToDefaults();
    }

    const chatd::ChatdProduct& Product() const { return chatd->state().product(); }
    std::shared_ptr<CsdkChatConnService> Service() { return CsdkChatConnService::Instance(); }
    // The HTTP API layer of the service's init; before the first, one of the test's own.
    std::shared_ptr<CsdkChatConnApiUtil> Api() {
        if (auto api = Service()->Api()) return api;
        if (!ownApi) ownApi = CsdkChatConnApiUtil::Create(nullptr);
        return ownApi;
    }

    // Pumps frames until the predicate holds (the HTTP completions run in them).
    bool Pump(const std::function<bool()>& done, double timeout = 20) {
        return engine.RunUntil(done, timeout);
    }
    // Nothing left in flight, and a few more frames: a second answer would show in them.
    void Settle() {
        EXPECT_TRUE(Pump([&] { return client->PendingCount() == 0; }));
        engine.RunFrames(3);
    }

    struct InitAnswer {
        int calls = 0;
        CsdkChatCode code = CsdkChatCode::CODE_FAIL;
        std::string msg;
    };
    // Starts the service against chatd and waits for its one answer.
    InitAnswer Init(std::string productKey = {}) {
        CsdkChatConnInitArgs args(Product().id, productKey.empty() ? Product().key : productKey);
        args.SetHttpUrl(chatd->HttpUrl());
        auto answer = std::make_shared<InitAnswer>();
        Service()->InitService(&args, [answer](CsdkChatCode code, std::string msg) {
            ++answer->calls;
            answer->code = code;
            answer->msg = std::move(msg);
        });
        EXPECT_TRUE(Pump([&] { return answer->calls > 0; }));
        Settle();
        return *answer;
    }

    // Posts one request through the given flavour and waits for its answer.
    template <class Resp, class Req>
    Answered<Resp> Call(const std::string& url, Req req, bool v3 = false) {
        auto answers = std::make_shared<Received<Answered<Resp>>>();
        auto callback = [answers](CsdkChatCode code, std::string msg, std::shared_ptr<Resp> resp,
                                  std::shared_ptr<Req>, std::any) {
            answers->Add({1, code, std::move(msg), std::move(resp), std::this_thread::get_id()});
        };
        if (v3)
            Api()->ApiMessageCallAsyncV3<Resp, Req>(url, std::move(req), {}, "test", callback);
        else
            Api()->ApiMessageCallAsync<Resp, Req>(url, std::move(req), {}, "test", callback);
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        Settle();
        auto all = answers->All();
        if (all.empty()) return {};
        Answered<Resp> answer = all.back();
        answer.calls = static_cast<int>(all.size());
        return answer;
    }

    std::shared_ptr<CsdkChatConnInitConfig> Config() { return Service()->InnerConfig(); }

private:
    std::shared_ptr<CsdkChatConnApiUtil> ownApi;
};

}  // namespace vorn::chat::testing
