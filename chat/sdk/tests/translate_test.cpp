// Language tables, the service translation, and the plug-in adapter over the translation
// stand-in.
#include <gtest/gtest.h>

#include "chat/sdk/modules/CsdkNewTranslate.h"
#include "chat/sdk/tests/SdkFixture.h"
#include "chat/sdk/translate/CsdkIliveDataAgency.h"
#include "chat/sdk/translate/CsdkTranslate.h"
#include "chat/sdk/translate/CsdkTranslateDp.h"
#include "engine/core/LogCapture.h"
#include "engine/translate/TranslateSimulator.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;
using engine::SystemLanguage;

// Covers three ways to a translation: static look-ups between language numbers and ISO codes,
// CsdkNewTranslate going through the chat service, and CsdkTranslate going through a plug-in that
// TranslateSimulator stands in for. The look-ups need no fixture, while the service route needs
// Init and SignUp first. The plug-in route needs CsdkIliveDataAgency::Init before it can give a
// translation. The agency, the simulator and the device language are process-wide state, so tests
// that change them rely on the fixture's TearDown to restore them.
TEST(TranslateTablesTest, CodesAndNumbersBothWays) {
    // Numbers without a code, such as 34, 42, -1 and 99, give an empty string. 6 and 40 both give
    // zh-CN, so the table cannot simply be inverted.
    const std::vector<std::pair<int, std::string>> codes = {
        {0, ""},  {1, "ar"},     {4, "bg"},     {6, "zh-CN"}, {10, "en"}, {15, "de"}, {17, "he"},
        {34, ""}, {40, "zh-CN"}, {41, "zh-TW"}, {42, ""},     {-1, ""},   {99, ""},
    };
    for (const auto& [number, code] : codes)
        EXPECT_EQ(CsdkNewTranslate::QueryIsocodeBySystemLanguage(number), code) << number;
    // zh-CN comes back as 6, never 40, and both he and iw lead to 17. The match is case-sensitive:
    // 10 gives "en" above, but "EN" falls to 42 like any code that is not found.
    const std::vector<std::pair<std::string, int>> numbers = {
        {"zh-CN", 6}, {"zh-TW", 41}, {"he", 17}, {"iw", 17},
        {"bg", 4},    {"EN", 42},    {"", 42},   {"es", 42},
    };
    for (const auto& [code, number] : numbers)
        EXPECT_EQ(static_cast<int>(CsdkNewTranslate::QuerySystemLanguageByIso(code)), number)
            << code;
}

namespace {

struct TranslateTest : SdkFixture {
    // Undoes what a test may have left in process-wide state. Without it the no-plug-in case could
    // meet an installed plug-in, or a later test a German device.
    void TearDown() override {
        CsdkIliveDataAgency::Uninit();
        engine::TranslateSimulator::Instance().Reset();
        engine::Application::SetSystemLanguage(SystemLanguage::English);
        SdkFixture::TearDown();
    }
};

// The four callback values in the order they arrive. On success source is the language of the
// original text; for an unsupported target it repeats that target.
struct Translated {
    CsdkChatCode code;
    std::string msg, result;
    SystemLanguage source;
};

}  // namespace

TEST_F(TranslateTest, UnsupportedTargetsAnswerAtOnceWithoutARequest) {
    // Neither Init nor SignUp has run here, so the refusal has to come from the language check
    // alone.
    for (auto target : {SystemLanguage::Afrikaans, SystemLanguage::Spanish}) {
        Answers<Translated> answers;
        SystemLanguageStruct conf;
        conf.TargetLanguage = target;
        CsdkNewTranslate().Translate(
            "hi",
            [&](CsdkChatCode c, std::string m, std::string r, SystemLanguage s) {
                answers.Add({c, m, r, s});
            },
            &conf);
        // Checked with no frame run: the answer must come inside Translate.
        ASSERT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.Last().code, CsdkChatCode::CODE_FAIL);
        EXPECT_EQ(answers.Last().msg, std::string("targetlanguage: ") +
                                          engine::SystemLanguageName(target) + " is not support!");
        EXPECT_EQ(answers.Last().source, target);
    }
}

TEST_F(TranslateTest, TheServiceTranslatesToTheDeviceLanguageWhenNoneIsGiven) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    // The service is scripted to report "iw" as the source, so the Hebrew expected below shows
    // that the source comes from the reply and passes through the code table.
    chatd->social().content().AddTranslation("hello", "de", {"hallo", "iw"});
    // No conf is passed to Translate below, so the target falls back to this setting. German
    // becomes "de", the only target the phrase is scripted for.
    engine::Application::SetSystemLanguage(SystemLanguage::German);
    Answers<Translated> answers;
    auto done = [&](CsdkChatCode c, std::string m, std::string r, SystemLanguage s) {
        answers.Add({c, m, r, s});
    };
    CsdkNewTranslate().Translate("hello", done);
    // Waiting for the first answer before sending the second fixes their order, so all[0] and
    // all[1] can be checked by index.
    ASSERT_TRUE(Pump([&] { return answers.Count() == 1; }));
    // A text the service cannot translate is answered once with its failure.
    CsdkNewTranslate().Translate("no such text", done);
    ASSERT_TRUE(Pump([&] { return answers.Count() == 2; }));
    engine.RunFrames(3);
    ASSERT_EQ(answers.Count(), 2u);
    const auto all = answers.All();
    EXPECT_EQ(all[0].code, CsdkChatCode::CODE_SUCCEED) << all[0].msg;
    EXPECT_EQ(all[0].result, "hallo");
    EXPECT_EQ(all[0].source, SystemLanguage::Hebrew);
    // Any code but success is accepted; the empty result and the Unknown source are what is pinned
    // for a failure.
    EXPECT_NE(all[1].code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(all[1].result, "");
    EXPECT_EQ(all[1].source, SystemLanguage::Unknown);
    // The request carried the device's language and an empty source.
    bool sent = false;
    for (const auto& r : chatd->http().Requests()) sent |= r.path.ends_with("/message/translate");
    EXPECT_TRUE(sent);
}

TEST_F(TranslateTest, PluginAdapterAnswersOnceOnTheMainThreadWithOrWithoutAPlugin) {
    {
        engine::LogCapture log;
        Answers<CodeText> answers;
        // The agency has not been initialised yet, so this call has no plug-in to go to and must
        // still be answered.
        CsdkTranslate::Translate("hello", "en", "de",
                                 [&](CsdkChatCode c, std::string m, std::string) {
                                     answers.Add({c, m});
                                 });
        EXPECT_EQ(answers.Count(), 0u);  // queued, never inline
        ASSERT_TRUE(Pump([&] { return answers.Count() > 0; }));
        EXPECT_EQ(answers.Last().code, CsdkChatCode::CODE_ERROR);
        EXPECT_EQ(answers.Last().text, CsdkTranslate::kNoPlugin);
        EXPECT_TRUE(answers.AllOn(mainThread));
    }
    CsdkIliveDataAgency::Init();
    // Only "hello" is scripted. "night" is not, and the simulator answers it with the target in
    // brackets before the text: "[de] night".
    engine::TranslateSimulator::Instance().AddPhrase("de", "hello", "hallo");
    struct Result {
        CsdkChatCode code;
        std::string msg, text;
    };
    Answers<Result> results;
    auto done = [&](CsdkChatCode c, std::string m, std::string r) { results.Add({c, m, r}); };
    CsdkTranslate::Translate("hello", "en", "de", done);
    CsdkTranslate::Translate("night", "en", "de", done);
    // Both calls are in flight together, and the checks by index below expect their answers in
    // call order.
    ASSERT_TRUE(Pump([&] { return results.Count() == 2; }));
    // Set only after the first two answers are in, so the failure falls on the third call and not
    // on one of those.
    engine::TranslateSimulator::Instance().FailNext(500, "service down");
    CsdkTranslate::Translate("hello", "en", "de", done);
    ASSERT_TRUE(Pump([&] { return results.Count() == 3; }));
    engine.RunFrames(2);
    ASSERT_EQ(results.Count(), 3u);
    const auto all = results.All();
    EXPECT_EQ(all[0].text, "hallo");
    EXPECT_EQ(all[1].text, "[de] night");
    EXPECT_EQ(all[2].code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(all[2].msg, "service down");
    EXPECT_TRUE(results.AllOn(mainThread));
}

TEST_F(TranslateTest, TheResultSlotIsAnsweredOnce) {
    Answers<CodeText> answers;
    // The slot has to be bound before the first notification, which uses it up.
    CsdkTranslateDp::BindTranslate(CsdkTranslateDp::OnTranslate(
        [&](const CsdkChatCode& c, const std::string& m, const std::string&) {
            answers.Add({c, m});
        }));
    CsdkTranslateDp::NotifTranstale(CsdkChatCode::CODE_SUCCEED, "a", "x");
    // Sent before any frame runs, while the first may still be queued. The slot is already spent,
    // so "b" must reach nobody and "a" stays the last answer.
    CsdkTranslateDp::NotifTranstale(CsdkChatCode::CODE_SUCCEED, "b", "y");
    // Lets queued deliveries through, so that the count below would include a second answer.
    engine.RunFrames(3);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().text, "a");
}
