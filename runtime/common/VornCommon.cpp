/*
 * Holds shared helpers for numbers and angles, text and parsing, files and streams, time, scene
 * objects, and camera and canvas geometry. The calls take what they need as arguments; the one
 * state kept here is the counter behind GetUniqueName. Split feeds both the map parsers and the
 * scene path lookups, so a change to it reaches both. Bad input is answered in different ways: the
 * map parsers and CopyTo throw, lookups and decoders log or return an empty result, and most time
 * calls just pass on what VornDateFormatUtil returns.
 */
#include "runtime/common/VornCommon.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/Animator.h"
#include "engine/core/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "runtime/encoding/Base64.h"
#include "runtime/encoding/Regex.h"
#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"
#include "runtime/scene/VornSceneObjectUtil.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::runtime {
namespace {

// fetch_add gives each caller its own number, also across threads; a new run starts at 100000
// again, so the numbers are unique within one run only.
std::atomic<int64_t> sSeqNum{100000};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Keeps empty parts: "a//b" at '/' gives "a", "", "b", and an empty text gives one empty part, so
// the result is never empty. The parts are views into s and must not outlive its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

enum class IntParse { Ok, Format, Overflow };

// Reads an optional sign and decimal digits between optional blanks, within [lo, hi]. out is
// written on Ok only; a lone sign or an empty text is Format.
IntParse ParseInt64(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
    text = TrimView(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return IntParse::Format;
    // Accumulate negatively so the most negative value fits.
    int64_t v = 0;
    bool overflow = false;
    for (char c : text) {
        if (c < '0' || c > '9') return IntParse::Format;
        int d = c - '0';
        // Tells before the step whether v * 10 - d would pass INT64_MIN; the division truncates
        // toward zero, which for negative numbers is the ceiling this test needs. After an
        // overflow the loop runs on, so "99999999999999999999x" is still reported as Format.
        if (!overflow && (v < (INT64_MIN + d) / 10)) overflow = true;
        if (!overflow) v = v * 10 - d;
    }
    if (overflow) return IntParse::Overflow;
    if (!negative) {
        // The positive counterpart of INT64_MIN does not fit, so it may not be negated.
        if (v == INT64_MIN) return IntParse::Overflow;
        v = -v;
    }
    if (v < lo || v > hi) return IntParse::Overflow;
    *out = v;
    return IntParse::Ok;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t k) -> char16_t {
        auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    Utf16::AppendAsUtf8(out, bytes.size() / 2, [&](size_t i) { return unit(2 * i); });
    return out;
}

}  // namespace

// --- numbers, angles and bits -------------------------------------------------------------------

bool VornCommon::FloatEqual(float a, float b, float tolerance) {
    return std::fabs(b - a) <= tolerance;
}

bool VornCommon::IsClamp(int value, int minValue, int maxValue) {
    if (minValue > maxValue) std::swap(minValue, maxValue);
    return value >= minValue && value <= maxValue;
}

int VornCommon::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float VornCommon::SimplifyDegree_360(float degreeValue) {
    float d = std::fmod(degreeValue, 360.0f);
    // fmod keeps the sign of its first operand: -30 stays -30 and becomes 330 here.
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;  // a tiny negative remainder rounds up to 360
    return d;
}

// Folds an angle into [-90, 90] so that its sine stays the same: 350 gives -10, 100 gives 80 and
// 200 gives -20.
float VornCommon::SimplifyDegree_90(float degreeValue) {
    float d = SimplifyDegree_360(degreeValue);
    if (d > 270) return d - 360;
    if (d > 90) return 180 - d;
    return d;
}

// Turns from toward to by at most maxDelta degrees along the shorter way. From 350 to 10 with 5
// the difference is -340, so the way through 0 is only 20 long; s is -5, and from - s gives 355.
float VornCommon::DegreeTowards(float from, float to, float maxDelta) {
    from = SimplifyDegree_360(from);
    to = SimplifyDegree_360(to);
    float diff = to - from;
    float a = std::fabs(diff);
    float s = diff >= 0 ? maxDelta : -maxDelta;
    if (a <= 180) return a < maxDelta ? to : from + s;
    return 360 - a < maxDelta ? to : SimplifyDegree_360(from - s);
}

// Rotates: bits pushed out on the left return on the right, 0x81 by 1 giving 0x03. The mask makes
// 8 a full turn and keeps both shift counts in range.
uint8_t VornCommon::RecyclingShiftLeft(uint8_t v, int bits) {
    bits &= 7;
    return static_cast<uint8_t>((v >> (8 - bits)) | (v << bits));
}

uint8_t VornCommon::RecyclingShiftRight(uint8_t v, int bits) {
    bits &= 7;
    return static_cast<uint8_t>((v << (8 - bits)) | (v >> bits));
}

uint32_t VornCommon::RecyclingShiftLeft(uint32_t v, int bits) {
    return std::rotl(v, bits & 31);
}
uint32_t VornCommon::RecyclingShiftRight(uint32_t v, int bits) {
    return std::rotr(v, bits & 31);
}

// Highest byte first whatever the machine's byte order: 0x11223344 gives 0x11, 0x22, 0x33, 0x44.
// Bit4UInt puts them back together.
std::array<uint8_t, 4> VornCommon::UInt4Bit(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

uint32_t VornCommon::Bit4UInt(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | uint32_t{b3};
}

Color VornCommon::ConverHex2RGBA(uint32_t hex) {
    auto c = UInt4Bit(hex);
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

// --- text ---------------------------------------------------------------------------------------

std::string VornCommon::GetUniqueName(std::string_view prefix) {
    return std::string(prefix) + "_" + std::to_string(sSeqNum.fetch_add(1));
}

std::string VornCommon::ShortTypeName(const char* mangled) {
    std::string full = engine::Debug::Demangle(mangled);
    // Template arguments go first, because they can hold "::" themselves: "a::Box<b::C>" becomes
    // "a::Box", then "Box".
    if (auto lt = full.find('<'); lt != std::string::npos) full.resize(lt);
    if (auto colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
    return full;
}

std::string VornCommon::Concat(const std::vector<std::string>& parts, std::string_view seperator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += seperator;
        out += parts[i];
    }
    return out;
}

namespace {
// A pattern PCRE2 refuses matches nothing; the caller's answer stays as it is, and the console
// says why.
Regex Compile(std::string_view pattern, const char* caller) {
    Regex re(pattern);
    if (!re.valid())
        engine::Debug::LogError(std::string("VornCommon.") + caller + ": invalid pattern \"" +
                                std::string(pattern) + "\": " + re.error());
    return re;
}
}  // namespace

// Returns the capture groups of the match; the first entry, the whole match, is left out. No
// match, an invalid pattern and a pattern without groups all give an empty list.
std::vector<std::string> VornCommon::Scanf(std::string_view inputStr, std::string_view pattern) {
    auto m = Compile(pattern, "Scanf").Match(inputStr);
    if (!m) return {};
    return std::vector<std::string>(m->begin() + 1, m->end());
}

std::string VornCommon::StringReplace(std::string_view source, std::string_view pattern,
                                      std::string_view rep) {
    return Compile(pattern, "StringReplace").Replace(source, rep);
}

// True when a code point lies beyond U+FFFF, as many emoji do, which takes two UTF-16 units. Bytes
// that do not decode are stepped over one at a time and do not count.
bool VornCommon::IsStringIllegal(std::string_view str) {
    for (size_t i = 0; i < str.size();) {
        char32_t cp = 0;
        size_t n = Utf8::Decode(str, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (cp >= 0x10000) return true;
        i += n;
    }
    return false;
}

// Reads texts such as "a=1;b=2". A piece without kvSep is skipped, which also covers the empty
// piece after a trailing separator; in "a=b=c" the value is "b", since only the first two parts
// are used. A repeated key throws.
std::map<std::string, std::string> VornCommon::SplitStringStringMap(std::string_view ssm, char sep,
                                                                    char kvSep, bool isTrim) {
    std::map<std::string, std::string> out;
    for (auto piece : Split(ssm, sep)) {
        auto kv = Split(piece, kvSep);
        if (kv.size() < 2) continue;
        std::string key(isTrim ? TrimView(kv[0]) : kv[0]);
        std::string value(isTrim ? TrimView(kv[1]) : kv[1]);
        if (!out.emplace(key, std::move(value)).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        key);
    }
    return out;
}

// Works like SplitStringStringMap, but a key that is not a 32-bit number throws and ends the whole
// parse. Keys compare as numbers, so "5" and "+5" count as the same key.
std::map<int, std::string> VornCommon::SplitIntStringMap(std::string_view ssm, char sep, char kvSep,
                                                         bool isTrim) {
    std::map<int, std::string> out;
    for (auto piece : Split(ssm, sep)) {
        auto kv = Split(piece, kvSep);
        if (kv.size() < 2) continue;
        int64_t key = 0;
        switch (ParseInt64(isTrim ? TrimView(kv[0]) : kv[0], INT32_MIN, INT32_MAX, &key)) {
            case IntParse::Format:
                throw std::invalid_argument("Input string was not in a correct format.");
            case IntParse::Overflow:
                throw std::out_of_range("Value was either too large or too small for an Int32.");
            case IntParse::Ok:
                break;
        }
        std::string value(isTrim ? TrimView(kv[1]) : kv[1]);
        if (!out.emplace(static_cast<int>(key), std::move(value)).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        std::to_string(key));
    }
    return out;
}

std::optional<int32_t> VornCommon::ParseInt32(std::string_view text) {
    int64_t v = 0;
    if (ParseInt64(text, INT32_MIN, INT32_MAX, &v) != IntParse::Ok) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string VornCommon::GetIndentByLeven(int indentLevel, std::string_view indentBase) {
    std::string out;
    for (int i = 0; i < indentLevel; ++i) out += indentBase;
    return out;
}

// Expects base64 of three little-endian floats in the first 12 bytes; further bytes are ignored.
// Text that does not decode or is too short is logged and gives a default vector.
Vector3 VornCommon::DecodeVec3Base64(std::string_view arg) {
    auto bytes = Base64::Decode(arg);
    if (!bytes || bytes->size() < 12) {
        engine::Debug::LogError("Exception: " + std::string(arg));
        return {};
    }
    auto f = [&](size_t at) {
        uint32_t u = 0;
        // Builds the number from its highest byte down, independent of the machine's byte order:
        // bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
        for (int k = 3; k >= 0; --k)
            u = (u << 8) | static_cast<unsigned char>((*bytes)[at + static_cast<size_t>(k)]);
        return std::bit_cast<float>(u);
    };
    return {f(0), f(4), f(8)};
}

// --- XML ----------------------------------------------------------------------------------------

std::string VornCommon::ParseXmlNodeAttribute(const XmlNode& node, std::string_view attName,
                                              std::string_view defaultValue) {
    const std::string* v = node.Attribute(attName);
    return v ? *v : std::string(defaultValue);
}

// params alternates names and values; a name left without a value at the end gets an empty one.
void VornCommon::WriteElementAttribute(XmlWriter& xw, std::string_view eName,
                                       const std::vector<std::string>& params) {
    xw.WriteStartElement(eName);
    for (size_t i = 0; i < params.size(); i += 2)
        xw.WriteAttributeString(params[i], i + 1 < params.size() ? params[i + 1] : "");
    xw.WriteEndElement();
}

// --- files and streams --------------------------------------------------------------------------

bool VornCommon::Write(const std::string& path, std::string_view content) {
    // Replaces an existing file. Binary mode keeps line ends as given, and the UTF-8 mark in front
    // is the one ReadText takes off again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write("\xEF\xBB\xBF", 3);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// Picks the encoding from the byte order mark: UTF-16 of either order is converted to UTF-8, and
// bytes without a mark are returned unchanged. An empty file gives an empty text; nullopt means it
// could not be opened.
std::optional<std::string> VornCommon::ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    if (bytes.compare(0, 2, "\xFF\xFE") == 0)
        return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0)
        return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
    return bytes;
}

std::unique_ptr<std::istream> VornCommon::String2Stream(std::string_view content) {
    return std::make_unique<std::istringstream>(std::string(content));
}

// Copies from the current position to the end. That leaves source in a failed state, so a further
// call with it throws until the caller clears it.
void VornCommon::CopyTo(std::istream* source, std::ostream* destination, int bufferSize) {
    if (!destination) throw std::invalid_argument("destination");
    if (!source) throw std::invalid_argument("source");
    if (bufferSize <= 0) throw std::out_of_range("bufferSize");
    if (source->fail()) throw std::logic_error("CopyTo() : ObjectDisposed_StreamClosed");
    if (destination->fail())
        throw std::logic_error("destination: CopyTo() : ObjectDisposed_StreamClosed");
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    for (;;) {
        source->read(buffer.data(), bufferSize);
        // The last read usually falls short and sets the fail bit, yet gcount still tells how many
        // bytes to write: 10 bytes with a buffer of 4 go out as 4, 4 and 2.
        std::streamsize n = source->gcount();
        if (n <= 0) break;
        destination->write(buffer.data(), n);
    }
}

std::vector<std::string> VornCommon::GetSubDirectoryNames(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(path, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// --- time ---------------------------------------------------------------------------------------

int64_t VornCommon::GetUtcTime() {
    return VornDateFormatUtil::TimeStamp();
}

// Shifts the UTC time by the local zone's offset at this very moment, so an offset that changes
// over the year is followed. The result reads as a local clock and is no longer a true Unix time:
// two hours east of UTC it is 7,200,000 ahead.
int64_t VornCommon::GetLocalTimestamp() {
    int64_t now = VornDateFormatUtil::TimeStamp();
    auto offset = TimeZone::Local().OffsetAt(UtcDateTime(std::chrono::milliseconds(now)));
    return now + std::chrono::duration_cast<std::chrono::milliseconds>(offset).count();
}

double VornCommon::GetTimeStamp() {
    return VornDateFormatUtil::GetTimeStamp();
}
double VornCommon::GetTimeStampSecond() {
    return VornDateFormatUtil::GetTimeStampSecond();
}
std::string VornCommon::GetTimeStampStr() {
    return VornDateFormatUtil::GetTimeStampStr();
}
std::string VornCommon::GetTimeStampStrSecond() {
    return VornDateFormatUtil::GetTimeStampStrSecond();
}
std::string VornCommon::GetFormatUTCTime() {
    return VornDateFormatUtil::GetFormatUTCTime();
}

std::optional<LocalDateTime> VornCommon::ConvertUnixTimeStampToDateTime(
    std::string_view strTimestamp) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTime(strTimestamp);
}

std::optional<LocalDateTime> VornCommon::ConvertUnixTimeStampToDateTimeSecond(
    std::string_view strTimestamp) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTimeSecond(strTimestamp);
}

std::optional<std::string> VornCommon::ConvertUnixTimeStampToDateTimeString(
    std::string_view strTimestamp) {
    return VornDateFormatUtil::ConvertUnixTimeStampToDateTimeString(strTimestamp);
}

// --- scene objects ------------------------------------------------------------------------------

engine::GameObject* VornCommon::FindDirect(engine::GameObject* root, std::string_view path) {
    if (!root || path.empty()) return nullptr;
    engine::GameObject* node = root;
    // Each segment must equal the name of a direct child of the node reached so far; the first
    // living match wins and there is no way back to a twin. Inactive children are found too.
    for (auto segment : Split(path, '/')) {
        engine::GameObject* next = nullptr;
        for (auto* child : node->children())
            if (!child->IsDestroyed() && child->name() == segment) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

engine::GameObject* VornCommon::FindTransformInChild(engine::GameObject* root,
                                                     std::string_view name) {
    return VornSceneObjectUtil::FindTransformInChild(root, name);
}

engine::GameObject* VornCommon::FindChildByPath(engine::GameObject* root, std::string_view path,
                                                bool fuzzy) {
    if (!root) {
        engine::Debug::LogError("Null root node");
        return nullptr;
    }
    // The exact path is tried first, so a fuzzy search cannot pick another object while the
    // literal one exists.
    if (auto* hit = FindDirect(root, path)) return hit;
    engine::GameObject* node = root;
    for (auto segment : Split(path, '/')) {
        // Each search starts at the node found for the previous segment and keeps its hit; a later
        // failure does not try another one.
        node = fuzzy ? FindTransformInChild(node, segment) : FindDirect(node, segment);
        if (!node) break;
    }
    if (node) return node;
    engine::Debug::LogError("FindChildByPath " + root->name() + " Error path -> " +
                            std::string(path) + "\n");
    return nullptr;
}

std::string VornCommon::GetHierarchyPath(engine::GameObject* obj, engine::GameObject* top) {
    return VornSceneObjectUtil::GetHierarchyPath(obj, top);
}

std::string VornCommon::GetSceneObjectHierarchyPath(engine::GameObject* go) {
    return GetHierarchyPath(go, nullptr);
}

void VornCommon::DestroyChildren(engine::GameObject* go) {
    auto* engine = engine::Engine::Current();
    if (!go || !engine) return;
    // Loops over a copy of the list, so changes Destroy makes to it cannot upset the iteration; go
    // itself stays.
    for (auto* child : std::vector<engine::GameObject*>(go->children())) engine->Destroy(child);
}

// Covers inactive children as well, unlike the recursive SetLayer below.
void VornCommon::TraverseSetLayer(engine::GameObject* obj, int layer) {
    if (!obj || obj->IsDestroyed()) return;
    if (!obj->SetLayer(layer)) return;  // reported once; every descendant would refuse it too
    for (auto* child : obj->children()) TraverseSetLayer(child, layer);
}

namespace {

// Testing activeSelf at each level is enough, because SetLayer has made sure that the starting
// node is active in the hierarchy.
void SetActiveDescendantsLayer(engine::GameObject* node, int layer) {
    for (auto* child : node->children()) {
        if (child->IsDestroyed() || !child->activeSelf())
            continue;  // nothing below is active either
        child->SetLayer(layer);
        SetActiveDescendantsLayer(child, layer);
    }
}

// Pre-order walk of the descendants of root, root itself left out.
template <class F>
void ForEachDescendant(engine::GameObject* root, F&& f) {
    for (auto* child : root->children()) {
        if (child->IsDestroyed()) continue;
        // f runs before the descent and while the child lists are being walked, so it must not add
        // or remove objects in them.
        f(*child);
        ForEachDescendant(child, f);
    }
}

// Depth-first search that starts with node itself; the first animator found wins and inactive
// branches are skipped.
std::shared_ptr<engine::Animator> AnimatorInChildren(engine::GameObject* node) {
    if (node->IsDestroyed() || !node->activeInHierarchy()) return nullptr;
    if (auto a = node->GetComponent<engine::Animator>()) return a;
    for (auto* child : node->children())
        if (auto a = AnimatorInChildren(child)) return a;
    return nullptr;
}

}  // namespace

void VornCommon::SetLayer(engine::GameObject* obj, std::string_view layer, bool recursive) {
    if (!obj || obj->IsDestroyed()) return;
    const int number = engine::LayerMask::NameToLayer(layer);
    if (number < 0) {
        engine::Debug::LogError("SetLayer " + obj->name() + ": no layer named " +
                                std::string(layer));
        return;
    }
    obj->SetLayer(number);
    // On an object that is not active in the hierarchy only its own layer changes.
    if (recursive && obj->activeInHierarchy()) SetActiveDescendantsLayer(obj, number);
}

void VornCommon::ReplaceMaterial(engine::GameObject* trans,
                                 const std::shared_ptr<engine::Material>& org,
                                 const std::shared_ptr<engine::Material>& newMat) {
    if (!trans) return;
    ForEachDescendant(trans, [&](engine::GameObject& node) {
        auto r = node.GetComponent<engine::Renderer>();
        if (!r) return;
        auto shared = r->sharedMaterial();
        // Compares the material objects themselves, not their contents; a null org matches
        // nothing. The renderer of trans itself is left alone.
        if (shared && shared == org) r->SetMaterial(newMat);
    });
}

void VornCommon::ReplaceMaterial(engine::GameObject* trans,
                                 const std::shared_ptr<engine::Material>& newMat) {
    if (!trans) return;
    ForEachDescendant(trans, [&](engine::GameObject& node) {
        auto r = node.GetComponent<engine::Renderer>();
        if (r && r->sharedMaterial()) r->SetMaterial(newMat);
    });
}

bool VornCommon::TryPlaySceneObjectAni(engine::GameObject* ob, std::string_view aniName) {
    if (!ob) return false;
    auto animator = AnimatorInChildren(ob);
    if (!animator) return false;
    animator->Play(aniName);
    return true;
}

// --- camera and UI geometry ---------------------------------------------------------------------

bool VornCommon::IsInView(const Vector3& worldPos, const engine::Camera* c) {
    if (!c) return false;
    Vector3 vp = c->WorldToViewportPoint(worldPos);
    if (vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1) return false;
    // A point behind the camera can project into the same 0 to 1 square, so it must also lie on
    // the forward side.
    Vector3 p = c->position(), f = c->forward();
    float dot = f.x * (worldPos.x - p.x) + f.y * (worldPos.y - p.y) + f.z * (worldPos.z - p.z);
    return dot > 0;
}

Vector2 VornCommon::ConvertPixelOffsetToWorldOffset(const Vector2& pixelVec,
                                                    const engine::Camera& cam) {
    if (cam.pixelHeight() <= 0) return {};
    // World units per pixel, with the orthographic size taken as half the view height: size 5 on
    // 1000 pixels gives 0.01, and an offset of (100, 50) becomes (-1, -0.5).
    float k = 2.0f * cam.orthographicSize() / static_cast<float>(cam.pixelHeight());
    return {-pixelVec.x * k, -pixelVec.y * k};
}

Vector3 VornCommon::ScreenPointToWorldXZPlane(const engine::Camera& camera,
                                              const Vector3& screenPosition, float y) {
    const engine::Ray ray = camera.ScreenPointToRay(screenPosition);
    const Vector3 o = ray.origin, d = ray.direction;
    if (d.y == 0) return {o.x, y, o.z};  // a ray parallel to the plane never meets it
    // Solves o.y + t * d.y = y. From height 10 down to 0 with direction (0.6, -0.8, 0), t is 12.5
    // and x moves by 7.5. t may be negative, so a plane behind the ray's origin still yields a
    // point.
    float t = (y - o.y) / d.y;
    return {o.x + t * d.x, y, o.z + t * d.z};
}

// Cuts a segment with a circle on the XZ plane; heights are ignored and results have y 0. Radius2
// is the plain radius, squared inside. From (0, 0) to (10, 0) with centre (5, 3) and radius 5, a
// is 5 and q is 16, so t is 1 and 9 and both points count.
VornCommon::Intersections VornCommon::LineInterCircle(const Vector3& ptStart, const Vector3& ptEnd,
                                                      const Vector3& ptCenter, double Radius2) {
    Intersections r;
    double dx = ptEnd.x - ptStart.x, dz = ptEnd.z - ptStart.z;
    double D = std::sqrt(dx * dx + dz * dz);
    if (D == 0) return r;
    double ux = dx / D, uz = dz / D;
    double ex = ptCenter.x - ptStart.x, ez = ptCenter.z - ptStart.z;
    // Distance along the line to the point nearest the centre; q is the squared half chord around
    // it, negative when the line misses the circle.
    double a = ex * ux + ez * uz;
    double q = Radius2 * Radius2 - (ex * ex + ez * ez) + a * a;
    if (q < 0) return r;
    double f = std::sqrt(q);
    for (double t : {a - f, a + f}) {
        // The small margin keeps hits right on the end points. A tangent has f 0 and counts its
        // one point twice.
        if (t > -0.0001 && t - D < 0.0001) {
            Vector3 p{static_cast<float>(ptStart.x + ux * t), 0,
                      static_cast<float>(ptStart.z + uz * t)};
            (r.count == 0 ? r.ptInter1 : r.ptInter2) = p;
            ++r.count;
        }
    }
    return r;
}

void VornCommon::RectTransformSetWorldPositionWithScale(engine::ui::RectTransform* trans,
                                                        const engine::Camera* cm,
                                                        const Vector2& scaler, const Vector3& pos,
                                                        float scale) {
    if (!trans || !cm) return;
    const Vector3 screen = cm->WorldToScreenPoint(pos);
    trans->SetAnchoredPosition({screen.x * scaler.x, screen.y * scaler.y});
    trans->SetLocalScale({scale, scale, scale});
}

// Two cameras take part: camera projects the world point to the screen, and the canvas's own
// camera is used to bring the screen point into its rectangle. Whatever is missing gives (0, 0),
// which is also a valid position.
Vector2 VornCommon::WorldToCanvasPoint(const engine::ui::Canvas* canvas,
                                       const Vector3& worldPosition, const engine::Camera* camera) {
    if (!canvas || !camera || !canvas->gameObject()) return {};
    auto rect = canvas->gameObject()->GetComponent<engine::ui::RectTransform>();
    if (!rect) return {};
    const Vector3 screen = camera->WorldToScreenPoint(worldPosition);
    auto local = engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *rect, {screen.x, screen.y}, canvas->worldCamera().get());
    return local.value_or(Vector2{});
}

std::vector<std::string> VornCommon::SplitBattleLogText(const engine::ui::Text* text,
                                                        std::string_view value) {
    if (!text) return {};
    float width = 0;
    if (auto* go = text->gameObject())
        if (auto rect = go->GetComponent<engine::ui::RectTransform>()) width = rect->rect().width;
    const auto& font = text->font();
    if (!font) return SplitBattleLogText(width, nullptr, value);
    std::u32string glyphs;
    for (size_t i = 0; i < value.size();) {
        char32_t cp = static_cast<unsigned char>(value[i]);
        size_t n = Utf8::Decode(value, i, cp);
        glyphs.push_back(cp);
        // Steps exactly as the line splitter does, so each character it measures has been
        // requested from the font beforehand.
        i += n == 0 ? 1 : n;
    }
    const int size = text->fontSize();
    const auto style = text->fontStyle();
    font->RequestCharactersInTexture(glyphs, size, style);
    return SplitBattleLogText(
        width,
        [&](char32_t cp) {
            auto info = font->GetCharacterInfo(cp, size, style);
            return info ? static_cast<float>(info->advance) : 0.0f;
        },
        value);
}

// Fills each line until the next character would pass the width, cut to whole units. Tags in angle
// brackets take no width and are taken to alternate between opening and closing, without nesting.
// With width 3 and advance 1, "<b>abcd</b>" gives "<b>abc</b>" and "<b>d</b>".
std::vector<std::string> VornCommon::SplitBattleLogText(
    float width, const std::function<float(char32_t)>& advance, std::string_view value) {
    std::vector<std::string> lines;
    int lineWidth = static_cast<int>(width);
    float sum = 0;
    size_t start = 0;
    std::string openTag, carried;
    for (size_t i = 0; i < value.size();) {
        if (value[i] == '<') {
            size_t close = value.find('>', i);
            if (close != std::string_view::npos) {
                if (openTag.empty())
                    openTag = std::string(value.substr(i, close - i + 1));
                else
                    openTag.clear();  // the span closes here
                i = close + 1;
                continue;
            }
        }
        char32_t cp = static_cast<unsigned char>(value[i]);
        size_t n = Utf8::Decode(value, i, cp);
        if (n == 0) n = 1;
        float adv = advance ? advance(cp) : 0;
        sum += adv;
        if (sum > static_cast<float>(lineWidth)) {
            std::string line = carried + std::string(value.substr(start, i - start));
            // A break inside a span borrows the next tag from the text ahead to close this line,
            // and carried opens the span again on the next one. The tag itself is met again later,
            // where it clears openTag.
            if (!openTag.empty()) {
                size_t lt = value.find('<', i);
                size_t gt = lt == std::string_view::npos ? lt : value.find('>', lt);
                if (gt != std::string_view::npos)
                    line += std::string(value.substr(lt, gt - lt + 1));
                carried = openTag;
            } else {
                carried.clear();
            }
            lines.push_back(std::move(line));
            // The character that did not fit is the first of the new line, so its width is already
            // spent.
            sum = adv;
            start = i;
        }
        i += n;
    }
    if (start < value.size()) lines.push_back(carried + std::string(value.substr(start)));
    return lines;
}

}  // namespace vorn::runtime
