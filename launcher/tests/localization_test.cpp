/*
 * Checks how the launcher picks a language and turns text keys into shown text. The fixture puts a
 * JSON table among the assets, and the tests read it through the manager's Init and Get or through
 * a label component on a scene object. A lookup that cannot be served gives back its key, so the
 * fallback checks compare a key with itself. Two derived fixtures spoil the table or remove it,
 * and Init treats these differently: it succeeds with a table that does not parse but fails when
 * there is none.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "launcher/localization/LaunchLocalizationMgr.h"
#include "launcher/localization/UILaunchLocalizationText.h"
#include "launcher/tests/LaunchScreenFixture.h"

using namespace vorn;
using namespace vorn::launcher;
using engine::LogKind;
using engine::SystemLanguage;

namespace {

// "only_zh" has neither Japanese nor English, "greeting" gives English by its number 10 next to a
// name that is no language, and "second_only" skips {0}, so it needs two arguments.
constexpr const char* kTable = R"({
  "languages": ["ChineseSimplified", "Japanese"],
  "localizationDic": {
    "only_zh": {"ChineseSimplified": "仅中文"},
    "greeting": {"Japanese": "こんにちは", "10": "hello", "Klingon": "nuqneH"},
    "size": {"English": "Download {0}?", "ChineseSimplified": "下载 {0}？"},
    "second_only": {"English": "left {1}"},
    "clock": {"English": "{0:00}:{1:00}:{2:00}"}
  }
})";

struct LocalizationTest : vorn::launcher::testing::LaunchScreenFixture {
    // Adjust copies this into the assets, so a derived fixture has to change it before the base
    // SetUp runs.
    std::string table = kTable;
    void Adjust(std::map<std::string, std::string>& assets) override {
        assets[LaunchLocalizationMgr::kConfigPath] = table;
    }
    LaunchLocalizationMgr& Mgr() { return *LaunchLocalizationMgr::Inst(); }
};

TEST_F(LocalizationTest, LanguageFromThePreferenceElseTheDevice) {
    engine::Application::SetSystemLanguage(SystemLanguage::Japanese);
    ASSERT_TRUE(Mgr().Init().ok());
    EXPECT_EQ(Mgr().curLang(), SystemLanguage::Japanese);
    EXPECT_EQ(Mgr().Get("greeting"), "こんにちは");
    EXPECT_EQ(Mgr().Get("only_zh"), "only_zh");  // no Japanese text: the key
    EXPECT_TRUE(log->Contains("names no language Klingon"));

    // The device is still set to Japanese, so English after the second Init shows that the stored
    // preference wins.
    engine::PlayerPreferences::SetInt(LaunchLocalizationMgr::LocalizationKey, 10);  // English
    ASSERT_TRUE(Mgr().Init().ok());
    EXPECT_EQ(Mgr().curLang(), SystemLanguage::English);
    EXPECT_EQ(Mgr().Get("greeting"), "hello");  // the language written by number
    EXPECT_EQ(Mgr().Get("only_zh"), "only_zh");
    EXPECT_EQ(Mgr().Get("missing"), "missing");
    EXPECT_EQ(Mgr().Get(""), "");
}

TEST_F(LocalizationTest, LookupsWithFormatsAndAFormatError) {
    UseLanguage(SystemLanguage::English);
    struct Case {
        const char* key;
        std::vector<runtime::FormatArg> args;
        const char* text;
    } cases[] = {
        {"size", {"3 MB"}, "Download 3 MB?"},
        {"size", {}, "Download {0}?"},  // no arguments: unchanged, braces included
        {"clock", {int64_t{1}, int64_t{0}, int64_t{5}}, "01:00:05"},
        {"second_only", {"x", "y"}, "left y"},
        {"missing", {"x"}, "missing"},
    };
    for (auto& c : cases) EXPECT_EQ(Mgr().Get(c.key, c.args), c.text) << c.key;

    // One argument fills index 0 only, while the text asks for {1}; the lookup logs the error and
    // returns the key, not a half-filled text.
    EXPECT_EQ(Mgr().Get("second_only", {"x"}), "second_only");
    const auto lines = log->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().type, LogKind::Error);
    EXPECT_EQ(lines.back().text,
              "launcher format error, key = second_only, lang = English, value = left {1}, "
              "args = [x], error = Index (zero based) must be greater than or equal to zero and "
              "less than the size of the argument list.");
}

TEST_F(LocalizationTest, TextComponentShowsItsKeyOnWaking) {
    UseLanguage(SystemLanguage::ChineseSimplified);
    auto object = engine::SceneObject::Create("label");
    // Inactive until the key is set, because the component reads its key when it wakes.
    object->SetActivated(false);
    auto text = object->Attach<engine::ui::Text>();
    text->SetText("placeholder");
    auto label = object->Attach<UILaunchLocalizationText>();
    label->key = "only_zh";
    object->SetActivated(true);
    EXPECT_EQ(text->text(), "仅中文");
    label->Set("size", {"2 KB"});
    EXPECT_EQ(text->text(), "下载 2 KB？");
    EXPECT_EQ(label->key, "only_zh");  // Set does not remember its key

    auto empty = engine::SceneObject::Create("empty");
    auto emptyText = empty->Attach<engine::ui::Text>();
    emptyText->SetText("placeholder");
    // This object is active, so the component wakes as it is attached, while its key is still
    // empty.
    empty->Attach<UILaunchLocalizationText>();
    EXPECT_EQ(emptyText->text(), "");  // an empty key shows as itself

    auto bare = engine::SceneObject::Create("no text")->Attach<UILaunchLocalizationText>();
    bare->Set("size");  // nothing to show it in: nothing happens
}

struct BrokenLocalizationTest : LocalizationTest {
    void SetUp() override {
        // An entry has to map languages to texts; a plain string in that place makes the parse
        // fail.
        table = R"({"localizationDic": {"size": "not an object"}})";
        LocalizationTest::SetUp();
    }
};

TEST_F(BrokenLocalizationTest, ATableThatDoesNotParseShowsKeys) {
    ASSERT_TRUE(Mgr().Init().ok());
    EXPECT_EQ(log->Count(LogKind::Error, "every launch text shows its key"), 1);
    EXPECT_TRUE(Mgr().localizationDic().empty());
    EXPECT_EQ(Mgr().Get("size", {"1"}), "size");

    // Empty input, a root that is not an object, cut-off JSON and a number in place of the
    // language list are all refused.
    for (const char* text : {"", "[]", "{ nope", R"({"languages": 3})"})
        EXPECT_FALSE(LocalizationConfig::FromJson(text).ok()) << text;
}

struct MissingLocalizationTest : LocalizationTest {
    void Adjust(std::map<std::string, std::string>& assets) override {
        assets.erase(LaunchLocalizationMgr::kConfigPath);
    }
};

TEST_F(MissingLocalizationTest, AMissingFileFailsInit) {
    auto result = Mgr().Init();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.message().find("launch texts unreadable"), std::string::npos);
    // Get can still be called after the failed Init and answers with the key.
    EXPECT_EQ(Mgr().Get("str18100001"), "str18100001");
}

}  // namespace
