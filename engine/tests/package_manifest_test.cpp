/*
 * Checks that a package manifest survives being written to JSON and parsed again, and that parsing
 * refuses documents with unusable names, hashes, sizes or duplicates. The refusal tests start from
 * one valid sample and spoil it before writing it out, so the text goes through the same path as a
 * good one. The remaining tests cover the rules for names and version texts, which keep separators
 * and control characters out of paths.
 */
#include <gtest/gtest.h>

#include "engine/assets/ContentNames.h"
#include "engine/assets/PackageManifest.h"

using namespace vorn::engine::assets;

namespace {

const std::string kHash(64, 'a');

// Must stay valid as a whole: if the sample itself were refused, the spoiled variants would fail
// for the wrong reason and prove nothing.
PackageManifest Sample() {
    PackageManifest m;
    m.packageName = "login";
    m.packageVersion = "2026.01.05-1";
    m.bundles.push_back(
        {"assets_login_login.scene", "Assets/Login/Login.scene", 812, kHash, "0a1b2c3d", ".scene"});
    m.bundles.push_back(
        {"dep.txt", "Assets/Pack/Dlls/dep.txt", 0, std::string(64, 'b'), "00000000", ""});
    return m;
}

}  // namespace

TEST(PackageManifestTest, ReadsBackWhatItWrites) {
    auto parsed = PackageManifest::Parse(Sample().ToJson());
    ASSERT_TRUE(parsed) << parsed.message();
    EXPECT_EQ(parsed->packageVersion, "2026.01.05-1");
    ASSERT_EQ(parsed->bundles.size(), 2u);
    // The stored file is named after the content hash plus the extension, not after the bundle.
    EXPECT_EQ(parsed->bundles[0].StoredName(), kHash + ".scene");
    EXPECT_EQ(parsed->FindByAsset("Assets/Pack/Dlls/dep.txt")->bundleName, "dep.txt");
    // Lookup takes the full asset path, extension included, and gives a null pointer when nothing
    // matches.
    EXPECT_EQ(parsed->FindByAsset("Assets/Pack/Dlls/dep"), nullptr);

    // Sizes that add up to exactly the largest count still read.
    auto largest = Sample();
    // The other bundle has size 0, so the total is exactly INT64_MAX. AddSizes stops at that value
    // where a plain sum would overflow.
    largest.bundles[0].fileSize = INT64_MAX;
    EXPECT_TRUE(PackageManifest::Parse(largest.ToJson()));
    EXPECT_EQ(AddSizes(INT64_MAX - 1, 1), INT64_MAX);
    EXPECT_EQ(AddSizes(INT64_MAX, INT64_MAX), INT64_MAX);
}

// One bad entry refuses the whole document: each of these texts would later name a path, a
// URL or a field of the download list, or its sizes could not be added up.
TEST(PackageManifestTest, RefusesEntriesThatWouldNameSomethingElse) {
    struct Case {
        const char* what;
        std::function<void(PackageManifest&)> spoil;
    };
    // Some rows pass the simpler checks on purpose. The hash with a path is 3 plus 61 characters,
    // the right length of 64, so its characters must be checked too. Two sizes of 2^62 are each
    // valid, but their sum 2^63 is one more than a signed 64-bit number holds.
    const Case cases[] = {
        {"slash in a bundle name", [](auto& m) { m.bundles[0].bundleName = "a/b"; }},
        {"dot-dot in a bundle name", [](auto& m) { m.bundles[0].bundleName = "..x"; }},
        {"bar in a bundle name", [](auto& m) { m.bundles[0].bundleName = "a|b"; }},
        {"line feed in a bundle name", [](auto& m) { m.bundles[0].bundleName = "a\nb"; }},
        {"bar in an asset", [](auto& m) { m.bundles[0].asset = "Assets/a|b"; }},
        {"upper-case hash", [](auto& m) { m.bundles[0].fileHash = std::string(64, 'A'); }},
        {"short hash", [](auto& m) { m.bundles[0].fileHash = "abc"; }},
        {"hash with a path", [](auto& m) { m.bundles[0].fileHash = "../" + std::string(61, 'a'); }},
        {"bad crc", [](auto& m) { m.bundles[0].fileCrc = "12|4"; }},
        {"extension with a slash", [](auto& m) { m.bundles[0].fileExtension = "./x"; }},
        {"negative size", [](auto& m) { m.bundles[0].fileSize = -1; }},
        {"sizes past 64 bits",
         [](auto& m) { m.bundles[0].fileSize = m.bundles[1].fileSize = int64_t{1} << 62; }},
        {"version with a blank", [](auto& m) { m.packageVersion = "1 2"; }},
        {"package name with a slash", [](auto& m) { m.packageName = "../login"; }},
        {"bundle listed twice", [](auto& m) { m.bundles[1].bundleName = m.bundles[0].bundleName; }},
        {"asset listed twice", [](auto& m) { m.bundles[1].asset = m.bundles[0].asset; }},
    };
    for (auto& c : cases) {
        auto m = Sample();
        c.spoil(m);
        auto parsed = PackageManifest::Parse(m.ToJson());
        EXPECT_FALSE(parsed) << c.what;
    }
    // Here the document itself is wrong: not an object, cut off, or with a bundle that has a name
    // and nothing else.
    for (const char* text : {"", "null", "[]", "{\"FileVersion\": 2}", "{\"FileVersion\": 1,",
                             "{\"FileVersion\":1,\"PackageName\":\"p\",\"PackageVersion\":\"1\","
                             "\"Bundles\":[{\"BundleName\":\"b\"}]}"})
        EXPECT_FALSE(PackageManifest::Parse(text)) << text;
}

// Package and bundle names become folder and file names: none may step out of its folder or
// be the folder itself.
TEST(PackageManifestTest, SafeNamesNameOneEntryInsideTheirFolder) {
    for (const char* name : {"login", "a.b", ".hidden", "x.", "dlls_v2-3"})
        EXPECT_TRUE(ContentNames::IsSafeName(name)) << name;
    // Two dots in a row are refused even inside a name, while single dots at either end pass
    // above. The name with a zero byte is built with its length, as it would otherwise end at "a"
    // and be accepted. The limit is 200 characters: 201 fails and 200 passes.
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string("a..b"),
          std::string("a/b"), std::string("a\\b"), std::string("a|b"), std::string("a\nb"),
          std::string("a\x7f"), std::string("a\0b", 3), std::string(201, 'n')})
        EXPECT_FALSE(ContentNames::IsSafeName(name)) << name;
    EXPECT_TRUE(ContentNames::IsSafeName(std::string(200, 'n')));
}

TEST(PackageManifestTest, VersionTextsArePlainTokens) {
    // Blanks and line ends around the token are cut off, so the text of a version file may end in
    // a line break; a blank inside it is refused.
    const std::pair<const char*, const char*> accepted[] = {
        {"1.2.3", "1.2.3"}, {"  v2_b-3\r\n", "v2_b-3"}, {"2026.01.05", "2026.01.05"}};
    for (auto& [text, token] : accepted) {
        auto v = PackageManifest::ParseVersion(text);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(*v, token);
    }
    for (const char* text : {"", "  ", "1/2", "../x", "a|b", "1 2", "<html>"})
        EXPECT_FALSE(PackageManifest::ParseVersion(text)) << text;
    EXPECT_FALSE(PackageManifest::ParseVersion(std::string(65, '1')));
}
