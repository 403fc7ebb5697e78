/*
 * Each check parses the text, tests the accepted fields, then writes the value out, parses it
 * again and compares. The result is an empty string when all holds, otherwise a description of the
 * first broken rule. Refusing the input is a valid outcome, though a refused manifest must say
 * why. The runner gives the same bytes to all three checks, so input shaped for one format also
 * tests how the others refuse it.
 */
#pragma once

// The readers of a package's remote and cached texts under arbitrary bytes: the manifest, the
// version file and a cached bundle's info file. What they accept obeys every name and number
// rule (these texts later name files, folders and URLs), and written back it reads the same.
// Used by the fuzz target and, over the committed corpus, by an ordinary test.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/CacheFileSystem.h"
#include "engine/assets/ContentNames.h"
#include "engine/assets/PackageManifest.h"

namespace vorn::engine::assets::fuzz {

// Compares field by field: a field added to ManifestBundle has to be added here too, or its loss
// in writing would go unnoticed.
inline bool SameBundle(const ManifestBundle& a, const ManifestBundle& b) {
    return a.bundleName == b.bundleName && a.asset == b.asset && a.fileSize == b.fileSize &&
           a.fileHash == b.fileHash && a.fileCrc == b.fileCrc && a.fileExtension == b.fileExtension;
}

inline std::string CheckManifest(std::string_view text) {
    auto manifest = PackageManifest::Parse(text);
    if (!manifest) return manifest.message().empty() ? "refused without a reason" : "";
    if (!ContentNames::IsSafeName(manifest->packageName)) return "unsafe package name";
    if (!ContentNames::IsPlainToken(manifest->packageVersion)) return "version not a token";
    std::set<std::string> names, assets;
    for (const auto& b : manifest->bundles) {
        if (!ContentNames::IsSafeName(b.bundleName)) return "unsafe bundle name";
        // insert reports false for a value already in the set, so of two bundles named "a" the
        // second one fails here. A repeated name would leave the lookup by name ambiguous.
        if (!names.insert(b.bundleName).second) return "bundle name twice";
        if (!assets.insert(b.asset).second) return "asset twice";
        if (!ContentNames::IsListField(b.asset)) return "asset not a list field";
        if (!ContentNames::IsHexId(b.fileHash)) return "hash not a cache id";
        if (!ContentNames::IsCrcText(b.fileCrc)) return "bad crc text";
        if (!ContentNames::IsExtension(b.fileExtension)) return "bad extension";
        if (b.fileSize < 0) return "negative size";
        if (manifest->FindByBundle(b.bundleName) == nullptr) return "bundle not found by name";
    }
    // Parsed values are compared rather than texts, since JSON that differs only in spacing means
    // the same manifest.
    auto again = PackageManifest::Parse(manifest->ToJson());
    if (!again) return "the written manifest does not read back: " + again.message();
    // The bundle counts must match before the loop below, which uses one index for both lists. The
    // loop also requires the order to be kept.
    if (again->packageName != manifest->packageName ||
        again->packageVersion != manifest->packageVersion ||
        again->bundles.size() != manifest->bundles.size())
        return "writing changed the manifest";
    for (size_t i = 0; i < manifest->bundles.size(); ++i)
        if (!SameBundle(manifest->bundles[i], again->bundles[i]))
            return "writing changed bundle " + manifest->bundles[i].bundleName;
    return {};
}

inline std::string CheckVersion(std::string_view text) {
    auto version = PackageManifest::ParseVersion(text);
    if (version && !ContentNames::IsPlainToken(*version)) return "version file: not a token";
    // The token is read back with a line end added, which the reader must drop again. A refusal
    // here turns into an empty string and so counts as a difference from any token with text in
    // it.
    if (version && PackageManifest::ParseVersion(*version + "\n").value_or("") != *version)
        return "version file: the token does not read back";
    return {};
}

inline std::string CheckInfo(const std::string& text) {
    auto info = CacheFileSystem::ParseInfo(text);
    // Unlike for a manifest, no reason is asked of a refusal.
    if (!info) return {};
    if (info->size < 0) return "info: negative size";
    if (info->crc.find('\n') != std::string::npos) return "info: line end in the crc";
    // Rebuilds the text from the crc and size alone, so both have to survive the round trip.
    auto again = CacheFileSystem::ParseInfo(CacheFileSystem::InfoText(info->crc, info->size));
    if (!again || again->crc != info->crc || again->size != info->size)
        return "info: does not read back";
    return {};
}

inline std::string RunPackageFilesHarness(std::span<const uint8_t> bytes) {
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The braced list is built first, so all three readers run even when the manifest check has
    // already found a fault. The loop then reports the first fault in list order.
    for (auto fault : {CheckManifest(text), CheckVersion(text), CheckInfo(text)})
        if (!fault.empty()) return fault;
    return {};
}

}  // namespace vorn::engine::assets::fuzz
