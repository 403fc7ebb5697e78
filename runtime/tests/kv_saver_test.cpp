/*
 * Checks the path a saved value takes: it is turned into text or JSON, encrypted with AES, encoded
 * as Base64 and put into PlayerPreferences, and reading goes back the same way. The first tests
 * take the encryption helper and the JSON writer and reader alone; the fixture tests then use the
 * whole saver on a real file. Preferences and the saver's default key are process-wide, so
 * whatever a test changes there must be put back. The demo records show the ways a type can be
 * mapped to JSON.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/encoding/Base64.h"
#include "runtime/storage/CSDKCryptoHelper.h"
#include "runtime/storage/CsdkKVSaver.h"
#include "runtime/storage/StringifyHelper.h"

using namespace vorn;
using namespace vorn::runtime;
using Json = StringifyHelper::Json;

namespace demo {
struct Hero {
    std::string name;
    int level = 0;
    double speed = 0;
    bool alive = false;
    std::vector<int> items;
};
// Explicit field list, in declared order.
inline void to_json(vorn::runtime::StringifyHelper::Json& j, const Hero& h) {
    j = {{"name", h.name},
         {"level", h.level},
         {"speed", h.speed},
         {"alive", h.alive},
         {"items", h.items}};
}
inline void from_json(const vorn::runtime::StringifyHelper::Json& j, Hero& h) {
    // value() gives the default for a missing member, so older or partial objects still load; it
    // throws if the JSON is not an object at all.
    h.name = j.value("name", std::string());
    h.level = j.value("level", 0);
    h.speed = j.value("speed", 0.0);
    h.alive = j.value("alive", false);
    h.items = j.value("items", std::vector<int>());
}
// A record mapped only for nlohmann::json still writes (members sorted by name).
struct Plain {
    // Declared b before a, so that output sorted by name differs from declared order.
    int b = 0, a = 0;
};
// The reader this macro generates requires both members and throws when one is missing, unlike the
// defaults used for Hero.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Plain, b, a)
// A record mapped for nlohmann::ordered_json keeps its declared order.
struct Ranked {
    int z = 0, a = 0;
};
inline void to_json(nlohmann::ordered_json& j, const Ranked& r) {
    j = {{"z", r.z}, {"a", r.a}};
}
inline void from_json(const nlohmann::ordered_json& j, Ranked& r) {
    r.z = j.value("z", 0);
    r.a = j.value("a", 0);
}
}  // namespace demo

namespace {

TEST(CryptoHelperTest, AesEcbMatchesTheStoredFormAndRefusesBadInput) {
    engine::LogCapture log;
    // The exact ciphertext is fixed because values already saved must stay readable. "42" fills
    // one padded block of 16 bytes, which is 24 characters in Base64.
    EXPECT_EQ(CSDKCryptoHelper::EncryptStr("42", "d0e1f7b3c4e8a6f1"), "pxv5AUFs/3I9empBsQLAzA==");
    EXPECT_EQ(CSDKCryptoHelper::EncryptStr("hello", "0123456789abcdef"),
              "Z0x+8454yr2c7JwSWCOmOQ==");
    EXPECT_EQ(CSDKCryptoHelper::DecryptStr("Z0x+8454yr2c7JwSWCOmOQ==", "0123456789abcdef"),
              "hello");
    std::string block(32, 'x');
    auto raw = CSDKCryptoHelper::AesEncryptWithNoPadding(block, "0123456789abcdef");
    ASSERT_TRUE(raw);
    // 32 bytes are exactly two blocks, so the form without padding keeps the length.
    EXPECT_EQ(raw->size(), 32u);
    EXPECT_EQ(CSDKCryptoHelper::AesDecryptWithNoPadding(*raw, "0123456789abcdef"), block);
    auto padded = CSDKCryptoHelper::AesEncrypt(block, std::string(32, 'k'));  // AES-256 key
    ASSERT_TRUE(padded);
    // Padding is added even when the input fills its blocks: 32 bytes grow by a whole block to 48.
    EXPECT_EQ(padded->size(), 48u);
    EXPECT_EQ(CSDKCryptoHelper::AesDecrypt(*padded, std::string(32, 'k')), block);

    // Each row fails for its own reason: a key of the wrong length, text that is not Base64, a
    // different key, and input of 3 bytes where whole blocks are needed. The calls run while the
    // table is built, and each logs one error, which is where the count of 4 below comes from.
    struct Bad {
        std::optional<std::string> result;
    } bad[] = {
        {CSDKCryptoHelper::EncryptStr("x", "short")},
        {CSDKCryptoHelper::DecryptStr("not base64!", "0123456789abcdef")},
        {CSDKCryptoHelper::DecryptStr("Z0x+8454yr2c7JwSWCOmOQ==", "fedcba9876543210")},
        {CSDKCryptoHelper::AesEncryptWithNoPadding("odd", "0123456789abcdef")},
    };
    for (auto& b : bad) EXPECT_FALSE(b.result.has_value());
    // The decrypted bytes are read as UTF-8: bytes that are not text become U+FFFD.
    auto invalid = CSDKCryptoHelper::AesEncrypt("ok\xff\xc3(\xe2\x82", "0123456789abcdef");
    ASSERT_TRUE(invalid);
    // After "ok", the byte FF can start nothing, C3 lacks its second byte because "(" follows, and
    // E2 82 is cut off before its third. Each gives one U+FFFD, and the "(" survives. No error is
    // logged for this.
    EXPECT_EQ(CSDKCryptoHelper::DecryptStr(Base64::Encode(*invalid), "0123456789abcdef"),
              "ok\uFFFD\uFFFD(\uFFFD");
    EXPECT_EQ(log.Count(engine::LogKind::Error, "CSDKCryptoHelper->"), 4);
    // Errors must not reveal the key that was passed in.
    EXPECT_FALSE(log.Contains("fedcba9876543210"));
}

TEST(StringifyTest, WritesTheExactJsonForm) {
    Json j = Json::object();
    j["i"] = 7;
    // The largest 64-bit unsigned value; going through a double would change its digits.
    j["big"] = uint64_t{18446744073709551615u};
    // A whole-numbered double is written as 3.0, so it reads back as a float and not as an
    // integer.
    j["d"] = 3.0;
    j["f"] = 0.1;
    j["e"] = 1e15;
    // JSON has no NaN, so null is written in its place.
    j["nan"] = std::nan("");
    // Non-ASCII text is written as escapes: é as one, and the emoji, which lies beyond U+FFFF, as
    // a surrogate pair.
    j["s"] = "q\"b\\\n\t\x01 é😀";
    j["n"] = nullptr;
    j["b"] = false;
    j["a"] = Json::array({1, 2.5});
    EXPECT_EQ(StringifyHelper::JSONSerialization(j),
              R"({"i":7,"big":18446744073709551615,"d":3.0,"f":0.1,"e":1E+15,"nan":null,)"
              R"("s":"q\"b\\\n\t\u0001 \u00E9\uD83D\uDE00","n":null,"b":false,"a":[1,2.5]})");
    demo::Hero h{"Ann", 3, 1.5, true, {1, 2}};
    EXPECT_EQ(StringifyHelper::JSONSerialization(h),
              R"({"name":"Ann","level":3,"speed":1.5,"alive":true,"items":[1,2]})");
    EXPECT_EQ(StringifyHelper::JSONSerialization(demo::Plain{2, 1}), R"({"a":1,"b":2})");
    // Single-quoted names are accepted when reading, though the writer uses double quotes.
    EXPECT_EQ(StringifyHelper::JSONDeserialization<demo::Plain>("{'a':5,'b':6}")->b, 6);
    EXPECT_EQ(StringifyHelper::JSONSerialization(demo::Ranked{2, 1}), R"({"z":2,"a":1})");
    EXPECT_EQ(StringifyHelper::JSONDeserialization<demo::Ranked>("{'a':5,'z':6}")->z, 6);
}

TEST(StringifyTest, RefusesDeepNestingAndReadsLenientText) {
    auto nested = [](int levels) {
        Json v = Json::array();
        // Each pass wraps the value in one more array, so nested(3) is [[[]]].
        for (int i = 1; i < levels; ++i) v = Json::array({v});
        return v;
    };
    // The limit is inclusive: 100 levels are written and 101 are refused.
    EXPECT_TRUE(StringifyHelper::JSONSerialization(nested(100)).has_value());
    try {
        StringifyHelper::JSONSerialization(nested(101));
        FAIL();
    } catch (const StringifyHelper::JsonException& e) {
        EXPECT_STREQ(e.what(),
                     "Max allowed object depth reached while trying to export from type array");
    }

    // The line break inside the literal ends the // comment; without it the rest of the object
    // would be part of the comment.
    auto v = StringifyHelper::Parse(
        "/* c */ {'a': 'x\\'y', // line\n \"n\": [5, 3000000000, 18446744073709551615, 1.5, 1e2]}");
    EXPECT_EQ(v["a"], "x'y");
    EXPECT_TRUE(v["n"][0].is_number_integer());
    // Too large for 32 bits, so it has to be held as a 64-bit integer.
    EXPECT_EQ(v["n"][1].get<int64_t>(), 3000000000);
    EXPECT_TRUE(v["n"][2].is_number_unsigned());
    EXPECT_TRUE(v["n"][3].is_number_float());
    // The exponent makes it a float, although 1e2 is a whole number.
    EXPECT_TRUE(v["n"][4].is_number_float());
    EXPECT_EQ(StringifyHelper::Parse(R"("\u00E9\uD83D\uDE00")").get<std::string>(), "é😀");
    // Leniency stops here: a trailing comma, a missing colon, a cut-off word, text after the value
    // and an unknown escape are all errors.
    for (const char* bad : {"", "{", "[1,]", "{'a' 1}", "tru", "01x", "[1] 2", "\"\\q\""})
        EXPECT_THROW(StringifyHelper::Parse(bad), StringifyHelper::JsonException) << bad;
    // The depth must be limited while reading too, since unbounded recursion on 100,000 open
    // brackets could exhaust the stack.
    EXPECT_THROW(StringifyHelper::Parse(std::string(100000, '[')), StringifyHelper::JsonException);
    auto hero = StringifyHelper::JSONDeserialization<demo::Hero>(
        R"({"name":"Bo","level":2,"speed":0.5,"alive":false,"items":[]})");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name, "Bo");
    EXPECT_EQ(hero->level, 2);
}

struct KVSaverTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vorn_kv_" + std::to_string(::getpid()));
    std::string file;
    engine::LogCapture log;
    void SetUp() override {
        std::filesystem::create_directories(dir);
        file =
            (dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    ".sqlite"))
                .string();
        std::filesystem::remove(file);
        ASSERT_TRUE(engine::PlayerPreferences::Open(file));
    }
    // Closes the file before its directory is deleted, then leaves an in-memory store open so that
    // later tests in this process do not work on the removed file.
    void TearDown() override {
        engine::PlayerPreferences::Close();
        engine::PlayerPreferences::OpenInMemory();
        std::filesystem::remove_all(dir);
    }
    // Saves, closes and opens again, so that what is read next comes from the file and not from
    // memory.
    void Reopen() {
        ASSERT_TRUE(engine::PlayerPreferences::Save());
        engine::PlayerPreferences::Close();
        ASSERT_TRUE(engine::PlayerPreferences::Open(file));
    }
};

TEST_F(KVSaverTest, RoundTripsThroughARealPreferencesFile) {
    auto stored = CsdkKVSaver::SaveAsString("score", 42);
    EXPECT_EQ(stored, "pxv5AUFs/3I9empBsQLAzA==");  // the old built-in key still applies by default
    CsdkKVSaver::SaveAsString("flag", true);
    // The sum is not exactly 0.3, so the stored text needs enough digits to give back the same
    // double.
    CsdkKVSaver::SaveAsString("ratio", 0.1 + 0.2);
    CsdkKVSaver::SaveAsString("name", "Zoë");
    CsdkKVSaver::SaveAsJSON("hero", demo::Hero{"Ann", 3, 1.5, true, {4}});
    Reopen();
    EXPECT_EQ(engine::PlayerPreferences::GetString("score"), "pxv5AUFs/3I9empBsQLAzA==");
    EXPECT_EQ(CsdkKVSaver::GetInt("score"), 42);
    // One stored text serves every numeric getter; the type is chosen on reading, not on saving.
    EXPECT_EQ(CsdkKVSaver::GetLong("score"), 42);
    EXPECT_EQ(CsdkKVSaver::GetShort("score"), 42);
    EXPECT_EQ(CsdkKVSaver::GetDecimal("score"), 42.0L);
    EXPECT_FALSE(CsdkKVSaver::GetBool("score", false));
    EXPECT_TRUE(CsdkKVSaver::GetBool("flag"));
    EXPECT_EQ(CsdkKVSaver::GetString("flag"), "True");
    EXPECT_EQ(CsdkKVSaver::GetDouble("ratio"), 0.1 + 0.2);  // round-trip text
    EXPECT_EQ(CsdkKVSaver::GetFloat("ratio"), 0.3f);
    // Text that is not a number gives the caller's fallback.
    EXPECT_EQ(CsdkKVSaver::GetInt("name", -1), -1);
    EXPECT_EQ(CsdkKVSaver::GetString("name"), "Zoë");
    auto hero = CsdkKVSaver::GetObjectFromJSON<demo::Hero>("hero");
    EXPECT_EQ(hero.name, "Ann");
    EXPECT_EQ(hero.items, std::vector<int>{4});
    for (auto name : {"score", "flag", "ratio", "name", "hero"}) {
        auto b = Base64::Decode(engine::PlayerPreferences::GetString(name));
        ASSERT_TRUE(b) << name;
        // AES works on blocks of 16 bytes, so any other length would mean the value was not stored
        // encrypted.
        EXPECT_EQ(b->size() % 16, 0u) << name;
    }
}

TEST_F(KVSaverTest, KeysMustBeSixteenBytes) {
    // The length that counts is in UTF-8 bytes, not characters: eight é make 16 bytes and pass,
    // while fifteen ASCII characters and one é make 17 and fail.
    struct Case {
        std::string key;
        bool accepted;
    } cases[] = {
        {"", true},
        {"0123456789abcdef", true},
        {"0123456789abcde", false},    // 15 characters
        {"0123456789abcdefg", false},  // 17
        {"éééééééé", true},            // 8 characters, 16 bytes
        {"0123456789abcdeé", false},   // 16 characters, 17 bytes
    };
    for (auto& c : cases) {
        log.Clear();
        // Keys of equal byte length share a name. That does no harm, because a given length is
        // accepted in every row or refused in every row.
        std::string name = "k" + std::to_string(c.key.size());
        auto stored = CsdkKVSaver::SaveAsString(name, "v", c.key);
        EXPECT_EQ(stored.has_value(), c.accepted) << c.key;
        EXPECT_EQ(CsdkKVSaver::HasData(name), c.accepted) << c.key;
        if (!c.accepted)
            EXPECT_EQ(log.Count(engine::LogKind::Error,
                                "[CSDKSaver] 错误：encryptKey needs to be 16 characters!, "),
                      1);
        else
            EXPECT_EQ(CsdkKVSaver::GetString(name, c.key), "v");
        EXPECT_FALSE(!c.key.empty() && log.Contains(c.key)) << "key in the log";
    }
    CsdkKVSaver::SaveAsString("x", 1);
    log.Clear();
    EXPECT_FALSE(CsdkKVSaver::GetString("x", "short").has_value());
    EXPECT_EQ(
        log.Count(engine::LogKind::Error, "encryptKey needs to be 16 characters!\n秘钥长度不对"),
        1);
    try {
        // The object reader has no empty result to return, so a bad key is thrown here, where
        // GetString logs and returns nothing.
        CsdkKVSaver::GetObjectFromJSON<demo::Hero>("x", "short");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "encryptKey needs to be 16 characters!");
    }
    // A value read with another key does not decrypt (or reads as garbage): neutral results.
    EXPECT_EQ(CsdkKVSaver::GetInt("x", -7, "fedcba9876543210"), -7);
    // An object that cannot be read comes back default-constructed, hence level 0.
    EXPECT_EQ(CsdkKVSaver::GetObjectFromJSON<demo::Hero>("x", "fedcba9876543210").level, 0);
}

TEST_F(KVSaverTest, MissingNamesAndRefusedNames) {
    EXPECT_FALSE(CsdkKVSaver::GetString("ghost").has_value());
    EXPECT_EQ(log.Count(engine::LogKind::Error,
                        "[CSDKSaver] 错误：<ghost> does not exist\n<ghost>不存在, "),
              1);
    EXPECT_FALSE(CsdkKVSaver::HasData("ghost"));
    EXPECT_EQ(CsdkKVSaver::GetObjectFromJSON<demo::Hero>("ghost").level, 0);
    EXPECT_EQ(CsdkKVSaver::GetInt("ghost", 9), 9);
    // A comma is refused because the registry joins names with commas, so "a,b" would read back as
    // two names. The registry's own key is refused because saving to it would overwrite that list.
    for (std::string bad :
         {std::string("a,b"), std::string(CsdkKVSaver::kRegistryKey), std::string()}) {
        EXPECT_FALSE(CsdkKVSaver::SaveAsString(bad, 1).has_value()) << bad;
        EXPECT_FALSE(CsdkKVSaver::SaveAsJSON(bad, Json::array()).has_value()) << bad;
    }
    EXPECT_FALSE(CsdkKVSaver::HasData("a,b"));
    EXPECT_FALSE(CsdkKVSaver::HasData(""));
    EXPECT_TRUE(CsdkKVSaver::RegisteredNames().empty());
    // A null pointer is rejected by an exception before it can be turned into a string.
    EXPECT_THROW(CsdkKVSaver::SaveAsString("p", static_cast<const char*>(nullptr)),
                 std::invalid_argument);
}

TEST_F(KVSaverTest, RegistryKeepsFirstSaveOrderAndSurvivesDeletes) {
    CsdkKVSaver::SaveAsString("a", 1);
    CsdkKVSaver::SaveAsJSON("b", Json::object({{"x", 1}}));
    // Saving an existing name again changes its value but not its place, so the registry stays
    // "a,b".
    CsdkKVSaver::SaveAsString("a", 2);
    Reopen();
    EXPECT_EQ(engine::PlayerPreferences::GetString(CsdkKVSaver::kRegistryKey), "a,b");
    CsdkKVSaver::DeleteData("a");
    EXPECT_FALSE(CsdkKVSaver::HasData("a"));
    // Deleting removes the value only; the name stays registered.
    EXPECT_EQ(CsdkKVSaver::RegisteredNames(), (std::vector<std::string>{"a", "b"}));
    engine::PlayerPreferences::SetString("unrelated", "stays");
    CsdkKVSaver::DeleteAll();
    EXPECT_FALSE(CsdkKVSaver::HasData("a"));
    EXPECT_FALSE(CsdkKVSaver::HasData("b"));
    // DeleteAll clears the values of registered names. The registry entry itself and preferences
    // saved by other code remain.
    EXPECT_TRUE(engine::PlayerPreferences::HasKey(CsdkKVSaver::kRegistryKey));
    EXPECT_EQ(engine::PlayerPreferences::GetString("unrelated"), "stays");
    CsdkKVSaver::DeleteAll();  // again: harmless
}

TEST_F(KVSaverTest, DefaultKeyIsASetting) {
    EXPECT_EQ(CsdkKVSaver::DefaultKey(), "d0e1f7b3c4e8a6f1");
    CsdkKVSaver::SaveAsString("old", 5);
    EXPECT_FALSE(CsdkKVSaver::SetDefaultKey("too short"));
    ASSERT_TRUE(CsdkKVSaver::SetDefaultKey("0123456789abcdef"));
    CsdkKVSaver::SaveAsString("new", 6);
    EXPECT_EQ(CsdkKVSaver::GetInt("new"), 6);
    // Changing the default does not re-encrypt old values; they stay readable only when their own
    // key is passed.
    EXPECT_EQ(CsdkKVSaver::GetInt("old", -1, "d0e1f7b3c4e8a6f1"), 5);
    EXPECT_EQ(CsdkKVSaver::GetInt("old", -1), -1);
    // The setting is static, so it is put back for the tests that follow.
    ASSERT_TRUE(CsdkKVSaver::SetDefaultKey(CsdkKVSaver::kDefaultKey));
    EXPECT_FALSE(log.Contains("0123456789abcdef"));
}

}  // namespace
