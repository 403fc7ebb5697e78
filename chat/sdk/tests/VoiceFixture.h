/*
 * Gives each voice test its own directory, a reset voice service and a clock that moves only when
 * told to. A test usually calls LogIn, moves time with Frame and then reads the collected
 * statuses. The engine and the voice service share the one clock, so a single Frame advances both.
 * Delegates, settings and the service are process-wide, which is why they are reset before and
 * after a test.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkVoiceDelegateProxy.h"
#include "chat/sdk/voice/CsdkChatVoiceMrg.h"
#include "chat/sdk/voice/CsdkVoiceSetting.h"
#include "chat/sdk/voice/gme/CSDKGMEProduceData.h"
#include "chat/sdk/voice/gme/CsdkVoiceGMEAgency.h"
#include "chat/sdk/voice/gme/GMEVoiceDeleteProxy.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/voice/VoiceSdk.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat::testing {

// SetUp registers this app id with kVoiceKey, and LogIn uses the same pair by default, so the two
// places must stay in step.
inline const std::string kAppId = "1400012345";
inline const std::string kOpenId = "10086";
inline const std::string kVoiceKey = "voice-key-5f2b9c";

// An engine on a manual clock, the main-thread hand-off, chat logging on, and a fresh voice
// service that knows the test app. Frames are pumped by the test.
class VoiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's files. Leftovers under the same name are deleted first.
        dir = std::filesystem::temp_directory_path() /
              ("vorn-chat-voice-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetDataRoot((dir / "app").string());
        engine::PlayerPreferences::OpenInMemory();
        LogHelper::Reset();
        LogHelper::SetDebug(true);
        runtime::VSLoom::Initialize();
        GMEVoiceDeleteProxy::CleanDelegate();
        CsdkVoiceDelegateProxy::CleanDelegate();
        CSDKGMEProduceData::Clear();
        CsdkVoiceSetting::SetRegion("ap-singapore");

        engine::voice::VoiceSdkOptions o;
        o.clock = clock;
        o.store = std::make_shared<engine::voice::VoiceFileStore>((dir / "store").string());
        // The table is shared with the service, so a test can still change it through the speech
        // member after SetUp.
        o.speech = speech;
        o.appKeys[kAppId] = kVoiceKey;
        o.microphone = engine::voice::AudioSource::Tone(440, 0.5, "hello world");
        engine::voice::VoiceSdk::Reset(o);
        // Must follow CleanDelegate above, which would otherwise drop this handler. It captures
        // the fixture, so TearDown clears the delegates while the fixture still exists.
        CsdkVoiceDelegateProxy::BindChatVoiceStatus(CsdkVoiceDelegateProxy::ChatVoiceStatus(
            [this](CsdkVoiceAction a, std::string m, std::any) {
                statuses.push_back({a, m});
            }));
    }

    void TearDown() override {
        CsdkChatVoiceMrg::Instance()->Dispose();
        agency.reset();
        GMEVoiceDeleteProxy::CleanDelegate();
        CsdkVoiceDelegateProxy::CleanDelegate();
        CSDKGMEProduceData::Clear();
        LogHelper::Reset();
        engine::voice::VoiceSdk::Reset();
        engine::Application::Reset();
        std::error_code ec;
        // The error_code form keeps a failed delete from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    engine::voice::VoiceSdk& vendor() { return engine::voice::VoiceSdk::Instance(); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    void Frame(double seconds = 1.0 / 30) {
        // Time moves before the frame runs, so the frame already sees the new time. Thirty default
        // calls add up to about one second, while Frame(2) is a single frame after a two-second
        // jump.
        clock->Advance(seconds);
        engine.RunFrame();
    }

    // What a role login does: register, bind, make the poll helper, initialise.
    void LogIn(CsdkVoiceAgencyInitArg arg = CsdkVoiceAgencyInitArg(kAppId, kOpenId, "1.0")) {
        // A second LogIn in the same test reuses the agency.
        if (!agency) agency = std::make_shared<CsdkVoiceGMEAgency>();
        // Only an empty key is filled in, so a test can pass a different key of its own.
        if (arg.SdkVoiceAuthKey.empty()) arg.SdkVoiceAuthKey = kVoiceKey;
        auto manager = CsdkChatVoiceMrg::Instance();
        manager->WithAgency(agency);
        manager->ProxyCreateHelper();
        manager->ProxyInit(arg);
    }

    // Declared before the engine because members are initialised in declaration order and the
    // engine takes this clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    std::filesystem::path dir;
    std::shared_ptr<engine::voice::SpeechTable> speech =
        std::make_shared<engine::voice::SpeechTable>();
    std::shared_ptr<CsdkVoiceGMEAgency> agency;
    std::vector<std::pair<CsdkVoiceAction, std::string>> statuses;
};

}  // namespace vorn::chat::testing
