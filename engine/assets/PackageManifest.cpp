/*
 * Turns manifest JSON into a checked PackageManifest and back, and reads the short version text.
 * Parse checks the document's own fields, then passes each list entry to ReadBundle, which fetches
 * members through Text and tests them with ContentNames. The first problem ends the read with an
 * error, so no half-filled manifest gets out. ToJson writes the same keys but checks nothing.
 */
#include "engine/assets/PackageManifest.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/ContentNames.h"

namespace vorn::engine::assets {
namespace {

using Json = nlohmann::json;

// Looks the key up with find instead of a throwing accessor, so a missing member, a wrong type or
// an unwanted empty text becomes an error that names the key.
Result<std::string> Text(const Json& object, const char* key, bool allowEmpty = false) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return Error{-1, std::string("manifest: \"") + key + "\" is missing or not a text"};
    auto value = it->get<std::string>();
    if (value.empty() && !allowEmpty)
        return Error{-1, std::string("manifest: \"") + key + "\" is empty"};
    return value;
}

// The index counts from 0 and ends each message, so a problem in the third entry reads "(bundle
// 2)".
Result<ManifestBundle> ReadBundle(const Json& entry, size_t index) {
    const std::string at = " (bundle " + std::to_string(index) + ")";
    if (!entry.is_object()) return Error{-1, "manifest: a bundle is not an object" + at};
    ManifestBundle b;
    auto name = Text(entry, "BundleName");
    if (!name) return Error{-1, name.message() + at};
    b.bundleName = *name;
    if (!ContentNames::IsSafeName(b.bundleName))
        return Error{-1, "manifest: refused bundle name \"" + b.bundleName + "\"" + at};
    auto asset = Text(entry, "Asset");
    if (!asset) return Error{-1, asset.message() + at};
    b.asset = *asset;
    if (!ContentNames::IsListField(b.asset))
        return Error{-1, "manifest: asset location with \"|\", CR or LF" + at};
    auto size = entry.find("FileSize");
    // A fraction such as 1.5 is not an integer to the parser and is refused. A number of 2^63 or a
    // little more is read as unsigned and turns negative in the conversion, so the last test
    // refuses it too.
    if (size == entry.end() || !size->is_number_integer() || size->get<int64_t>() < 0)
        return Error{-1, "manifest: \"FileSize\" is missing or not a size" + at};
    b.fileSize = size->get<int64_t>();
    auto hash = Text(entry, "FileHash");
    // The order of the test matters: *hash may be read only when Text succeeded. A missing hash
    // and a malformed one share one message.
    if (!hash || !ContentNames::IsHexId(*hash))
        return Error{-1, "manifest: \"FileHash\" is not 64 lower-case hex digits" + at};
    b.fileHash = *hash;
    auto crc = Text(entry, "FileCRC");
    if (!crc || !ContentNames::IsCrcText(*crc))
        return Error{-1, "manifest: \"FileCRC\" is not 8 lower-case hex digits" + at};
    b.fileCrc = *crc;
    // The one member that may be empty, though its key must be there; the stored name is then the
    // bare hash.
    auto ext = Text(entry, "FileExtension", true);
    if (!ext || !ContentNames::IsExtension(*ext))
        return Error{-1, "manifest: refused \"FileExtension\"" + at};
    b.fileExtension = *ext;
    return b;
}

}  // namespace

Result<PackageManifest> PackageManifest::Parse(std::string_view json) {
    // With exceptions switched off, malformed text gives a discarded value, which the next line
    // tests.
    Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Error{-1, "manifest: the text is not a JSON object"};
    auto fileVersion = doc.find("FileVersion");
    // Tested before the other members, so a document with another format number is not read by
    // these rules.
    if (fileVersion == doc.end() || !fileVersion->is_number_integer() ||
        fileVersion->get<int64_t>() != kFileVersion)
        return Error{-1, "manifest: unknown \"FileVersion\""};
    PackageManifest m;
    auto name = Text(doc, "PackageName");
    if (!name || !ContentNames::IsSafeName(*name))
        return Error{-1, "manifest: refused \"PackageName\""};
    m.packageName = *name;
    auto version = Text(doc, "PackageVersion");
    if (!version || !ContentNames::IsPlainToken(*version))
        return Error{-1, "manifest: \"PackageVersion\" is not a plain token"};
    m.packageVersion = *version;
    auto bundles = doc.find("Bundles");
    if (bundles == doc.end() || !bundles->is_array())
        return Error{-1, "manifest: \"Bundles\" is missing or not a list"};
    // The lookups return the first match, so a second bundle with the same name or asset could
    // never be found. Equal hashes are allowed: two bundles may have the same bytes.
    std::set<std::string> names, assets;
    int64_t totalSize = 0;
    for (size_t i = 0; i < bundles->size(); ++i) {
        auto b = ReadBundle((*bundles)[i], i);
        if (!b) return std::move(b).error();
        // A total that wraps would read as nothing (or less) to download.
        if (__builtin_add_overflow(totalSize, b->fileSize, &totalSize))
            return Error{-1, "manifest: the bundles' sizes add up to more than 64 bits hold"};
        if (!names.insert(b->bundleName).second)
            return Error{-1, "manifest: bundle \"" + b->bundleName + "\" is listed twice"};
        if (!assets.insert(b->asset).second)
            return Error{-1, "manifest: asset \"" + b->asset + "\" is listed twice"};
        m.bundles.push_back(std::move(*b));
    }
    return m;
}

std::string PackageManifest::ToJson() const {
    // The ordered type writes keys in the order they are set here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json doc;
    doc["FileVersion"] = kFileVersion;
    doc["PackageName"] = packageName;
    doc["PackageVersion"] = packageVersion;
    doc["Bundles"] = nlohmann::ordered_json::array();
    for (auto& b : bundles) {
        nlohmann::ordered_json e;
        e["BundleName"] = b.bundleName;
        e["Asset"] = b.asset;
        e["FileSize"] = b.fileSize;
        e["FileHash"] = b.fileHash;
        e["FileCRC"] = b.fileCrc;
        e["FileExtension"] = b.fileExtension;
        doc["Bundles"].push_back(std::move(e));
    }
    return doc.dump(2) + "\n";
}

std::string PackageManifest::VersionFileName(const std::string& packageName) {
    return packageName + ".version";
}

std::string PackageManifest::ManifestFileName(const std::string& packageName,
                                              const std::string& version) {
    return packageName + "_" + version + ".json";
}

// For " 1.2\r\n", first is 1 and last is 3, so three characters from position 1 give "1.2". Blanks
// inside the text stay and make the token check fail.
Result<std::string> PackageManifest::ParseVersion(std::string_view text) {
    const auto blank = " \t\r\n";
    const auto first = text.find_first_not_of(blank);
    if (first == std::string_view::npos) return Error{-1, "version: the text is empty"};
    const auto last = text.find_last_not_of(blank);
    std::string token(text.substr(first, last - first + 1));
    if (!ContentNames::IsPlainToken(token))
        return Error{-1, "version: \"" + token.substr(0, 64) + "\" is not a plain token"};
    return token;
}

int64_t AddSizes(int64_t total, int64_t size) {
    int64_t sum = 0;
    // The builtin reports the overflow instead of leaving it undefined: INT64_MAX - 10 plus 20
    // gives INT64_MAX.
    return __builtin_add_overflow(total, size, &sum) ? INT64_MAX : sum;
}

// The comparison is exact and case-sensitive. The result points into `bundles`, so it is valid
// only while the manifest lives and the list is unchanged; null means no match.
const ManifestBundle* PackageManifest::FindByAsset(std::string_view location) const {
    for (auto& b : bundles)
        if (b.asset == location) return &b;
    return nullptr;
}

const ManifestBundle* PackageManifest::FindByBundle(std::string_view bundleName) const {
    for (auto& b : bundles)
        if (b.bundleName == bundleName) return &b;
    return nullptr;
}

}  // namespace vorn::engine::assets
