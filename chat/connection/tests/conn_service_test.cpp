/*
 * Takes the connection service through init, failure, retry and uninit, and checks what it holds
 * and answers in each state. The fixture's Init helper runs one attempt and returns how often the
 * callback ran, with its code and text. A successful init fetches the product configuration and
 * builds the settings and managers; a failed one leaves the service uninitialised, so another
 * attempt can follow directly. Channel and log requests made before a success are answered with an
 * error. Node addresses and faults must be set before the call that is to meet them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/connection/tests/ConnectionFixture.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

using testing::ConnectionFixture;
using testing::LogHelperScope;
namespace pm = zezedu::client::v2::dto::product::model;

// The real wall clock, two minutes ahead: the service's own clock in the offset test.
class AheadClock final : public engine::Clock {
public:
    // Passed through unshifted, so only the UTC time runs ahead and intervals measured with Now
    // keep their normal length.
    double Now() const override { return real_.Now(); }
    int64_t UtcNowMs() const override { return real_.UtcNowMs() + 120000; }

private:
    engine::RealClock real_;
};

// Runs with the fixture's default service options, while ProductConfigTest below replaces them.
struct ConnServiceTest : ConnectionFixture {};

struct ProductConfigTest : ConnectionFixture {
    chatd::ChatdOptions Options() override {
        chatd::ChatdOptions options;
        // Local time minus this clock gives about -120000 ms. The offset check at the end of the
        // test accepts 10 seconds either way, which leaves room for the time the exchange takes.
        options.clock = std::make_shared<AheadClock>();
        options.http.compressEnabled = 1;
        // Both copies are appended behind the originals, so the result shows which entry wins: the
        // title must stay "World", not "World again", and the plain channel must not take the
        // frequency 99.
        pm::ProductChannel again = options.http.channels[1];  // "world" once more
        again.set_title("World again");
        pm::ProductChannel secondPlain = options.http.channels[0];
        secondPlain.mutable_message()->set_msgfreq(99);
        options.http.channels.push_back(again);
        options.http.channels.push_back(secondPlain);
        return options;
    }
};

TEST_F(ProductConfigTest, InitLearnsTheNodeCompressionChannelsAndClockOffset) {
    // Set before Init because init learns the node from the product configuration. The one string
    // must come back split into domain and port, and joined again as a tcp URL.
    chatd->http().SetRealtimeAddress("127.0.0.1:7000");
    engine::LogCapture log;
    LogHelperScope logging;
    const auto answer = Init();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.code, CsdkChatCode::CODE_SUCCEED) << answer.msg;
    EXPECT_TRUE(Service()->IsInit());
    ASSERT_TRUE(Service()->Managers());
    EXPECT_EQ(Service()->ConnectMrg()->ProductId(), chatd->state().product().id);

    auto config = Config();
    EXPECT_EQ(config->FirstTcpServerDomain(), "127.0.0.1");
    EXPECT_EQ(config->FirstTcpServerPort(), 7000);
    EXPECT_EQ(config->FirstTcpServerUrl(), "tcp://127.0.0.1:7000");

    auto settings = Service()->SettingConnMrg();
    ASSERT_TRUE(settings);
    // Follows from compressEnabled being 1 in the options above.
    EXPECT_TRUE(settings->UseGZip());
    EXPECT_EQ(settings->FirstTcpServerDomain(), "127.0.0.1");
    // The first plain channel's msgFreq is kept, as roam; history is not taken over.
    auto message = settings->MessageConfig();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->roam, 3);
    EXPECT_EQ(message->msgFreq, 0);
    EXPECT_EQ(message->uic, 1);
    auto groups = settings->GroupConfigs();
    ASSERT_TRUE(groups);
    // Five channels are listed but only two groups remain: the two plain ones go to the message
    // configuration, and the second "world" is dropped with a single warning.
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ(groups->at("world")->title, "World");
    // The same move as for the plain channel: the service's message frequency of 5 for "world"
    // ends up in roam.
    EXPECT_EQ(groups->at("world")->CsdkChatMessageConfig()->roam, 5);
    EXPECT_EQ(groups->at("guild")->CsdkChatMessageConfig()->translate, 1);
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "world is listed twice"), 1);

    // Local minus server: the service runs two minutes ahead.
    EXPECT_LT(std::llabs(CsdkConnTool::DifferenceValue() + 120000), 10000);
}

TEST_F(ConnServiceTest, ArgumentErrorsAnswerAtOnceWith2002) {
    std::vector<std::pair<CsdkChatCode, std::string>> answers;
    // Appends as the callbacks run. Nothing is pumped before the comparison, so an answer that
    // came later would be missing from the list.
    auto record = [&](CsdkChatCode code, std::string msg) { answers.emplace_back(code, msg); };
    Service()->InitService(nullptr, record);
    CsdkChatConnInitArgs empty(Product().id, Product().key);
    Service()->InitService(&empty, record);
    CsdkChatConnInitArgs notUrl(Product().id, Product().key);
    // It has a scheme, a host and a path, yet must be refused as not a URL, with the offending
    // value repeated in the message.
    notUrl.SetHttpUrl("ftp://127.0.0.1/x");
    Service()->InitService(&notUrl, record);
    // Bad arguments without a callback must simply be dropped: four calls are made and three
    // answers are expected.
    Service()->InitService(&notUrl, nullptr);
    const std::vector<std::pair<CsdkChatCode, std::string>> expected = {
        {CsdkChatCode::CODE_PARAMS_INVALID, "connInitReq is null"},
        {CsdkChatCode::CODE_PARAMS_INVALID, "CsdkChatConnService HttpUrl is empty!"},
        {CsdkChatCode::CODE_PARAMS_INVALID,
         "CsdkChatConnService HttpUrl not url now is: ftp://127.0.0.1/x"},
    };
    EXPECT_EQ(answers, expected);
    // Rejected arguments must leave no configuration behind. A failure that comes from the service
    // is different and keeps it, as the next test shows.
    EXPECT_FALSE(Config());
    EXPECT_TRUE(chatd->http().Requests().empty());
}

TEST_F(ConnServiceTest, InitOnceUntilUnInitAndAgainAfterAFailure) {
    // No limit is given, so the fault stays until ClearFaults and the retry has to come after
    // that.
    chatd->http().SetFault("/spi/v2/sys/config", {chatd::ChatdFault::Kind::Status500});
    auto failed = Init();
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.code, CsdkChatCode::CODE_HTTP_ERROR);
    EXPECT_EQ(failed.msg, "CsdkChatConnService.InitService error :message data is null");
    EXPECT_FALSE(Service()->IsInit());
    EXPECT_TRUE(Config());  // kept, so a retry can follow at once

    chatd->http().ClearFaults();
    // No UnInit is needed in between, because a failed attempt does not count as the one permitted
    // init.
    EXPECT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // Held across the uninit and the next init, both to compare identity and to look inside the
    // old set once a new one has replaced it.
    auto first = Service()->Managers();
    auto again = Init();
    EXPECT_EQ(again.code, CsdkChatCode::CODE_PARAMS_INVALID);
    EXPECT_EQ(again.msg, "CsdkChatConnService only can init once!");

    // Lifts the once-only rule: the Init below succeeds where the one just before was refused.
    Service()->UnInit();
    EXPECT_FALSE(Service()->IsInit());
    EXPECT_EQ(Service()->Managers(), first);  // uninit keeps everything
    EXPECT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_NE(Service()->Managers(), first);  // a new set, the old one still whole
    EXPECT_TRUE(first->csdkUserMappingMrg);
}

TEST_F(ConnServiceTest, AProductConfigurationWithoutAUsableNodeFailsOnceWithTheReason) {
    // The reason is only a fragment to look for in the message, so the wording around it may
    // change without breaking the test.
    struct Case {
        std::string node;
        std::string reason;
    };
    // Covers three kinds of bad node: none at all, text that is not one host and one numeric port,
    // and a number out of range. Ports 0 and 65536 sit just outside the two limits.
    const Case cases[] = {
        {"", "the realtime node is missing"},   {"127.0.0.1", "is not host:port"},
        {":7000", "is not host:port"},          {"127.0.0.1:7000:1", "is not host:port"},
        {"127.0.0.1:port", "is not host:port"}, {"127.0.0.1:0", "outside 1-65535"},
        {"127.0.0.1:65536", "outside 1-65535"},
    };
    for (const auto& c : cases) {
        // The same assertions run for each node, so the trace is what tells which one failed.
        SCOPED_TRACE(c.node);
        chatd->http().SetRealtimeAddress(c.node);
        auto answer = Init();
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.code, CsdkChatCode::CODE_HTTP_ERROR);
        EXPECT_NE(answer.msg.find(c.reason), std::string::npos) << answer.msg;
        EXPECT_FALSE(Service()->IsInit());
        // Managers and settings must still be absent, which means the node is checked before
        // either becomes visible to callers.
        EXPECT_FALSE(Service()->Managers());
        EXPECT_FALSE(Service()->SettingConnMrg());
    }
    // The highest valid port. Coming after seven failures, it also shows that none of them leaves
    // the service stuck.
    chatd->http().SetRealtimeAddress("127.0.0.1:65535");
    EXPECT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
}

TEST_F(ConnServiceTest, PendingLoginsRunOnceAfterTheInitSucceeded) {
    std::vector<std::string> ran;
    auto service = Service();
    // A login requested too early is parked as an action together with its request, and init calls
    // the action with that request later.
    service->SetPendingUserLogin(
        [&](CsdkUserLoginReq req) {
            // The action is a login that will use the service at once, so it must run on the main
            // thread, after the service reports itself initialised and its managers exist.
            EXPECT_TRUE(engine::Engine::IsMainThread());
            EXPECT_TRUE(CsdkChatConnService::Instance()->IsInit());
            EXPECT_TRUE(CsdkChatConnService::Instance()->Managers());
            ran.push_back("role:" + req.RoleID);
        },
        CsdkUserLoginReq("s1", "r1"));
    service->SetPendingUserLoginByToken(
        [&](CsdkUserTokenLoginReq req) { ran.push_back("code:" + req.ServerID); },
        CsdkUserTokenLoginReq("s2", "secret-code"));
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // The order is part of the check: the role login runs before the code login, and both have run
    // by the time Init returns.
    EXPECT_EQ(ran, (std::vector<std::string>{"role:r1", "code:s2"}));

    service->UnInit();
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(ran.size(), 2u);  // cleared after the first run

    // A failed init keeps them for the next one.
    service->UnInit();
    service->SetPendingUserLogin([&](CsdkUserLoginReq) { ran.push_back("late"); },
                                 CsdkUserLoginReq("s1", "r1"));
    // The empty body makes this init fail while a login is parked, so the count must stay at 2
    // until a later init succeeds.
    chatd->http().SetFault("/spi/v2/sys/config", {chatd::ChatdFault::Kind::EmptyBody});
    EXPECT_NE(Init().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(ran.size(), 2u);
    chatd->http().ClearFaults();
    EXPECT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(ran.back(), "late");
}

TEST_F(ConnServiceTest, ChannelListAnswersEachCallersOwnCallback) {
    int early = 0;
    Service()->FetchChannelData([&](CsdkChatCode code, std::string msg, auto list) {
        ++early;
        EXPECT_EQ(code, CsdkChatCode::CODE_ERROR);
        EXPECT_EQ(msg, "not use Init before ApiReq");
        EXPECT_TRUE(list.empty());
    });
    // Checked without pumping: before init the callback must run inside the call, with an empty
    // list.
    EXPECT_EQ(early, 1);

    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // The fault applies to one request only, so of the two overlapping calls below one is refused
    // and the other goes through.
    chatd->http().SetFault("/spi/v2/product/channels",
                           {chatd::ChatdFault::Kind::Code, 4006, "busy", 0, 1});
    struct Got {
        int calls = 0;
        CsdkChatCode code{};
        std::vector<ProductChannelData> list;
    };
    Got a, b;
    // Makes a callback bound to one result by reference. Both results must therefore outlive the
    // requests, which the Settle before the checks helps to ensure.
    auto into = [](Got& got) {
        return [&got](CsdkChatCode code, std::string, std::vector<ProductChannelData> list) {
            ++got.calls;
            got.code = code;
            got.list = std::move(list);
        };
    };
    Service()->FetchChannelData(into(a));
    Service()->FetchChannelData(into(b));
    ASSERT_TRUE(Pump([&] { return a.calls > 0 && b.calls > 0; }));
    Settle();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    // Which call meets the fault is not fixed, so the results are sorted by code. Two successes
    // would make b the refused one and fail its code check; two failures would make b the good one
    // and fail its list size.
    Got& ok = a.code == CsdkChatCode::CODE_SUCCEED ? a : b;
    Got& refused = a.code == CsdkChatCode::CODE_SUCCEED ? b : a;
    EXPECT_EQ(refused.code, CsdkChatCode::CODE_GROUP_CREATE_EXISTS);
    EXPECT_TRUE(refused.list.empty());
    ASSERT_EQ(ok.list.size(), 3u);
    EXPECT_EQ(ok.list[1].channelType, "world");
    EXPECT_EQ(ok.list[1].iconUrl, "https://icons.invalid/world.png");
    // Here the frequency stays in msgFreq, unlike in the settings built by init, where the same 5
    // appears as roam.
    EXPECT_EQ(ok.list[1].msgConfigData->msgFreq, 5);
    EXPECT_EQ(ok.list[1].msgConfigData->talk, 1);
    ASSERT_TRUE(ok.list[2].msgConfigData);
    EXPECT_EQ(ok.list[2].msgConfigData->history, 0);
}

TEST_F(ConnServiceTest, LogUploadFollowsTheLogTracersRules) {
    ReportLogReq report;
    report.DeviceID = "device-1";
    report.ItemStructs.push_back(
        {1700000000000, "CPP", LogReportLevel::LEVEL_ERROR, "chat", "text"});
    struct Got {
        int calls = 0;
        CsdkChatCode code{};
        std::string msg;
    };
    // Sends the same report and returns a copy of the outcome. The result is shared with the
    // callback, so a call that came after this lambda had returned would still write to live
    // memory.
    auto upload = [&]() {
        auto got = std::make_shared<Got>();
        Service()->LogReportRequestData(report, [got](CsdkChatCode code, std::string msg) {
            ++got->calls;
            got->code = code;
            got->msg = std::move(msg);
        });
        EXPECT_TRUE(Pump([&] { return got->calls > 0; }));
        Settle();
        return *got;
    };
    auto early = upload();
    EXPECT_EQ(early.code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(early.msg, "not use Init before ApiReq");

    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // Removes the requests init made, so the single one counted below can only be the upload.
    chatd->http().ClearRequests();
    auto ok = upload();
    EXPECT_EQ(ok.calls, 1);
    EXPECT_EQ(ok.code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(ok.msg, "upload to server sucess!!!");
    auto reports = chatd->http().LogReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].device_id(), "device-1");
    ASSERT_EQ(reports[0].items_size(), 1);
    // The client's own level enum has to be translated to the log service's, so the comparison
    // uses the service's constant.
    EXPECT_EQ(reports[0].items(0).level(), ::logtracer::client::v1::LEVEL_ERROR);
    EXPECT_EQ(reports[0].items(0).timestamp(), 1700000000000);
    auto requests = chatd->http().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/logtracer/api/client/v1/log/report");
    EXPECT_EQ(requests[0].headers.count("productid"), 0u);

    // The setting is static and takes effect on the next upload without a new init. The service
    // then rejects the signature, and its text must reach the caller unchanged.
    CsdkChatConnSettings::SetLogUploadSignKey("NotTheSharedKey1");
    auto refused = upload();
    EXPECT_EQ(refused.calls, 1);
    EXPECT_EQ(refused.code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(refused.msg, "Sign does not match");

    // Resetting discards the wrong key, but the log host is a setting too, so it has to be pointed
    // at the test's service again before the last upload.
    CsdkChatConnSettings::ResetToDefaults();
    CsdkChatConnSettings::SetLogTracerHost(chatd->LogTracerHost());
    chatd->http().SetFault("/logtracer/api/client/v1/log/report",
                           {chatd::ChatdFault::Kind::Status500});
    auto failed = upload();
    EXPECT_EQ(failed.calls, 1);
    // A status 500 gives the plain CODE_ERROR here, while the same fault during init gives
    // CODE_HTTP_ERROR and a longer text.
    EXPECT_EQ(failed.code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(failed.msg, "message data is null");
}

}  // namespace
}  // namespace vorn::chat
