/*
 * Exercises the JSON side of the HTTP layer at two levels. The fixture tests post through the
 * asynchronous API to the chatd test server, pump until the callback has answered, then compare
 * that answer with the requests the server recorded. The plain tests call static helpers on
 * literal bodies and tables, with no server involved. Order matters in the fixture tests: without
 * Init a post is refused locally, and the server id and token are set before the post that carries
 * them. The last test lowers a shared body limit and restores it before it ends.
 */
#include <gtest/gtest.h>

#include "chat/connection/tests/ConnectionFixture.h"
#include "runtime/encoding/Gzip.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::chat {
namespace {

// Deflate output is binary, so the string is built from the byte range; building it from a C
// string would cut it at the first zero byte.
std::string Gzip(std::string_view plain) {
    auto packed =
        runtime::Gzip::Deflate({reinterpret_cast<const uint8_t*>(plain.data()), plain.size()});
    return std::string(packed.begin(), packed.end());
}

using testing::ConnectionFixture;

struct JsonCallsTest : ConnectionFixture {};

// Init is deliberately not called here. The refusal comes through the ordinary callback as a
// status, an empty body and an error text, so callers need no second error path.
TEST_F(JsonCallsTest, PostAsyncBeforeInitAnswers403AndNothingIsSent) {
    testing::Received<std::tuple<int, std::string, std::optional<std::string>>> got;
    Api()->PostAsync<CsdkChatBaseReq>(
        chatd->HttpUrl() + "/api/x", nullptr, "",
        [&](int code, std::string body, std::string, std::optional<std::string> error) {
            got.Add({code, body, error});
        });
    // ASSERT rather than EXPECT, because at(0) below needs at least one answer.
    ASSERT_TRUE(Pump([&] { return got.Count() > 0; }));
    auto answer = got.All().at(0);
    EXPECT_EQ(std::get<0>(answer), 403);
    EXPECT_EQ(std::get<1>(answer), "");
    EXPECT_EQ(std::get<2>(answer), "not use Init before ApiReq");
    // An empty request log shows that the 403 was made on the client and did not come from chatd.
    EXPECT_TRUE(chatd->http().Requests().empty());
}

TEST_F(JsonCallsTest, ApiPostAsyncSendsTheSignedEnvelopeWithTheTokenInTheQuery) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    Api()->ServerId("s1");
    // The space, the ampersand and the equals sign would each damage a query string if they were
    // sent raw.
    Config()->RefreshToken("tok en&=");
    // Drops whatever was recorded so far, so the count of one below covers this post alone.
    chatd->http().ClearRequests();
    testing::Received<std::pair<CsdkChatCode, std::string>> got;
    Api()->ApiPostAsync<CsdkObject>(chatd->HttpUrl() + "/api/json", "",
                                    [&](CsdkChatCode code, std::string msg, auto, auto, std::any) {
                                        got.Add({code, msg});
                                    },
                                    {});
    ASSERT_TRUE(Pump([&] { return got.Count() > 0; }));
    // chatd serves no JSON paths: the 404 comes back as an HTTP error.
    EXPECT_EQ(got.All().at(0),
              std::pair(CsdkChatCode::CODE_HTTP_ERROR, std::string("fail code NotFound\n")));

    auto requests = chatd->http().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The server's decoded value equals the original token, so the encoding survives the round
    // trip.
    EXPECT_EQ(requests[0].query.at("apiToken"), "tok en&=");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/json; charset=UTF-8");
    const CsdkObject envelope = CsdkObject::parse(requests[0].body);
    EXPECT_EQ(envelope["productId"], Product().id);
    // The data field is itself JSON text inside the outer JSON, hence the second parse.
    const CsdkObject inner = CsdkObject::parse(envelope["data"].get<std::string>());
    // Whole objects are compared, so an extra default field fails the test just as a missing one
    // does.
    EXPECT_EQ(inner, (CsdkObject{{"productId", Product().id}, {"serverId", "s1"}}));
}

TEST(JsonBodyHelpersTest, ReplyEnvelopesParseToTheirCodesAndTexts) {
    struct Case {
        std::string json;
        CsdkChatCode code;
        std::string msg;
    };
    // The expected msg is the server's own text when there is one; otherwise it explains the
    // problem and quotes the body, or on success holds the data as text. Code 4294969296 cut to 32
    // bits would leave 2000 and pass for success, so the range has to be checked before narrowing.
    const Case cases[] = {
        {"[1]", CsdkChatCode::CODE_ERROR, "[1]"},
        {R"({"x":1})", CsdkChatCode::CODE_ERROR, R"(resp not contain: {code} resp: {"x":1})"},
        {R"({"code":2001,"msg":"bad"})", CsdkChatCode::CODE_FAIL, "bad"},
        {R"({"code":2001,"msg":""})", CsdkChatCode::CODE_FAIL,
         R"(error msg is empty, resp: {"code":2001,"msg":""})"},
        {R"({"code":2001})", CsdkChatCode::CODE_FAIL, R"(not has msg, resp: {"code":2001})"},
        {R"({"code":-3,"msg":"m"})", CsdkChatCode::CODE_ERROR, "m"},
        // 2^32 + 2000 is no 2000.
        {R"({"code":4294969296,"data":{}})", CsdkChatCode::CODE_ERROR,
         R"(resp code out of range: {"code":4294969296,"data":{}})"},
        {R"({"code":2000})", CsdkChatCode::CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA,
         R"(resp not contain: {data} resp: {"code":2000})"},
        {R"({"code":2000,"data":null})",
         CsdkChatCode::CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA,
         R"(resp {data} is null, resp: {"code":2000,"data":null})"},
        {R"({"code":2000,"data":{"a":1},"meta":{"traceId":"t"}})", CsdkChatCode::CODE_SUCCEED,
         R"({"a":1})"},
    };
    for (const auto& c : cases) {
        auto parsed = CsdkChatConnApiUtil::RespDataParse(c.json, "http://h/p", "m");
        EXPECT_EQ(parsed.code, c.code) << c.json;
        EXPECT_EQ(parsed.msg, c.msg) << c.json;
    }
    auto ok = CsdkChatConnApiUtil::RespDataParse(
        R"({"code":2000,"data":{"a":1},"meta":{"traceId":"t"}})", "", "");
    EXPECT_EQ(ok.meta["traceId"], "t");
    EXPECT_EQ((*ok.data)["a"], 1);

    struct Transport {
        int status;
        std::string body;
        std::optional<std::string> error;
        CsdkChatCode code;
        std::string msg;
    };
    // The status is judged before the body. 301 still counts as success, so its body is parsed and
    // 4006 decides the result, while 502 and 400 report the status name followed by the body or
    // error. Status 0 has no name to report, so the message shows the masked URL.
    const Transport transports[] = {
        {200, R"({"code":2000,"msg":"fine","data":{"n":2}})", std::nullopt,
         CsdkChatCode::CODE_SUCCEED, "fine"},
        {301, R"({"code":4006,"msg":"exists"})", std::nullopt,
         CsdkChatCode::CODE_GROUP_CREATE_EXISTS, "exists"},
        {200, "not json", std::nullopt, CsdkChatCode::CODE_ERROR, "resp parse mark [ m ] err: "},
        // 2^32 + 2000 is no 2000, here as in the body helper.
        {200, R"({"code":4294969296,"data":{"n":2}})", std::nullopt, CsdkChatCode::CODE_ERROR,
         R"(resp code out of range: {"code":4294969296,"data":{"n":2}})"},
        {502, "upstream", std::nullopt, CsdkChatCode::CODE_HTTP_ERROR,
         "fail code BadGateway body upstream"},
        {400, "", std::string("why"), CsdkChatCode::CODE_HTTP_ERROR, "fail code BadRequest\nwhy"},
        {0, "", std::string("refused"), CsdkChatCode::CODE_HTTP_ERROR,
         "StatusCode: 0, url http://h/p?apiToken=*** \nrefused"},
    };
    for (const auto& t : transports) {
        auto parsed = CsdkChatConnApiUtil::RestResponseObjParse(
            t.status, "m", t.body, "http://h/p?apiToken=secret-token", t.error);
        EXPECT_EQ(parsed.code, t.code) << t.body;
        // A search from the end limited to position 0 can match only at the start, making this a
        // prefix check; parser texts may follow the fixed part.
        EXPECT_EQ(parsed.msg.rfind(t.msg, 0), 0u) << parsed.msg;
        EXPECT_EQ(parsed.msg.find("secret-token"), std::string::npos) << parsed.msg;
    }

    // Both edges are tested: 200 and 399 are inside the range, 199 and 400 just outside.
    for (auto [status, success] : {std::pair{199, false}, {200, true}, {399, true}, {400, false}})
        EXPECT_EQ(CsdkChatConnApiUtil::IsSuccess(status), success) << status;
}

TEST(JsonBodyHelpersTest, QueriesArePercentEncodedAndGzipStopsAtTheBodyLimit) {
    CsdkMap<std::string> query;
    query["a b"] = "1&2";
    query["k"] = "é=";
    // The é is two UTF-8 bytes, C3 and A9, so it becomes two escapes, and a space becomes %20
    // rather than a plus.
    EXPECT_EQ(AsyncHttp::QueryString(query), "a%20b=1%262&k=%C3%A9%3D");
    EXPECT_EQ(AsyncHttp::MaskedUrl("http://h/p?apiToken=abc&x=1"), "http://h/p?apiToken=***&x=1");

    const std::string packed = Gzip(std::string(5000, 'x'));
    EXPECT_EQ(CsdkChatConnApiUtil::Decompress(packed).value_or(""), std::string(5000, 'x'));
    EXPECT_EQ(CsdkChatConnApiUtil::GZipBufferDeCompress(packed), std::string(5000, 'x'));
    EXPECT_FALSE(CsdkChatConnApiUtil::GZipBufferDeCompress("plain"));
    // The byte ff never occurs in valid UTF-8. The expected text calls Sanitize too, so the test
    // does not depend on which replacement is used.
    EXPECT_EQ(CsdkChatConnApiUtil::DecompressGzip(Gzip("ok\xff")),
              "ok" + runtime::Utf8::Sanitize("\xff"));
    // One byte less than the 5000 unpacked bytes. The packed form is far smaller, so the limit
    // must be counting output.
    CsdkChatConnSettings::SetMaxBodyBytes(4999);
    auto capped = CsdkChatConnApiUtil::Decompress(packed);
    EXPECT_FALSE(capped.ok());
    EXPECT_EQ(CsdkChatConnApiUtil::DecompressGzip(packed), "");
    // The limit is static and would also cap later tests. The checks above are EXPECTs, so a
    // failing one still reaches this reset.
    CsdkChatConnSettings::ResetToDefaults();
}

}  // namespace
}  // namespace vorn::chat
