/*
 * Keeps values as encrypted text in the player preferences and reads them back as strings, numbers
 * or booleans. A save checks the key and the name, encrypts, writes the value and then adds the
 * name to a comma-separated registry, which is itself a preference and is what DeleteAll works
 * from. The typed getters decrypt through GetString and hand the text to a parser, falling back to
 * the caller's default. One mutex covers the default key and the registry; it is not held while
 * encrypting or logging.
 */
#include "runtime/storage/CsdkKVSaver.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/storage/CSDKCryptoHelper.h"

namespace vorn::runtime {
namespace {

using engine::PlayerPreferences;

// Guards the default key and every read-modify-write of the registry.
vorn::Mutex s_mutex;
// Stands in whenever a caller passes an empty encryptKey.
std::string s_defaultKey GUARDED_BY(s_mutex) = CsdkKVSaver::kDefaultKey;

// The checks behind this message count bytes, so 16 three-byte UTF-8 characters (48 bytes) are
// refused.
constexpr std::string_view kKeyLength = "encryptKey needs to be 16 characters!";

// Empty pieces are kept: "a,,b" gives three names, the middle one empty, and an empty registry
// gives one empty name. Callers that cannot use an empty name must skip it.
std::vector<std::string> SplitNames(const std::string& registry) {
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t at = registry.find(',', start);
        names.push_back(
            registry.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return names;
        start = at + 1;
    }
}

// The key to use, or nothing when it is not 16 bytes.
std::optional<std::string> EffectiveKey(std::string_view encryptKey) {
    std::string key;
    if (encryptKey.empty()) {
        // The key is copied under the lock, so the caller can go on using it while another thread
        // sets a new default.
        vorn::MutexLock lock(s_mutex);
        key = s_defaultKey;
    } else {
        key = std::string(encryptKey);
    }
    // The cipher would also take 24 or 32 bytes, but this store accepts 16 alone and so uses
    // AES-128.
    if (key.size() != 16) return std::nullopt;
    return key;
}

void Register(const std::string& name) {
    // Held from the read to the write; otherwise two threads saving new names at once could each
    // overwrite the other's addition.
    vorn::MutexLock lock(s_mutex);
    // With no registry yet, the text starts as the name itself, so the search below finds it and
    // adds no comma. Saving "b" next gives "a,b", and saving "a" again changes nothing.
    std::string registry = PlayerPreferences::HasKey(CsdkKVSaver::kRegistryKey)
                               ? PlayerPreferences::GetString(CsdkKVSaver::kRegistryKey)
                               : name;
    // Whole names are compared, because a plain text search would take "a" as present in "ab".
    auto names = SplitNames(registry);
    if (std::find(names.begin(), names.end(), name) == names.end()) registry += "," + name;
    PlayerPreferences::SetString(CsdkKVSaver::kRegistryKey, registry);
}

// Strips NUL characters as well as white space from both ends.
std::string_view Trim(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' ||
               c == '\0';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a minus but no plus, so the plus is removed by hand. "+-5" is refused
    // here, as it would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    Int v{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one number in range: "12a", "1,000" and an empty text all fail.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

// The invariant number grammar: sign, digits with optional thousands commas, a point, an
// exponent (when allowed), and the names of the special values.
template <class Real>
std::optional<Real> ParseReal(std::string_view text, bool allowExponent) {
    text = Trim(text);
    // The special names are matched with exact case.
    if (text == "NaN") return std::numeric_limits<Real>::quiet_NaN();
    if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<Real>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<Real>::infinity();
    // Collects a copy that from_chars can read, without the leading plus and the commas.
    std::string clean;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') clean.push_back('-');
        ++i;
    }
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            clean.push_back(c);
            digits = true;
        } else if (c == ',' && !point && digits) {
            // Commas are dropped without checking the group size, so "1,234.5" reads as 1234.5 and
            // "1,2" as 12. A comma before the first digit or after the point ends the scan and
            // fails the parse.
            continue;
        } else if (c == '.' && !point) {
            point = true;
            clean.push_back(c);
        } else {
            break;
        }
    }
    // Refuses a lone sign or point; ".5" and "5." both pass.
    if (!digits) return std::nullopt;
    if (i < text.size() && allowExponent && (text[i] == 'e' || text[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean.push_back(text[i++]);
        size_t expStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') clean.push_back(text[i++]);
        // An exponent needs at least one digit, so "1e" and "1e+" fail.
        if (i == expStart) return std::nullopt;
    }
    // Anything left unread fails, including an exponent where none is allowed.
    if (i != text.size()) return std::nullopt;
    Real v{};
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    // A value out of range for Real is refused too, such as "1e400" for a double.
    if (r.ptr != clean.data() + clean.size() || r.ec != std::errc()) return std::nullopt;
    return v;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    // Lowers only the text, so word must be given in lower case. " True " is accepted, "1" is not.
    auto eq = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [](char a, char b) { return std::tolower(a) == b; });
    };
    if (eq("true")) return true;
    if (eq("false")) return false;
    return std::nullopt;
}

void LogNotFound(std::string_view dataName) {
    std::string name(dataName);
    engine::Debug::LogError("[CSDKSaver] 错误：<" + name + "> does not exist\n<" + name +
                            ">不存在, ");
}

}  // namespace

void CsdkKVSaver::LogSaverError(std::string_view message) {
    engine::Debug::LogError("[CSDKSaver] 错误：" + std::string(message) + ", ");
}

// A refused key leaves the old one in force. Values already stored are not encrypted again, so
// reading them after a change needs the old key passed explicitly.
bool CsdkKVSaver::SetDefaultKey(std::string key) {
    if (key.size() != 16) {
        LogSaverError(kKeyLength);
        return false;
    }
    vorn::MutexLock lock(s_mutex);
    s_defaultKey = std::move(key);
    return true;
}

std::string CsdkKVSaver::DefaultKey() {
    vorn::MutexLock lock(s_mutex);
    return s_defaultKey;
}

// Answers the stored Base64 text. Every check, and the encryption, comes before the first write,
// so a refusal leaves the preferences and the registry as they were.
std::optional<std::string> CsdkKVSaver::SaveText(std::string_view dataName, const std::string& text,
                                                 std::string_view encryptKey) {
    auto key = EffectiveKey(encryptKey);
    if (!key) {
        LogSaverError(kKeyLength);
        return std::nullopt;
    }
    if (dataName.empty()) {
        // The registry would read ",a" and DeleteAll could never find the value.
        LogSaverError("dataName must not be empty");
        return std::nullopt;
    }
    // A value named "a,b" would be split into "a" and "b", and DeleteAll would remove those two
    // instead.
    if (dataName.find(',') != std::string_view::npos) {
        LogSaverError("dataName must not contain ',' (it separates the names of the registry)");
        return std::nullopt;
    }
    // Saving under this name would replace the list of names with an encrypted value.
    if (dataName == kRegistryKey) {
        LogSaverError("dataName is reserved for the registry");
        return std::nullopt;
    }
    auto stored = CSDKCryptoHelper::EncryptStr(text, *key);
    if (!stored) return std::nullopt;  // nothing is stored when encryption fails
    std::string name(dataName);
    PlayerPreferences::SetString(name, *stored);
    Register(name);
    return stored;
}

std::optional<std::string> CsdkKVSaver::SaveJson(std::string_view dataName,
                                                 const StringifyHelper::Json& value,
                                                 std::string_view encryptKey) {
    // Checked before serializing, so a bad key is reported without that work; SaveText resolves
    // the key again for its own use.
    if (!EffectiveKey(encryptKey)) {
        LogSaverError(kKeyLength);
        return std::nullopt;
    }
    auto text = StringifyHelper::JSONSerialization(value);
    if (!text) return std::nullopt;
    return SaveText(dataName, *text, encryptKey);
}

// Gives nothing for a missing name, a key of the wrong length or a failed decryption, and each
// case is logged.
std::optional<std::string> CsdkKVSaver::GetString(std::string_view dataName,
                                                  std::string_view encryptKey) {
    std::string name(dataName);
    if (!PlayerPreferences::HasKey(name)) {
        LogNotFound(dataName);
        return std::nullopt;
    }
    auto key = EffectiveKey(encryptKey);
    if (!key) {
        LogSaverError("encryptKey needs to be 16 characters!\n秘钥长度不对");
        return std::nullopt;
    }
    return CSDKCryptoHelper::DecryptStr(PlayerPreferences::GetString(name), *key);
}

std::optional<std::string> CsdkKVSaver::TextForObject(std::string_view dataName,
                                                      std::string_view encryptKey) {
    std::string name(dataName);
    if (!PlayerPreferences::HasKey(name)) {
        LogNotFound(dataName);
        return std::nullopt;
    }
    auto key = EffectiveKey(encryptKey);
    // Unlike GetString, a key of the wrong length throws here; a missing name is still logged and
    // answered with nothing.
    if (!key) throw std::invalid_argument(std::string(kKeyLength));
    return CSDKCryptoHelper::DecryptStr(PlayerPreferences::GetString(name), *key);
}

// The default covers both a value that could not be read and text that is not an integer; the
// second case adds no log line.
int32_t CsdkKVSaver::GetInt(std::string_view dataName, int32_t defaultValue,
                            std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    auto v = text ? ParseInteger<int32_t>(*text) : std::nullopt;
    return v.value_or(defaultValue);
}

// Parsed as 16 bits from the start, so a stored "40000" gives the default and is not cut down.
int16_t CsdkKVSaver::GetShort(std::string_view dataName, int16_t defaultValue,
                              std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    auto v = text ? ParseInteger<int16_t>(*text) : std::nullopt;
    return v.value_or(defaultValue);
}

int64_t CsdkKVSaver::GetLong(std::string_view dataName, int64_t defaultValue,
                             std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    auto v = text ? ParseInteger<int64_t>(*text) : std::nullopt;
    return v.value_or(defaultValue);
}

long double CsdkKVSaver::GetDecimal(std::string_view dataName, long double defaultValue,
                                    std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    if (!text) return defaultValue;
    // Exponents are not allowed for this type: "1e3" gives the default.
    auto v = ParseReal<long double>(*text, false);
    // A decimal has no special values.
    if (!v || !std::isfinite(*v)) return defaultValue;
    return *v;
}

// A stored "NaN" or "Infinity" counts as a valid value and is returned in place of the default.
double CsdkKVSaver::GetDouble(std::string_view dataName, double defaultValue,
                              std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    auto v = text ? ParseReal<double>(*text, true) : std::nullopt;
    return v.value_or(defaultValue);
}

float CsdkKVSaver::GetFloat(std::string_view dataName, float defaultValue,
                            std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    // Parsed straight to float, so "1e39", which a double could hold, gives the default.
    auto v = text ? ParseReal<float>(*text, true) : std::nullopt;
    return v.value_or(defaultValue);
}

bool CsdkKVSaver::GetBool(std::string_view dataName, bool defaultValue,
                          std::string_view encryptKey) {
    auto text = GetString(dataName, encryptKey);
    auto v = text ? ParseBool(*text) : std::nullopt;
    return v.value_or(defaultValue);
}

// Tests presence alone; the value may still fail to decrypt with a given key.
bool CsdkKVSaver::HasData(std::string_view dataName) {
    return PlayerPreferences::HasKey(std::string(dataName));
}

// The name stays in the registry, so saving it again does not list it twice.
void CsdkKVSaver::DeleteData(std::string_view dataName) {
    PlayerPreferences::DeleteKey(std::string(dataName));
}

// Can include names whose values have since been deleted.
std::vector<std::string> CsdkKVSaver::RegisteredNames() {
    vorn::MutexLock lock(s_mutex);
    if (!PlayerPreferences::HasKey(kRegistryKey)) return {};
    std::string registry = PlayerPreferences::GetString(kRegistryKey);
    // Without this, splitting the empty text would answer one empty name.
    if (registry.empty()) return {};
    return SplitNames(registry);
}

void CsdkKVSaver::DeleteAll() {
    // Works on a copy, with the lock already released. The registry is kept, so RegisteredNames
    // still lists the same names afterwards.
    for (auto& name : RegisteredNames())
        if (!name.empty() && name != kRegistryKey) PlayerPreferences::DeleteKey(name);
}

void CsdkKVSaver::TraceError(std::string_view text) {
    engine::Debug::LogError("[CSDKSaver] " + std::string(text));
}

}  // namespace vorn::runtime
