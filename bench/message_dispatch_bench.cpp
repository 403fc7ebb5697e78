// Received messages through the dispatch into the history cache: 100 pushed messages per
// single conversation, over 100 or 1,000 conversations per run (10,000 or 100,000 messages),
// with the store at its default size (200 single conversations), distributed every 50
// conversations as the 200 ms passes would. Counters: messages per second, resident memory
// after the runs and against the first run (about 1: the buffers are emptied and the history
// cache keeps at most as many conversations as the store, each at most its size, so memory
// follows neither the messages nor the conversations), and the messages the history holds.
// The test suite's smoke run (VORN_BENCH_SMOKE set) pushes 60 conversations once: it shows
// that the path runs, in a time that does not grow with the measured sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "chat/data/dispatch/CsdkDataMsgObserveMrg.h"
#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/ports/CsdkDataConnectionLive.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace {

using namespace vorn;
using namespace vorn::chat;
using Package = zezedu::client::v2::dto::message::model::MessagePackage;

constexpr int kPerConversation = 100;
// Conversations pushed between two distribution passes (fewer than the store holds).
constexpr int kPerPass = 50;

// Profiles for the conversations' creation; everything else as the live service.
class ProfileConnection final : public CsdkDataConnectionLive {
public:
    void UserProfileByUid(const std::string& uid, OnUserProfileByUid callback, bool) override {
        auto profile = std::make_shared<CsdkChatUserProfile>();
        profile->uid = uid;
        profile->roleId = "r" + uid;
        profile->serverId = "9";
        callback(CsdkChatCode::CODE_SUCCEED, profile, "");
    }
};

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Pushes one run of messages (run numbers keep ids and sequences new) and distributes them.
void PushRun(CsdkDataService& hub, CsdkDataMsgObserveMrg& observer, engine::Engine& engine,
             int conversations, int run) {
    for (int c = 0; c < conversations; ++c) {
        Package package;
        package.set_sessionid("0:u" + std::to_string(c));
        for (int k = 0; k < kPerConversation; ++k) {
            auto* m = package.add_list();
            const std::string id =
                std::to_string(run) + "-" + std::to_string(c) + "-" + std::to_string(k);
            m->set_sessiontype(0);
            m->set_targetid("u" + std::to_string(c));
            m->set_msgid("m" + id);
            m->set_clientmsgid("c" + id);
            m->set_sequence(int64_t(run) * kPerConversation + k + 1);
            m->set_msgtype("VT:text");
            m->set_content("hello");
            m->mutable_fromuser()->set_uid("u" + std::to_string(c));
            m->mutable_fromuser()->set_roleid("ru" + std::to_string(c));
            m->mutable_fromuser()->set_serverid("9");
        }
        hub.OpMsgObserverRt(CsdkChatCode::CODE_SUCCEED, package, "");
        if ((c + 1) % kPerPass == 0 || c + 1 == conversations) {
            observer.EachDistribute();
            engine.RunFrame();  // the watcher calls queued to the main thread
        }
    }
}

void BM_DispatchIntoHistoryCache(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    engine::PlayerPreferences::OpenInMemory();
    runtime::VSLoom::Initialize();
    runtime::ThreadActionWorker::Init();
    runtime::VornDTimerGlobalMrg::Instance()->InitMainThread();
    LogHelper::SetDebug(false);
    CsdkStaticSetting::ResetToDefaults();
    const int conversations = static_cast<int>(state.range(0));
    CsdkDataServiceParts parts = CsdkDataServiceParts::Defaults();
    parts.connection = [] { return std::make_shared<ProfileConnection>(); };
    parts.senderFilter = nullptr;
    CsdkDataService::SetParts(std::move(parts));
    auto hub = CsdkDataService::Instance();
    hub->OnStart();
    auto self = std::make_shared<CsdkChatUserProfile>();
    self->uid = "500";
    self->roleId = "r500";
    self->serverId = "9";
    hub->UpdateSelfProfile(self);
    hub->SetLocalUserUid("9.r500");
    auto observer = std::dynamic_pointer_cast<CsdkDataMsgObserveMrg>(hub->MsgObserver());
    auto history = std::dynamic_pointer_cast<CsdkChatMsgHistory>(hub->MsgHistory());

    int run = 0;
    PushRun(*hub, *observer, engine, conversations, run++);  // creates the conversations
    const double before = ResidentMiB();
    double afterFirst = 0;
    for (auto _ : state) {
        PushRun(*hub, *observer, engine, conversations, run++);
        if (afterFirst == 0) afterFirst = ResidentMiB();
    }
    const double afterLast = ResidentMiB();
    const double messages = double(state.iterations()) * conversations * kPerConversation;
    state.SetItemsProcessed(static_cast<int64_t>(messages));
    state.counters["msgs_per_s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    state.counters["rss_before_mib"] = before;
    state.counters["rss_after_mib"] = afterLast;
    // Resident memory after the runs against before them.
    state.counters["rss_after_vs_before"] = before > 0 ? afterLast / before : 0;
    state.counters["rss_last_vs_first_run"] = afterFirst > 0 ? afterLast / afterFirst : 0;
    double cached = 0;
    for (int c = 0; c < conversations; ++c)
        cached += history->MemCache().MessageCount("0:u" + std::to_string(c));
    state.counters["cached_msgs"] = cached;
    state.counters["history_sessions"] = history->MemCache().SessionCount();
    state.counters["pending_sessions"] = observer->PendingSessionCount();

    hub->Dispose();
    CsdkDataService::ResetParts();
    runtime::VornDTimerGlobalMrg::Instance()->Dispose();
    runtime::VornDTimerGlobalMrg::Release();
}
}  // namespace

int main(int argc, char** argv) {
    auto* dispatch =
        benchmark::RegisterBenchmark("BM_DispatchIntoHistoryCache", BM_DispatchIntoHistoryCache)
            ->ArgName("conversations")
            ->Unit(benchmark::kMillisecond);
    if (std::getenv("VORN_BENCH_SMOKE"))
        dispatch->Arg(kPerPass + 10)->Iterations(1);
    else
        dispatch->Arg(100)->Arg(1000)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
