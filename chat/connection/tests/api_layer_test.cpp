/*
 * Drives the HTTP API layer against a chatd instance and checks both ends: what the callback was
 * given, and what chatd recorded. Most tests initialise the service, sign in where a token is
 * needed, clear the recorded requests, make calls and pump until the answers are in. Settle then
 * leaves room for a surplus callback before the counts are compared. Two tests replace the layer's
 * runner, so that they decide when a submitted request goes out. Recorded requests are found by
 * index or by path, which makes the order of calls and clears part of the tests.
 */
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "chat/connection/tests/ConnectionFixture.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {
namespace {

using google::protobuf::Message;
using testing::ConnectionFixture;
namespace v2 = zezedu::client::v2::dto;
namespace v3 = zezedu::client::v3beta::dto;

// Adds a sign-in and two readers of recorded envelopes to the connection fixture. Login changes
// shared state: after it, the configuration holds a token and the shared envelope carries server
// id "s1".
struct ApiLayerTest : ConnectionFixture {
    // Signs a role in through the layer and keeps the token as the authentication manager does.
    std::string Login() {
        v2::auth::RoleLoginRequest request;
        request.set_roleid("r1");
        request.set_serverid("s1");
        request.set_rolename("Ann");
        auto answer =
            Call<v2::auth::AuthResponse>(Config()->httpPbApi().AuthLogin(), std::move(request));
        EXPECT_EQ(answer.code, CsdkChatCode::CODE_SUCCEED) << answer.msg;
        // The failed expectation above does not stop the helper, so callers that need a token
        // assert that the returned string is not empty.
        if (!answer.resp) return {};
        Config()->RefreshToken(answer.resp->token());
        Api()->ServerId("s1");
        return answer.resp->token();
    }
    // Cuts chatd's base URL off the front, leaving the path under which routes, faults and
    // recorded requests are looked up. The URL has to begin with that base.
    std::string Path(const std::string& url) const { return url.substr(chatd->HttpUrl().size()); }
    // The envelope of a recorded request: field 1 of its body, as the path's type reads it.
    std::unique_ptr<Message> RecordedBase(const chatd::ChatdRecordedRequest& recorded) {
        auto route = chatd->http().Route(recorded.path);
        if (!route) return nullptr;
        // The route's prototype supplies the concrete message type, so one helper can read V2 and
        // V3 requests without naming their classes.
        std::unique_ptr<Message> request(route->requestPrototype->New());
        if (!request->ParseFromString(recorded.body)) return nullptr;
        const auto* field = request->GetDescriptor()->FindFieldByNumber(1);
        // New makes an empty message of the field's own type. The copy is needed because the field
        // belongs to request, which is destroyed on return.
        std::unique_ptr<Message> base(request->GetReflection()->GetMessage(*request, field).New());
        base->CopyFrom(request->GetReflection()->GetMessage(*request, field));
        return base;
    }
    v2::APIRequest RecordedV2Base(size_t index) {
        v2::APIRequest base;
        auto recorded = chatd->http().Requests();
        // An index past the end gives a default envelope, so a missing request shows up as a
        // failed comparison in the test.
        if (index < recorded.size()) base.CopyFrom(*RecordedBase(recorded[index]));
        return base;
    }
};

TEST_F(ApiLayerTest, EveryPathOfBothTablesIsPostedWithAnEnvelopeAndASignatureChatdAccepts) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    const std::string token = Login();
    ASSERT_FALSE(token.empty());
    auto config = Config();
    auto urls = config->httpPbApi().Entries();
    urls.emplace_back("RequestOutAuthCODE", config->httpPbApi().RequestOutAuthCODE());
    // Entries before this index are V2 and those after it are V3. The authentication code path is
    // added by hand first, so it has to stay above this line to be submitted with the right
    // flavour.
    const size_t v2Count = urls.size();
    for (auto& entry : config->httpPbApiV3().Entries()) urls.push_back(entry);

    struct Got {
        int calls = 0;
        CsdkChatCode code{};
        std::string msg;
        bool hasReply = false;
        bool onMain = false;
    };
    std::map<std::string, Got> got;
    // Drops the requests of Init and Login, so the recorded count can be compared with the number
    // of URLs below.
    chatd->http().ClearRequests();
    for (size_t i = 0; i < urls.size(); ++i) {
        const auto& [name, url] = urls[i];
        auto route = chatd->http().Route(Path(url));
        ASSERT_TRUE(route) << name << " " << url << " is no path of the service";
        ApiCallPlan plan;
        plan.flavour = i < v2Count ? ApiFlavour::V2 : ApiFlavour::V3;
        plan.url = url;
        plan.mark = std::string(name);
        plan.contentType = CsdkChatConnApiUtil::kContentType;
        plan.accept = CsdkChatConnApiUtil::kAccept;
        // The request is built from the route's prototype and filled through reflection, so a path
        // added to either table is tested without a new case here. Fields a type does not have are
        // skipped.
        plan.request.reset(route->requestPrototype->New());
        const auto* descriptor = plan.request->GetDescriptor();
        const auto* reflection = plan.request->GetReflection();
        if (const auto* f = descriptor->FindFieldByName("roleId"))
            reflection->SetString(plan.request.get(), f, "r2");
        if (const auto* f = descriptor->FindFieldByName("serverId"))
            reflection->SetString(plan.request.get(), f, "s1");
        // Here an arbitrary value would not do: the code is issued by chatd itself, for role "r3",
        // so that the service knows it.
        if (const auto* f = descriptor->FindFieldByName("authCode"))
            reflection->SetString(
                plan.request.get(), f,
                chatd->state()
                    .IssueAuthCode(chatd::ChatdRoleLogin{"s1", "r3", "", "", 0, {}})
                    .second);
        plan.replyPrototype = route->replyPrototype;
        // The URL is captured by copy because the answer comes after this loop turn has ended. The
        // map it writes to outlives the pumping below.
        plan.answer = [&got, url = url](CsdkChatCode code, std::string msg,
                                        std::shared_ptr<Message> resp, std::shared_ptr<Message>) {
            Got& g = got[url];
            ++g.calls;
            g.code = code;
            g.msg = std::move(msg);
            g.hasReply = resp != nullptr;
            g.onMain = engine::Engine::IsMainThread();
        };
        Api()->Submit(std::move(plan));
    }
    // The map gains one key per answered URL, so its size reaches the list's size only if the URLs
    // are all different. Repeated answers do not add to the size; they show in calls.
    ASSERT_TRUE(Pump([&] { return got.size() == urls.size(); }, 60));
    Settle();
    for (const auto& [name, url] : urls) {
        const Got& g = got[url];
        // The codes are free to differ by path; what must hold for each is one callback, on the
        // main thread, with a reply exactly when the code is success.
        EXPECT_EQ(g.calls, 1) << name;
        // The path's own answer to an empty request; a reply exactly with 2000 (empty data
        // is a default reply, never none).
        EXPECT_EQ(g.hasReply, g.code == CsdkChatCode::CODE_SUCCEED) << name << ": " << g.msg;
        EXPECT_TRUE(g.onMain) << name;
    }

    const auto recorded = chatd->http().Requests();
    ASSERT_EQ(recorded.size(), urls.size());
    for (const auto& request : recorded) {
        SCOPED_TRACE(request.path);
        // Chatd's own verdict on the request. The header checks below then pin the form of what
        // was sent.
        EXPECT_TRUE(request.accepted);
        EXPECT_EQ(request.headers.at("productid"), Product().id);
        // These two values change from request to request, so their length is checked and not
        // their content.
        EXPECT_EQ(request.headers.at("timestamp").size(), 13u);
        EXPECT_EQ(request.headers.at("nonce").size(), 36u);
        EXPECT_EQ(request.headers.at("apitoken"), token);
        EXPECT_EQ(request.headers.at("content-type"), "application/x-protobuf; charset=UTF-8");
        EXPECT_EQ(request.headers.at("accept"), "application/x-protobuf");
        auto base = RecordedBase(request);
        ASSERT_TRUE(base);
        const auto* productId = base->GetDescriptor()->FindFieldByName("productId");
        EXPECT_EQ(base->GetReflection()->GetString(*base, productId), Product().id);
        // Comparing descriptors tells which envelope type this is, and makes the static_cast
        // valid. The server id "s1" is the one Login set, and it is checked on V2 envelopes alone.
        if (base->GetDescriptor() == v2::APIRequest::descriptor()) {
            EXPECT_EQ(static_cast<v2::APIRequest&>(*base).serverid(), "s1");
        }
    }
    EXPECT_EQ(CsdkStaticSetting::VersionServerMark(), "chatd-1");
}

TEST_F(ApiLayerTest, TheTokenTravelsOnlyOnceSignedInAndTheEnvelopesFollowTheirSetters) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    const std::string sysConfig = Config()->httpPbApi().SysConfig();
    chatd->http().ClearRequests();
    // A caller's own base is replaced by the shared envelope.
    v2::product::ProductConfigRequest forged;
    forged.mutable_base()->set_productid("someone-else");
    // Success already shows that the forged product id did not get through: chatd refuses a
    // product it does not know, as the refusal test shows.
    EXPECT_EQ(Call<v2::product::ProductConfigResponse>(sysConfig, forged).code,
              CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(chatd->http().Requests().at(0).headers.count("apitoken"), 0u);
    EXPECT_EQ(RecordedV2Base(0).serverid(), "");

    auto refused = Call<v2::user::UserFindResponse>(Config()->httpPbApi().User_FindUserById(),
                                                    v2::user::UserFindRequest());
    EXPECT_EQ(refused.code, CsdkChatCode::CODE_NONE_ACCESS);
    EXPECT_EQ(refused.msg, "apiToken is missing");

    const std::string token = Login();
    // Indexes start again here. The group list becomes request 0, and the four configuration calls
    // that follow become 1 to 4.
    chatd->http().ClearRequests();
    EXPECT_EQ(Call<v2::user::UserGroupListResponse>(Config()->httpPbApi().Group_GroupList(),
                                                    v2::user::UserGroupListRequest())
                  .code,
              CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(chatd->http().Requests().at(0).headers.at("apitoken"), token);

    // The server id override stays in the shared envelope until ServerId sets it again.
    auto overridden = std::make_shared<int>(0);
    // The counter is shared with the callback, so it stays valid for as long as the layer keeps
    // the callback.
    auto count = [overridden](CsdkChatCode, std::string, auto, auto, std::any) { ++*overridden; };
    Api()
        ->ApiMessageCallAsync2<v2::product::ProductConfigResponse,
                               v2::product::ProductConfigRequest>(sysConfig, {}, {}, "", count,
                                                                  false, "");
    // Waiting for each answer before the next call keeps the recorded order equal to the call
    // order, which the indexes below depend on.
    ASSERT_TRUE(Pump([&] { return *overridden == 1; }));
    // A plain call with no override of its own. It shows what the previous call left in the shared
    // envelope.
    Call<v2::product::ProductConfigResponse>(sysConfig, v2::product::ProductConfigRequest());
    Api()
        ->ApiMessageCallAsync2<v2::product::ProductConfigResponse,
                               v2::product::ProductConfigRequest>(sysConfig, {}, {}, "", count,
                                                                  true, "s7");
    // The answer must be in before ServerId changes the envelope, so that request 3 is certain to
    // have gone out with "s7".
    ASSERT_TRUE(Pump([&] { return *overridden == 2; }));
    Api()->ServerId("s9");
    Call<v2::product::ProductConfigResponse>(sysConfig, v2::product::ProductConfigRequest());
    Settle();
    // Request 1 was made with the flag false and carries "1"; request 2 is the plain call and
    // still carries it. Request 3 had the flag true and "s7", and request 4 follows
    // ServerId("s9").
    EXPECT_EQ(RecordedV2Base(1).serverid(), "1");
    EXPECT_EQ(RecordedV2Base(2).serverid(), "1");
    EXPECT_EQ(RecordedV2Base(3).serverid(), "s7");
    EXPECT_EQ(RecordedV2Base(4).serverid(), "s9");
    EXPECT_EQ(Api()->GetAPIRequestV3().productid(), Product().id);
}

TEST_F(ApiLayerTest, ChatdRefusesWhatAServerMustAndTheClientReportsItsCode) {
    // The path is built from chatd's URL because this test does not initialise the service; the
    // layer gets its credentials straight from each case.
    const std::string sysConfig = CsdkChatHttpPbApi(chatd->HttpUrl()).SysConfig();
    struct Case {
        const char* what;
        std::string productId;
        std::string key;
        int64_t clockShiftMs;
        CsdkChatCode code;
        std::string msg;
    };
    // Each case departs from valid input in a single respect, so the code it gets can be put down
    // to that. The clock case shifts by 600000 ms, which is 600 seconds or ten minutes.
    const Case cases[] = {
        {"tampered key", Product().id, "VornDevKey012346", 0, CsdkChatCode::CODE_SIGN_INVALID,
         "Sign does not match"},
        {"other product", "20002", Product().key, 0, CsdkChatCode::CODE_NONE_ACCESS,
         "unknown product 20002"},
        {"clock ten minutes off", Product().id, Product().key, 600000,
         CsdkChatCode::CODE_REQUEST_EXPIRED, "Timestamp is too far from the service's clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clock =
            std::make_shared<engine::ManualClock>(engine::RealClock().UtcNowMs() + c.clockShiftMs);
        // The date utility's clock is global. It is replaced before the call so that the request
        // is stamped with the shifted time.
        runtime::VornDateFormatUtil::SetClock(clock);
        Api()->Init(c.productId, c.key);
        auto answer = Call<v2::product::ProductConfigResponse>(sysConfig,
                                                               v2::product::ProductConfigRequest());
        // Put back before the expectations, so neither the next case nor a later test runs on the
        // shifted clock.
        runtime::VornDateFormatUtil::SetClock(nullptr);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.msg, c.msg);
        EXPECT_FALSE(answer.resp);
    }
}

TEST_F(ApiLayerTest, BeforeInitTheWorkerAnswersAndNothingIsPosted) {
    struct Got {
        CsdkChatCode code;
        std::string msg;
        bool onWorker;
    };
    // This callback runs on the worker thread while the test thread polls, so the answers go into
    // a Received and not into a plain local variable.
    testing::Received<Got> answers;
    Api()
        ->ApiMessageCallAsyncV3<v2::product::ProductConfigResponse,
                                v3::sentiment::CheckTextRequest>(
            chatd->HttpUrl() + "/spi/v3beta/sentiment/check/text", {}, {}, "",
            [&](CsdkChatCode code, std::string msg, auto, auto, std::any) {
                answers.Add({code, msg, runtime::ThreadActionWorker::IsWorkerThread()});
            });
    ASSERT_TRUE(Pump([&] { return answers.Count() > 0; }));
    // Leaves time for a second answer or a late post; the checks for one answer and no requests
    // mean little without it.
    Settle();
    auto all = answers.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(all[0].msg, "not use Init before ApiReq");
    // The refusal is delivered on the worker, unlike the answers to posted requests elsewhere in
    // these tests, which come on the main thread. A caller cannot assume the main thread here.
    EXPECT_TRUE(all[0].onWorker);
    EXPECT_TRUE(chatd->http().Requests().empty());

    Api()->Init("", "key");
    Api()->Init("id", "");
    EXPECT_FALSE(Api()->HasCredentials());
}

TEST_F(ApiLayerTest, EachFaultGivesItsCodeAndExactlyOneCallback) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    const std::string url = Config()->httpPbApi().ListChannels();
    // The fault is keyed by path, while the parse errors quote the full URL, so both forms are
    // needed.
    const std::string path = Path(url);
    using Kind = chatd::ChatdFault::Kind;
    // Each fault is made whole before it joins the table: GCC 12's optimiser otherwise takes
    // the defaulted members of a braced fault for uninitialised on the table's unwind path.
    const auto fault = [](Kind kind, int code = 0, std::string msg = {}, double delay = 0) {
        chatd::ChatdFault f;
        f.kind = kind;
        f.code = code;
        f.msg = std::move(msg);
        f.delaySeconds = delay;
        return f;
    };
    struct Case {
        const char* what;
        chatd::ChatdFault fault;
        CsdkChatCode code;
        std::string msg;
    };
    // The cases show three kinds of outcome. A code the client knows, such as 4006, is passed on
    // with its message; 9999 and 0 become CODE_ERROR but keep the message. A reply without a
    // usable body gives "message data is null", whether the cause was the status, an empty body, a
    // delay or a reset. A body that cannot be parsed names the layer that failed, the envelope or
    // the data inside it.
    const Case cases[] = {
        {"server code", fault(Kind::Code, 4006, "exists"), CsdkChatCode::CODE_GROUP_CREATE_EXISTS,
         "exists"},
        {"undefined code", fault(Kind::Code, 9999, "odd"), CsdkChatCode::CODE_ERROR, "odd"},
        {"code zero", fault(Kind::Code, 0, "zero"), CsdkChatCode::CODE_ERROR, "zero"},
        {"HTTP 500", fault(Kind::Status500), CsdkChatCode::CODE_ERROR, "message data is null"},
        {"empty body", fault(Kind::EmptyBody), CsdkChatCode::CODE_ERROR, "message data is null"},
        {"garbage", fault(Kind::Garbage), CsdkChatCode::CODE_ERROR,
         "resp parse err: the reply of " + url + " is not an APIResult envelope"},
        {"bad data", fault(Kind::BadData), CsdkChatCode::CODE_ERROR,
         "resp data parse err: the data of " + url +
             " is not a zezedu.client.v2.dto.product.ProductChannelListResponse"},
        {"past the time-out", fault(Kind::Delay, 0, "", 30), CsdkChatCode::CODE_ERROR,
         "message data is null"},
        {"reset", fault(Kind::Reset), CsdkChatCode::CODE_ERROR, "message data is null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew before each call, on the path that call posts to.
        chatd->http().SetFault(path, c.fault);
        auto answer = Call<v2::product::ProductChannelListResponse>(
            url, v2::product::ProductChannelListRequest());
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.msg, c.msg);
        EXPECT_FALSE(answer.resp);
        // Failures come back on the main thread too, transport errors included.
        EXPECT_EQ(answer.thread, engine.mainThreadId());
    }
}

TEST_F(ApiLayerTest, AuthExpiryReachesTheWatchersTheKickOffEventAndTheCallerOnce) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    const std::string token = Login();
    // Both handlers write to these locals by reference, which is why they are removed at the end
    // of the test.
    std::vector<std::pair<CsdkChatCode, std::string>> notices, kickOffs;
    CsdkUserDelegateProxy::AuthCodeExpiredChange watcher(
        [&](const CsdkChatCode& code, const std::string& msg) { notices.emplace_back(code, msg); });
    CsdkUserDelegateProxy::AuthCodeExpiredChangeAdd(watcher);
    Delegate<CsdkChatCode, std::string> handler(
        [&](const CsdkChatCode& code, const std::string& msg) {
            kickOffs.emplace_back(code, msg);
        });
    VCEventCenter::Instance()->AddHandle(VCEventKeys::SYSTEM_OnKicOff, handler);

    // The token is revoked on chatd's side alone. The client still holds it and sends it, so the
    // expiry is learned from the reply.
    chatd->state().RevokeToken(token);
    auto answer = Call<v2::user::UserFindResponse>(Config()->httpPbApi().User_FindUserById(),
                                                   v2::user::UserFindRequest());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.code, CsdkChatCode::CODE_AUTH_EXPIRED);
    EXPECT_EQ(answer.msg, "apiToken is expired");
    // Asserted before the element is read; with no notice, indexing the vector would be undefined
    // behaviour.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              std::pair(CsdkChatCode::CODE_AUTH_EXPIRED, std::string("授权已失效，请重新访问!")));
    ASSERT_EQ(kickOffs.size(), 1u);
    EXPECT_EQ(kickOffs[0].first, CsdkChatCode::CODE_AUTH_EXPIRED);
    // The text goes on after "at: ", so just the fixed beginning is compared.
    EXPECT_EQ(kickOffs[0].second.rfind("kickoff by realtime conn code OK at: ", 0), 0u)
        << kickOffs[0].second;

    // The gzip flavour treats 2008 as any other code: no notice, no event.
    auto gzipCalls = std::make_shared<int>(0);
    auto gzipCode = std::make_shared<CsdkChatCode>();
    Api()->ApiGZipMessageCallAsync<v2::user::UserFindResponse, v2::user::UserFindRequest>(
        Config()->httpPbApi().User_FindUserById(), {}, {}, "",
        [gzipCalls, gzipCode](CsdkChatCode code, std::string, auto, auto, std::any) {
            ++*gzipCalls;
            *gzipCode = code;
        });
    ASSERT_TRUE(Pump([&] { return *gzipCalls > 0; }));
    // The absence of a further notice or kick-off can be judged only after some more frames, so
    // settling comes before the counts.
    Settle();
    EXPECT_EQ(*gzipCalls, 1);
    EXPECT_EQ(*gzipCode, CsdkChatCode::CODE_AUTH_EXPIRED);
    // Still the one notice and the one kick-off from the first call, though the gzip caller was
    // given the expiry code as well.
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(kickOffs.size(), 1u);

    VCEventCenter::Instance()->RemoveHandle(VCEventKeys::SYSTEM_OnKicOff, handler);
    CsdkUserDelegateProxy::AuthCodeExpiredChangeRemove(watcher);
}

TEST_F(ApiLayerTest, ReplyBodiesStopAtTheConfiguredSize) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // Lowered after Init, so initialisation runs under the limit in force before. The reply to the
    // next call is larger than 16 bytes.
    CsdkChatConnSettings::SetMaxBodyBytes(16);
    auto answer = Call<v2::product::ProductConfigResponse>(Config()->httpPbApi().SysConfig(),
                                                           v2::product::ProductConfigRequest());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.code, CsdkChatCode::CODE_ERROR);
    // A reply over the limit reaches the caller as if there were no body, with no partial message.
    EXPECT_EQ(answer.msg, "message data is null");
}

TEST_F(ApiLayerTest, ARequestTheHttpClientRefusesStillAnswersOnce) {
    // Credentials are set first, because without them the layer answers before it gets to the HTTP
    // client. What is refused here is the URL's scheme.
    Api()->Init(Product().id, Product().key);
    auto answer = Call<v2::product::ProductConfigResponse>("file:///etc/passwd",
                                                           v2::product::ProductConfigRequest());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(answer.msg, "message data is null");
    EXPECT_EQ(answer.thread, engine.mainThreadId());
}

// A layer nobody holds any more (as an earlier init's after a re-init): a request made through
// it still posts with its credentials and answers once, and lets the layer go after that.
TEST_F(ApiLayerTest, ARequestInFlightKeepsTheLayerItWasMadeThrough) {
    std::vector<std::function<void()>> steps;
    auto api = CsdkChatConnApiUtil::Create(nullptr);
    api->Init(Product().id, Product().key);
    // Work handed to the runner waits in steps until the test calls it, which freezes the request
    // between being made and being posted.
    api->SetRunner([&steps](std::function<void()> step) { steps.push_back(std::move(step)); });
    testing::Received<CsdkChatCode> answers;
    api->ApiMessageCallAsync<v2::product::ProductConfigResponse, v2::product::ProductConfigRequest>(
        CsdkChatHttpPbApi(chatd->HttpUrl()).SysConfig(), {}, {}, "",
        [&](CsdkChatCode code, std::string, auto, auto, std::any) { answers.Add(code); });
    std::weak_ptr<CsdkChatConnApiUtil> layer = api;
    // Gives up the test's own reference. From here the layer lives only through what the queued
    // step holds.
    api.reset();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_FALSE(layer.expired());

    steps.front()();
    // The finished function still owns what it captured. Unless it is destroyed here, the layer
    // could not expire, whatever the request itself lets go.
    steps.clear();
    ASSERT_TRUE(Pump([&] { return answers.Count() > 0; }));
    Settle();
    EXPECT_EQ(answers.All(), std::vector{CsdkChatCode::CODE_SUCCEED});
    // Checked after the answer and the settling, when the request in flight has no more use for
    // the layer.
    EXPECT_TRUE(layer.expired());
}

// A request made before an uninit and a new init goes out with what it was made with: the
// token of its own sign-in, even when the new init has none yet and the sign-out has since
// emptied the old configuration's.
TEST_F(ApiLayerTest, ARequestMadeBeforeAReinitGoesOutWithTheTokenItWasMadeWith) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    const std::string token = Login();
    ASSERT_FALSE(token.empty());
    // Held across the re-init, since Api and Config give the current service's objects and the
    // test has to reach the old ones.
    auto api = Api();
    auto config = Config();
    std::vector<std::function<void()>> steps;
    // Installed after Login, whose own call needs a runner that gets on without the test's help.
    api->SetRunner([&steps](std::function<void()> step) { steps.push_back(std::move(step)); });
    testing::Received<std::pair<CsdkChatCode, std::string>> listed, posted;
    api->ApiMessageCallAsync<v2::user::UserGroupListResponse, v2::user::UserGroupListRequest>(
        config->httpPbApi().Group_GroupList(), {}, {}, "",
        [&](CsdkChatCode code, std::string msg, auto, auto, std::any) {
            listed.Add({code, msg});
        });
    // chatd serves no JSON paths: what counts is the query the request went out with.
    api->ApiPostAsync<CsdkObject>(chatd->HttpUrl() + "/api/json", "",
                                  [&](CsdkChatCode code, std::string msg, auto, auto, std::any) {
                                      posted.Add({code, msg});
                                  },
                                  {});
    // Both requests have been made but neither has been posted, so what happens next falls between
    // the two moments.
    ASSERT_EQ(steps.size(), 2u);

    // The sign-out comes before the steps run. A request that read its token from the
    // configuration only when posted would find it gone.
    config->ClearToken();
    Service()->UnInit();
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // Makes sure the re-init really produced a new configuration; otherwise the test would prove
    // nothing about the old one.
    ASSERT_NE(Config(), config);
    ASSERT_EQ(Config()->Token(), "");
    // Clears what both initialisations and the sign-in sent, leaving the two delayed requests to
    // be recorded.
    chatd->http().ClearRequests();
    for (auto& step : steps) step();
    ASSERT_TRUE(Pump([&] { return listed.Count() > 0 && posted.Count() > 0; }));
    Settle();
    ASSERT_EQ(listed.Count(), 1u);
    EXPECT_EQ(listed.All()[0].first, CsdkChatCode::CODE_SUCCEED) << listed.All()[0].second;
    // Just the number of answers is checked for the JSON call, as chatd has no route for it and
    // its code says nothing about the token.
    EXPECT_EQ(posted.Count(), 1u);
    std::map<std::string, chatd::ChatdRecordedRequest> recorded;
    // Keyed by path because the two requests may arrive in either order. A size of 2 means both
    // paths were reached.
    for (auto& request : chatd->http().Requests()) recorded[request.path] = request;
    ASSERT_EQ(recorded.size(), 2u);
    // The protobuf call carries the token as a header, the JSON call below as a query parameter.
    // Both must equal the token of the first sign-in.
    EXPECT_EQ(recorded["/spi/v2/user/group/list"].headers["apitoken"], token);
    EXPECT_EQ(recorded["/api/json"].query["apiToken"], token);
}

}  // namespace
}  // namespace vorn::chat
