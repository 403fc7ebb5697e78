/*
 * Tests the telemetry wrapper from two sides. The JSON tests give the serializer and the reader
 * literal text and values and need no fixture. The fixture tests drive the shared SDK instance
 * against a simulated Java library, then compare the recorded Java calls, the lines the SDK sent
 * to its log callback and the console log. Init results arrive on another thread, so those tests
 * wait for the Java threads to go idle before they read what the listener heard.
 */
#include <atomic>
#include <thread>

#include "engine/java/JavaThreads.h"
#include "platform/telemetry/VornNewQDZSDK.h"
#include "platform/telemetry/VornQDZJson.h"
#include "platform/tests/PlatformFixture.h"

using namespace vorn::platform;
using namespace vorn::platform::testing;
using vorn::engine::java::JavaThreads;
using vorn::engine::java::SimulatedTelemetry;

namespace {

// Flattens a recorded call's arguments to strings so that a whole argument list can be compared in
// one assertion. String arguments are taken as they are, the others through ToString().
std::vector<std::string> Texts(const vorn::engine::java::JavaCall& c) {
    std::vector<std::string> out;
    for (auto& a : c.args)
        out.push_back(a.type() == vorn::engine::java::JavaType::String ? a.AsString()
                                                                       : a.ToString());
    return out;
}

// Keeps each line the SDK reports to its log callback, in order, so tests can check both the
// wording and the number of reports.
struct Sink : VornNewQDZLog {
    Heard lines;
    void logMessage(const std::string& msg) override { lines.Add(msg); }
};

// Records init results. The success callback runs on a Java thread while the test body runs on its
// own, hence the atomics; onJava is stored before ok is raised, so a reader that sees the count
// also sees the thread flag.
struct Listener : VornNewQDZInitListener {
    std::atomic<int> ok{0};
    std::atomic<bool> onJava{false};
    Heard failures;
    void onVornNewQDZSDKInitSuccess() override {
        onJava = JavaThreads::OnJavaThread();
        ++ok;
    }
    void onVornNewQDZSDKInitFailed(const std::string& msg) override { failures.Add(msg); }
};

// The SDK object is a singleton that outlives each test, so SetUp installs a fresh sink every
// time; otherwise reports would land in an earlier test's sink. The base SetUp runs first.
struct TelemetryTest : PlatformFixture {
    VornNewQDZSDK& qdz = VornNewQDZSDK::getInstance();
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    void SetUp() override {
        PlatformFixture::SetUp();
        qdz.setLogCallBack(sink);
    }
    vorn::engine::java::CallLog& calls() { return java.telemetry->calls(); }
};

}  // namespace

TEST(VornQDZJsonTest, SerializeWritesTheCodecsFixedForms) {
    struct Case {
        QDZValue value;
        const char* json;
    };
    // The number rows sit on both sides of the switch to exponent form: the double 1e14 is written
    // in full but 1e15 as 1E+15, and 0.0001 in full but 0.00001 as 1E-05. Floats have their own
    // rows because 0.1f must print as 0.1, without the extra digits it would show once widened to
    // double.
    Case cases[] = {
        {QDZObject{{"n", 1}, {"f", 0.5}, {"s", "\xc3\xa9"}}, R"({"n":1,"f":0.5,"s":"\u00e9"})"},
        {QDZValue(), "null"},
        {QDZList{true, false, nullptr, QDZList{}}, "[true,false,null,[]]"},
        {'x', R"("x")"},
        {QDZChar{0xe9}, R"("\u00e9")"},
        {0.1f, "0.1"},
        {1e7f, "1E+07"},
        {16777216.0f, "16777216"},
        {1e20, "1E+20"},
        {1e15, "1E+15"},
        {1e14, "100000000000000"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-2.5e-7, "-2.5E-07"},
        {123.456, "123.456"},
        {-0.0, "-0"},
        {uint64_t{18446744073709551615ull}, "18446744073709551615"},
        {int64_t{-9}, "-9"},
        {QDZDateTime{2024, 1, 2, 3, 4, 5, 6}, R"("2024-01-02 03:04:05.006")"},
        {"q\"b\\s/\b\f\n\r\t\x01\x7f", R"("q\"b\\s/\b\f\n\r\t\u0001\u007f")"},
        {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
        {"bad\xff", R"("bad\ufffd")"},
        {QDZObject{{"a", QDZObject{{"b", QDZList{1, "2"}}}}}, R"({"a":{"b":[1,"2"]}})"},
    };
    for (auto& c : cases) EXPECT_EQ(VornQDZJson::Serialize(c.value), c.json);
}

TEST(VornQDZJsonTest, DeserializeFollowsTheReadersRules) {
    // Leading white space is not skipped: the space is used up as the opening character, and the
    // real brace then stands where a name or the end is expected.
    EXPECT_FALSE(VornQDZJson::Deserialize(" {}").has_value());
    EXPECT_FALSE(VornQDZJson::Deserialize("").has_value());
    EXPECT_EQ(VornQDZJson::Deserialize("{}"), QDZObject{});
    // The first character is taken as the brace without looking at it.
    EXPECT_EQ(VornQDZJson::Deserialize(R"(x"a":1})"), (QDZObject{{"a", int64_t{1}}}));

    // One text mixes valid members with oddities the reader tolerates: an unknown escape, an empty
    // slot between two commas, a repeated name, malformed numbers and an impossible date. None of
    // them may make the whole read fail.
    auto o = VornQDZJson::Deserialize(
        R"({"t":"2024-01-02 03:04:05.006","a":1,"d":1.5,"s":"\u00e9\ud83d\ude00\q\/","b":true,)"
        R"("n":null,,"l":[1,"x",[]],"o":{"k":-3},"a":2,"e":1e5,"w":12abc,"bad":"2024-13-01 00:00:00.000"})");
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(*o->Find("t"), QDZValue(QDZDateTime{2024, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(*o->Find("a"), QDZValue(int64_t{2}));  // repeated name: the last value
    EXPECT_EQ(o->begin()->first, "t");
    EXPECT_EQ((o->begin() + 1)->first, "a");  // ... in the first one's place
    EXPECT_EQ(*o->Find("d"), QDZValue(1.5));
    // The unknown escape \q contributes nothing, while \/ yields a plain slash.
    EXPECT_EQ(*o->Find("s"), QDZValue("\xc3\xa9\xf0\x9f\x98\x80/"));
    EXPECT_EQ(*o->Find("b"), QDZValue(true));
    // A JSON null is stored as a present member holding none, so Find still returns something to
    // dereference.
    EXPECT_TRUE(o->Find("n")->isNone());
    EXPECT_EQ(*o->Find("l"), QDZValue(QDZList{int64_t{1}, "x", QDZList{}}));
    EXPECT_EQ(*o->Find("o"), QDZValue(QDZObject{{"k", int64_t{-3}}}));
    EXPECT_EQ(*o->Find("e"), QDZValue(int64_t{0}));  // no dot: read as an integer, which fails
    EXPECT_EQ(*o->Find("w"), QDZValue(int64_t{0}));
    // Month 13 does not form a date, so the text stays a string instead of failing the read.
    EXPECT_EQ(*o->Find("bad"), QDZValue("2024-13-01 00:00:00.000"));

    // A colon inside a list (the first one found by fuzzing) ends the read like any other
    // malformed text.
    const char* none[] = {R"({"a":1)",     R"({"a" 1})", R"({"a":1,bogus})", R"({1:2})",
                          "{\"a\":\"open", R"({"":[:)",  R"({"a":[1,:2]})"};
    for (auto* t : none) EXPECT_FALSE(VornQDZJson::Deserialize(t).has_value()) << t;
    EXPECT_EQ(VornQDZJson::Deserialize(R"({"u":"\u12"})")->Find("u")->as<std::string>(), "12");
    std::string deep = "{\"a\":" + std::string(100000, '[');
    EXPECT_FALSE(VornQDZJson::Deserialize(deep).has_value());  // no stack overflow

    // A large object (its keys found through an index) reads in order, each key once.
    std::string wide = "{";
    for (int i = 0; i < 1000; ++i)
        wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    // Repeats k7 after a thousand distinct names. The size must stay 1000, and the new value -7
    // must sit at position 7, where k7 first appeared.
    auto many = VornQDZJson::Deserialize(wide + ",\"k7\":-7}");
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(many->size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(*many->Find("k" + std::to_string(i)), QDZValue(int64_t{i == 7 ? -7 : i}));
    EXPECT_EQ((many->begin() + 7)->first, "k7");
    // Erasing the first member shifts every later one down by a place, so a lookup of the last key
    // shows that the index still matches the positions.
    EXPECT_TRUE(many->Erase("k0"));
    EXPECT_EQ(*many->Find("k999"), QDZValue(int64_t{999}));
    EXPECT_EQ(many->begin()->first, "k1");

    // What the writer writes, the reader reads back.
    QDZObject round{
        {"s", "line\nq\"\xe4\xb8\xad"}, {"i", int64_t{-5}}, {"d", 2.25}, {"l", QDZList{false}}};
    // The integer is built as int64_t and the double has a fractional part because the reader
    // picks the type from the text: digits without a dot come back as int64_t.
    EXPECT_EQ(VornQDZJson::Deserialize(VornQDZJson::Serialize(round)), round);
}

TEST_F(TelemetryTest, InitSendsTheThreeCallsAndHearsTheResultOnTheLibrarysThread) {
    // The settings are read from this text resource. The secret has a distinctive value so that
    // the log searches further down can look for a piece of it.
    vorn::engine::Resources::SetText(
        "Vorn-New-QDZ",
        R"({"qdz_app_key":"k","qdz_endpoint":"https://e.invalid","qdz_accesskey_id":"id",)"
        R"("qdz_access_key_secret":"s3cr3t-value","qdz_project_name":"p","qdz_store_name":"st"})");
    auto listener = std::make_shared<Listener>();
    qdz.qdzInit(listener);
    // The library instance is fetched anew before each of the three calls, and the order matters:
    // type first, then the settings, then init.
    EXPECT_EQ(calls().Methods(),
              (std::vector<std::string>{"getInstance", "setSdkType", "getInstance", "setInitValue",
                                        "getInstance", "init"}));
    EXPECT_EQ(Texts(*calls().Last("setSdkType")), (std::vector<std::string>{"vorn"}));
    EXPECT_EQ(
        Texts(*calls().Last("setInitValue")),
        (std::vector<std::string>{"k", "https://e.invalid", "id", "s3cr3t-value", "p", "st"}));
    auto init = *calls().Last("init");
    EXPECT_EQ(init.args[0].AsObject(), java.platform->activity());
    EXPECT_EQ(init.args[1].AsProxy()->interfaceName(), "com.qdzvorn.data.callback.InitCallBack");
    // The result is delivered on a Java thread; reading the listener before the threads are idle
    // would race with the callback.
    vorn::engine::java::JavaVM::Threads().WaitIdle();
    EXPECT_EQ(listener->ok, 1);
    EXPECT_TRUE(listener->onJava);

    java.telemetry->SetInitOutcome(SimulatedTelemetry::InitOutcome::Fail, "bad key");
    qdz.qdzInit(listener);
    vorn::engine::java::JavaVM::Threads().WaitIdle();
    EXPECT_EQ(listener->failures.All(), (std::vector<std::string>{"bad key"}));
    // A refused call is logged (console and sink) without its arguments, so the secret stays out.
    java.telemetry->Refuse("setInitValue");
    qdz.qdzInit(listener);
    vorn::engine::java::JavaVM::Threads().WaitIdle();
    EXPECT_EQ(log->Count(vorn::engine::LogKind::Error, "setInitValue failed"), 1);
    // The listener hears the refusal once, and the init goes no further.
    ASSERT_EQ(listener->failures.All().size(), 2u);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(listener->failures.All()[1].rfind("setInitValue refused: ", 0), 0u);
    // The two are the successful run and the failed one; the refused run stopped at setInitValue.
    EXPECT_EQ(calls().Count("init"), 2);
    java.telemetry->Accept("setInitValue");
    for (auto& line : log->Lines()) EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos);
    for (auto& line : sink->lines.All()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos);
    // Empties the sink so that the exact comparison below sees only the line caused by the null
    // listener.
    sink->lines.items.clear();

    calls().Clear();
    // Without a listener init stops before it reaches Java: one line goes to the sink and no call
    // is recorded.
    qdz.qdzInit(nullptr);
    EXPECT_EQ(sink->lines.All(),
              (std::vector<std::string>{"当前传入VornNewQDZListener为null，请自检"}));
    EXPECT_EQ(calls().All().size(), 0u);
}

TEST_F(TelemetryTest, OperationsCallTheirJavaMethodsWithTheirForms) {
    struct Row {
        std::function<void()> call;
        const char* method;
        std::vector<std::string> args;
    };
    // Each row pairs an SDK call with the Java method and the argument strings it must produce.
    // Numeric user log types are sent as names, such as 1 as user_setOnce and 2 as ROLE. Names to
    // delete each get the suffix ",vornqdzsdk" and are then joined by commas inside braces, so a
    // and b give {a,vornqdzsdk,b,vornqdzsdk}.
    std::vector<Row> rows = {
        {[&] { qdz.setChannelInfo("", "app", "7"); }, "setChannelInfo", {"", "app", "7"}},
        {[&] { qdz.qdzSetDebug(); }, "setDebug", {}},
        {[&] { qdz.qdzCloseSDK(); }, "closeQDZ", {}},
        {[&] {
             qdz.qdzUploadTrackLog("update", {{"sub_event", "x"}, {"n", 2}});
         },
         "uploadTrackLogValue",
         {"update", R"({"sub_event":"x","n":2})"}},
        {[&] {
             qdz.qdzUploadUserLog(1, {{"lv", 3}}, 2);
         },
         "uploadUserLogValue",
         {"user_setOnce", R"({"lv":3})", "ROLE"}},
        {[&] { qdz.qdzUploadUserLog(6, {}, 6); },
         "uploadUserLogValue",
         {"user_uniqAppend", "{}", "ALL"}},
        {[&] {
             qdz.qdzSetPublicAttribute({{"vip", true}});
         },
         "setPublicAttributeValue",
         {R"({"vip":true})"}},
        {[&] { qdz.qdzDeletePublicAttribute(std::vector<std::string>{"x"}); },
         "deletePublicAttributeValue",
         {"{x,vornqdzsdk}"}},
        {[&] {
             qdz.qdzDeletePublicAttribute(std::vector<std::string>{"a", "b"});
         },
         "deletePublicAttributeValue",
         {"{a,vornqdzsdk,b,vornqdzsdk}"}},
        {[&] { qdz.qdzClearPublicAttribute(); }, "clearPublicAttribute", {}},
        {[&] { qdz.qdzSetOaid("o"); }, "setOaid", {"o"}},
        {[&] { qdz.qdzSetGaid("g"); }, "setGaid", {"g"}},
        {[&] { qdz.qdzSetAdsJson("{}"); }, "setAdsJson", {"{}"}},
        {[&] { qdz.qdzOnLogin("acc", "12"); }, "onLogin", {"acc", "12"}},
        {[&] { qdz.qdzOnLogout(); }, "onLogout", {}},
    };
    for (auto& r : rows) {
        // Some methods appear in more than one row, so the count is compared with its value just
        // before the call. The fatal assertion also ensures there is a recorded call for Last to
        // return.
        int before = calls().Count(r.method);
        r.call();
        ASSERT_EQ(calls().Count(r.method), before + 1) << r.method;
        EXPECT_EQ(Texts(*calls().Last(r.method)), r.args) << r.method;
    }
    EXPECT_EQ(qdz.qdzGetDeviceID(), "sim-qdz-device-01");
    EXPECT_TRUE(sink->lines.All().empty());
}

// Each bad call must leave exactly one line in the sink and reach no Java method. Both user log
// arguments accept 6 at the top, as the table test shows, so 7 and -1 probe just outside the
// range.
TEST_F(TelemetryTest, InvalidArgumentsAreReportedToTheSinkOnly) {
    int sent = calls().Count("uploadUserLogValue") + calls().Count("deletePublicAttributeValue");
    qdz.qdzUploadUserLog(7, {}, 0);
    qdz.qdzUploadUserLog(-1, {}, 0);
    qdz.qdzUploadUserLog(0, {}, 7);
    qdz.qdzDeletePublicAttribute(std::nullopt);
    qdz.qdzDeletePublicAttribute(std::vector<std::string>{});
    // A name containing the separator would be ambiguous once joined: "x,vornqdzsdk,y" would read
    // as the two names x and y. The whole call is dropped, including the valid name "ok".
    qdz.qdzDeletePublicAttribute(std::vector<std::string>{"ok", "x,vornqdzsdk,y"});
    EXPECT_EQ(calls().Count("uploadUserLogValue") + calls().Count("deletePublicAttributeValue"),
              sent);
    auto lines = sink->lines.All();
    // Fatal, because the checks below index into the list; the lines follow the order of the calls
    // above.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].find("UserEventType"), std::string::npos);
    EXPECT_NE(lines[2].find("UserType"), std::string::npos);
    EXPECT_EQ(lines[3], "当前方法<deletePublicAttribute>调用无效，请传入不为空的HashSet<string>");
    EXPECT_EQ(lines[4],
              "当前方法<deletePublicAttribute>调用无效，请传入属性数量不为0的HashSet<string>");
    EXPECT_NE(lines[5].find(",vornqdzsdk"), std::string::npos);
}

TEST_F(TelemetryTest, PublicAndDynamicAttributesRoundTripThroughTheLibrary) {
    qdz.qdzSetPublicAttribute({{"a", 1}, {"b", "x"}});
    auto attrs = qdz.qdzGetPublicAttribute();
    ASSERT_TRUE(attrs.has_value());
    // The attribute was set from a plain int but comes back as int64_t, since the value has passed
    // through JSON text.
    EXPECT_EQ(*attrs, (QDZObject{{"a", int64_t{1}}, {"b", "x"}}));
    java.telemetry->SetReturn("getPublicAttributeValue", vorn::engine::java::JavaValue());
    EXPECT_FALSE(qdz.qdzGetPublicAttribute().has_value());
    // "[1]" is valid JSON but not an object, so it must give no value, just like an empty return.
    java.telemetry->SetReturn("getPublicAttributeValue", vorn::engine::java::JavaValue("[1]"));
    EXPECT_FALSE(qdz.qdzGetPublicAttribute().has_value());

    struct Dyn : VornNewQDZDynamicCallback {
        QDZObject GetDynamicProperties() override { return {{"lv", 9}, {"zone", "eu"}}; }
    };
    // A null callback is still registered with the library; a request then gets an empty object.
    // That is why the count at the end is 2.
    qdz.setDynamicProperties(nullptr);
    EXPECT_EQ(java.telemetry->RequestDynamicProperties(), "{}");
    qdz.setDynamicProperties(std::make_shared<Dyn>());
    EXPECT_EQ(java.telemetry->RequestDynamicProperties(), R"({"lv":9,"zone":"eu"})");
    EXPECT_EQ(calls().Count("dynamicPublicAttributeValue"), 2);
}

TEST_F(TelemetryTest, AMissingLibraryIsLoggedNotThrown) {
    vorn::engine::java::JavaVM::UnregisterClass(SimulatedTelemetry::kClass);
    // The reset comes after the class is unregistered, so the wrapper starts over with the library
    // already gone. The sink is then installed again for the reports below.
    VornNewQDZImpl::ResetForTests();
    qdz.setLogCallBack(sink);
    qdz.qdzUploadTrackLog("e", {});
    EXPECT_EQ(qdz.qdzGetDeviceID(), "");
    EXPECT_FALSE(qdz.qdzGetPublicAttribute().has_value());
    // One error for each of the three operations above, and the same number in the sink. Each
    // falls back to an empty result instead of throwing.
    EXPECT_EQ(log->Count(vorn::engine::LogKind::Error, "java.lang.ClassNotFoundException"), 3);
    EXPECT_EQ(sink->lines.size(), 3u);
}
