/*
 * Feeds real shared-library packages and hand-built metadata supplements to CodeLoader and checks
 * what it accepts and what it refuses, with which reason. EntryFor derives a manifest entry from
 * bytes, so a good case pairs bytes with their own entry and a mismatch pairs them with the entry
 * of other bytes. Mapped packages and accepted supplements are reached through static calls and
 * outlast the call that made them, so the order of the checks within a test matters.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/assets/FileDigest.h"
#include "engine/codeload/CodeLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"

using namespace vorn::engine;
using namespace vorn::engine::codeload;
using assets::ManifestBundle;

namespace {

// Streams the whole buffer rather than asking for a size first, so it also works on
// /proc/self/maps, which reports no length. A path that cannot be opened gives an empty string,
// not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Size, hash and CRC come from the bytes, while the name and asset path come from the second
// argument. The same bytes can therefore be offered under two different entries.
ManifestBundle EntryFor(std::string_view bytes, const std::string& name = "code.bytes") {
    auto digest = assets::FileDigest::Of(bytes);
    return ManifestBundle{.bundleName = name,
                          .asset = "Assets/Pack/Dlls/" + name,
                          .fileSize = digest.size,
                          .fileHash = digest.sha256,
                          .fileCrc = digest.crc,
                          .fileExtension = ".bytes"};
}

// Also used to build bad supplements: an empty image name or a tab in an entry must come out as
// bytes, so that Parse is the one to refuse them.
std::string Supplement(const std::string& image, std::vector<std::string> entries) {
    return MetadataSupplement{.imageName = image, .entries = std::move(entries)}.Serialize();
}

}  // namespace

// Everything about the one real package in one test: a package is mapped once per process,
// so its entry runs once whatever order the tests run in.
TEST(CodeLoaderTest, AVerifiedPackageIsMappedFromMemoryOnceAndBindsToTheHostEngine) {
    Engine engine(std::make_shared<ManualClock>());
    // Has to exist before the load, because the package logs its registration while it is being
    // loaded.
    LogCapture log;
    const std::string bytes = ReadFile(VORN_GAME_SHARED_PACKAGE);
    ASSERT_FALSE(bytes.empty());

    auto package = CodeLoader::LoadCodePackage(bytes, EntryFor(bytes));
    ASSERT_TRUE(package) << package.message();
    EXPECT_EQ((*package)->FullName(), "Game.Shared 1.0.0");
    EXPECT_EQ((*package)->Sha256(), assets::FileDigest::Of(bytes).sha256);
    EXPECT_EQ(log.Count(LogKind::Log, "Game.Shared registered its scenes"), 1);

    // Mapped from the sealed memory file, not from a file of the package's name.
    Dl_info where{};
    // dladdr returns zero on failure, and otherwise fills in the path under which the library
    // holding that symbol was loaded.
    ASSERT_NE(dladdr((*package)->FindSymbol("VornCodePackageMain"), &where), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(where.dli_fname).rfind("/proc/self/fd/", 0), 0u) << where.dli_fname;
    EXPECT_NE(ReadFile("/proc/self/maps").find("/memfd:vorn-code-package"), std::string::npos);

    // The same bytes again (also from another manifest entry): the package already mapped.
    auto again = CodeLoader::LoadCodePackage(bytes, EntryFor(bytes, "other.bytes"));
    ASSERT_TRUE(again);
    // Compares the pointers: the second load must hand back the same package object, not an equal
    // one.
    EXPECT_EQ(again->get(), package->get());
    EXPECT_EQ(log.Count(LogKind::Log, "Game.Shared registered its scenes"), 1);
    EXPECT_EQ(CodeLoader::LoadedPackages().size(), 1u);

    // Its scene runs its component against this engine and logs to this console.
    ASSERT_TRUE(engine.HasScene("Game.Shared.Probe"));
    engine.LoadScene("Game.Shared.Probe");
    engine.RunFrames(2);
    EXPECT_NE(engine.Find("SharedProbe"), nullptr);
    // The run id in the text ties the message to this engine, so a probe started under another
    // engine would not count.
    EXPECT_EQ(log.Count(LogKind::Log, "Game.Shared probe started in engine run " +
                                          std::to_string(engine.runId())),
              1);
}

TEST(CodeLoaderTest, BytesThatAreNotTheManifestsOrNotAGoodPackageAreRefused) {
    Engine engine(std::make_shared<ManualClock>());
    const std::string shared = ReadFile(VORN_GAME_SHARED_PACKAGE);
    // A package mapped first: the memory files of the bytes below must never be taken for it.
    ASSERT_TRUE(CodeLoader::LoadCodePackage(shared, EntryFor(shared)));
    std::string flipped = shared;
    // Flipping one bit keeps the length, so the size still agrees with the manifest and only the
    // hash can tell the difference.
    flipped[flipped.size() / 2] ^= 0x01;
    struct Case {
        const char* name;
        std::string bytes;
        ManifestBundle entry;
        const char* fragment;
    };
    const Case cases[] = {
        {"one byte more", shared + "x", EntryFor(shared), "bytes instead of the manifest's"},
        {"one byte changed", flipped, EntryFor(shared), "SHA-256 is not the manifest's"},
        {"not a library", "plain text", EntryFor("plain text"), "does not load"},
        {"no entry", ReadFile(VORN_NO_ENTRY_PACKAGE), {}, "has no entry VornCodePackageMain"},
        {"entry refuses", ReadFile(VORN_REFUSING_PACKAGE), {}, "refused this host"},
        {"host symbol missing", ReadFile(VORN_UNBOUND_PACKAGE), {}, "VornSymbolNoHostHas"},
    };
    for (const auto& c : cases) {
        // A case with {} as its entry has an empty fileHash and gets one matching its own bytes.
        // It passes the manifest comparison that way, and the refusal has to come from loading,
        // binding or running the package.
        const auto entry = c.entry.fileHash.empty() ? EntryFor(c.bytes) : c.entry;
        for (int attempt = 0; attempt < 2; ++attempt) {  // a second try answers the same
            auto loaded = CodeLoader::LoadCodePackage(c.bytes, entry);
            ASSERT_FALSE(loaded) << c.name;
            EXPECT_NE(loaded.message().find(c.fragment), std::string::npos)
                << c.name << ": " << loaded.message();
        }
    }
    // Six cases tried twice make twelve refused loads, and none of them may have added a package
    // under another name.
    for (const auto& package : CodeLoader::LoadedPackages())
        EXPECT_EQ(package->FullName(), "Game.Shared 1.0.0");
}

TEST(CodeLoaderTest, SupplementsAreCheckedThenParsedThenAccepted) {
    // The bytes are a 4-byte magic, a 2-byte version, a 2-byte name length, the name, then a
    // 4-byte count, high byte first. With the 11 letters of "vorn-client" the name fills bytes 8
    // to 18 and the count bytes 19 to 22.
    const std::string good = Supplement("vorn-client", {"List<Item>", "Map<Id, Ship>"});
    std::string longer = good;
    longer[22] = 3;  // the count's last byte: claims a third entry
    std::string badName = Supplement("vorn-client", {"Tab\there"});
    struct Case {
        const char* name;
        std::string bytes;
        MetadataErrorCode code;
    };
    // Texts with zero bytes inside are given an explicit length, since a plain literal stops at
    // its first zero: "MZ\x90\x00" arrives as three bytes, which is still enough for a wrong
    // magic. The cut at 10 bytes leaves two letters of the image name, and the count of four 0xff
    // bytes claims over four billion entries with nothing behind it.
    const Case cases[] = {
        {"empty", "", MetadataErrorCode::BadMagic},
        {"other magic", "MZ\x90\x00", MetadataErrorCode::BadMagic},
        {"magic only", "VMDS", MetadataErrorCode::Truncated},
        {"version 2", std::string("VMDS\x00\x02", 6), MetadataErrorCode::UnsupportedVersion},
        {"cut in the image name", good.substr(0, 10), MetadataErrorCode::Truncated},
        {"a count beyond its bytes", std::string("VMDS\x00\x01\x00\x01x\xff\xff\xff\xff", 13),
         MetadataErrorCode::Truncated},
        {"cut in the last entry", good.substr(0, good.size() - 1), MetadataErrorCode::Truncated},
        {"an entry more than held", longer, MetadataErrorCode::Truncated},
        {"empty entry", Supplement("vorn-client", {""}), MetadataErrorCode::BadEntry},
        {"control character", badName, MetadataErrorCode::BadEntry},
        {"empty image name", Supplement("", {"A"}), MetadataErrorCode::BadEntry},
        {"bytes after the end", good + "!", MetadataErrorCode::TrailingBytes},
    };
    for (const auto& c : cases) {
        auto parsed = MetadataSupplement::Parse(c.bytes);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.code(), static_cast<int>(c.code)) << c.name << ": " << parsed.message();
        // The entry matches the bytes here, so the content check passes and the parser's own code
        // must come through unchanged.
        EXPECT_EQ(
            CodeLoader::SupplementMetadata(c.bytes, EntryFor(c.bytes), MetadataMode::SuperSet),
            c.code)
            << c.name;
    }
    auto parsed = MetadataSupplement::Parse(good);
    ASSERT_TRUE(parsed) << parsed.message();
    EXPECT_EQ(parsed->entries, (std::vector<std::string>{"List<Item>", "Map<Id, Ship>"}));

    // Not the manifest's bytes: nothing is accepted.
    EXPECT_EQ(CodeLoader::SupplementMetadata(good, EntryFor(good + " "), MetadataMode::SuperSet),
              MetadataErrorCode::ContentMismatch);
    // Must stand before the call further down that accepts these bytes. Several of the refused
    // variants above also began with this entry, so it shows that they left nothing behind either.
    EXPECT_FALSE(CodeLoader::IsSupplemented("List<Item>"));

    // Made for a larger image: only superset mode takes it.
    const std::string larger = Supplement("vorn-client-full", {"Set<Rank>"});
    // The same bytes are tried in both modes, so the mode alone decides between ImageMismatch and
    // Ok.
    EXPECT_EQ(CodeLoader::SupplementMetadata(larger, EntryFor(larger), MetadataMode::Consistent),
              MetadataErrorCode::ImageMismatch);
    EXPECT_FALSE(CodeLoader::IsSupplemented("Set<Rank>"));
    EXPECT_EQ(CodeLoader::SupplementMetadata(larger, EntryFor(larger), MetadataMode::SuperSet),
              MetadataErrorCode::Ok);
    EXPECT_TRUE(CodeLoader::IsSupplemented("Set<Rank>"));
    EXPECT_EQ(CodeLoader::SupplementMetadata(good, EntryFor(good), MetadataMode::Consistent),
              MetadataErrorCode::Ok);
    EXPECT_TRUE(CodeLoader::IsSupplemented("Map<Id, Ship>"));
    EXPECT_STREQ(MetadataErrorCodeName(MetadataErrorCode::ImageMismatch), "ImageMismatch");
}
