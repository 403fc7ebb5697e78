#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Result.h"
#include "runtime/common/NumberPatternFormat.h"
#include "runtime/common/VornVectors.h"
#include "runtime/text/DateTimeTypes.h"

namespace vorn::engine {
class Camera;
class SceneObject;
class Material;
}  // namespace vorn::engine

namespace vorn::engine::ui {
class Canvas;
class UiRect;
class Text;
}  // namespace vorn::engine::ui

namespace vorn::runtime {

class XmlNode;
class XmlWriter;

// Small stateless helpers for the game code: numbers and angles, text, collections, XML,
// files and streams, time stamps, scene objects and camera geometry. Only GetUniqueName keeps
// state (an atomic counter). Scene-object helpers run on the main thread.
//
// Each section is implemented in a file of its own (VornCommonNumbers.cpp, VornCommonText.cpp,
// VornCommonXml.cpp, VornCommonFiles.cpp, VornCommonTime.cpp, VornCommonScene.cpp,
// VornCommonGeometry.cpp; the collection helpers are templates here). This header declares the
// scene object and the XML types only: a caller that hands them in has their full headers.
class VornCommon {
public:
    // --- numbers, angles and bits ------------------------------------------------------------
    static bool FloatEqual(float a, float b, float tolerance);
    static bool IsClamp(int value, int minValue, int maxValue);
    static int Clamp(int value, int min, int max);
    static float SimplifyDegree_360(float degreeValue);
    static float SimplifyDegree_90(float degreeValue);
    static float DegreeTowards(float from, float to, float maxDelta);
    static uint8_t RecyclingShiftLeft(uint8_t v, int bits);
    static uint8_t RecyclingShiftRight(uint8_t v, int bits);
    static uint32_t RecyclingShiftLeft(uint32_t v, int bits);
    static uint32_t RecyclingShiftRight(uint32_t v, int bits);
    // The four bytes of v, most significant first.
    static std::array<uint8_t, 4> UInt4Bit(uint32_t v);
    static uint32_t Bit4UInt(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    static Color ConverHex2RGBA(uint32_t hex);

    // --- text --------------------------------------------------------------------------------
    // prefix + "_" + counter (from 100000), then the counter grows by one.
    static std::string GetUniqueName(std::string_view prefix);
    static bool IsEmpty(const char* str) { return !str || !*str; }
    static bool IsEmpty(std::string_view str) { return str.empty(); }
    template <class T>
    static std::string NameOrType(std::string_view name) {
        return name.empty() ? TypeName<T>() : std::string(name);
    }
    // The class name of T without namespaces or template arguments.
    template <class T>
    static std::string TypeName() {
        return ShortTypeName(typeid(T).name());
    }
    static std::string Concat(const std::vector<std::string>& parts, std::string_view seperator);
    // Groups 1..n of the first match of the PCRE2 pattern, or an empty list. A pattern PCRE2
    // refuses (here and in StringReplace) is reported on the console and matches nothing.
    static std::vector<std::string> Scanf(std::string_view inputStr, std::string_view pattern);
    static std::string StringReplace(std::string_view source, std::string_view pattern,
                                     std::string_view rep);
    // True when the UTF-8 text holds a character outside the Basic Multilingual Plane (most
    // emoji); malformed sequences do not count.
    static bool IsStringIllegal(std::string_view str);
    // Throws std::invalid_argument on a repeated key.
    static std::map<std::string, std::string> SplitStringStringMap(std::string_view ssm, char sep,
                                                                   char kvSep, bool isTrim);
    // Also throws std::invalid_argument for a key that is not a decimal int, std::out_of_range
    // for one outside 32 bits.
    static std::map<int, std::string> SplitIntStringMap(std::string_view ssm, char sep, char kvSep,
                                                        bool isTrim);
    template <class Map>
    static std::string ConcatStringStringMap(const Map& desc, std::string_view sep,
                                             std::string_view kvSep) {
        std::string out;
        for (const auto& [k, v] : desc) {
            out += ToText(k);
            out += kvSep;
            out += ToText(v);
            out += sep;
        }
        if (!out.empty()) out.resize(out.size() - sep.size());
        return out;
    }
    static std::string GetIndentByLeven(int indentLevel, std::string_view indentBase);
    template <class Range>
    static std::string LogCollectionString(const Range& obList, int indentLevel) {
        std::string indent = GetIndentByLeven(indentLevel, "    ");
        std::string out;
        for (const auto& item : obList) out += indent + ToText(item) + ",\n";
        return out;
    }
    template <class Map, class ValueText = std::nullptr_t>
    static std::string LogDictionaryString(const Map& map, int indentLevel,
                                           ValueText valueStringFun = nullptr) {
        std::string indent = GetIndentByLeven(indentLevel, "    ");
        std::string out;
        for (const auto& [k, v] : map) {
            std::string value;
            if constexpr (std::is_same_v<ValueText, std::nullptr_t>)
                value = ToText(v);
            else if constexpr (std::is_constructible_v<bool, ValueText> &&
                               !std::is_class_v<ValueText>)
                value = valueStringFun ? std::string(valueStringFun(v)) : ToText(v);
            else
                value = std::string(valueStringFun(v));
            out += indent + ToText(k) + " = " + value + ",\n";
        }
        return out;
    }
    // Three little-endian floats from exactly 12 Base64-decoded bytes (more are ignored);
    // shorter or malformed input logs "Exception: " + arg and gives (0, 0, 0).
    static Vector3 DecodeVec3Base64(std::string_view arg);

    // Decimal text as the game's int parse reads it (surrounding white space, a sign).
    static std::optional<int32_t> ParseInt32(std::string_view text);

    // --- collections -------------------------------------------------------------------------
    template <class List, class Func>
    static void ArrayForEach(const List& list, Func&& func) {
        for (const auto& item : list) func(item);
    }
    template <class Dict, class K, class V>
    static bool DictionaryListAdd(Dict& dict, const K& key, V&& value) {
        auto it = dict.find(key);
        bool created = it == dict.end();
        if (created) it = dict.emplace(key, typename Dict::mapped_type{}).first;
        it->second.push_back(std::forward<V>(value));
        return created;
    }
    template <class Dict, class K, class V>
    static bool DictionarySet(Dict& dict, const K& key, V&& value) {
        auto it = dict.find(key);
        if (it != dict.end()) {
            it->second = std::forward<V>(value);
            return false;
        }
        dict.emplace(key, std::forward<V>(value));
        return true;
    }
    template <class Dict, class K>
    static typename Dict::mapped_type TryGetDictionaryValue(const Dict& dict, const K& key,
                                                            typename Dict::mapped_type defaultValue,
                                                            std::string_view warningStr = {}) {
        auto it = dict.find(key);
        if (it != dict.end()) return it->second;
        if (!warningStr.empty()) engine::Debug::LogWarning(warningStr);
        return defaultValue;
    }
    template <class List, class KeyFunc>
    static auto GroupList(const List& list, KeyFunc&& valueFunc) {
        using T = std::decay_t<decltype(*std::begin(list))>;
        using K = std::decay_t<decltype(valueFunc(*std::begin(list)))>;
        std::map<K, std::vector<T>> groups;
        for (const auto& item : list) groups[valueFunc(item)].push_back(item);
        return groups;
    }
    // The member whose name is exactly the text; names come from the caller's table, as C++
    // enumerations carry none.
    template <class E>
    static std::optional<E> EnumTryParse(
        std::string_view valueToParse,
        std::initializer_list<std::pair<std::string_view, E>> members) {
        for (auto& [name, value] : members)
            if (name == valueToParse) return value;
        return std::nullopt;
    }

    // --- XML ---------------------------------------------------------------------------------
    static std::string ParseXmlNodeAttribute(const XmlNode& node, std::string_view attName,
                                             std::string_view defaultValue);
    template <class T, class Parse>
    static T ParseXmlNodeAttribute(const XmlNode& node, std::string_view attName, T defaultValue,
                                   Parse&& parseFun) {
        const std::string* v = XmlAttribute(node, attName);
        return v ? parseFun(*v) : defaultValue;
    }
    // A start element, one attribute per (name, value) pair (a last name alone gets ""), end.
    // The first refusal of the writer is answered; the element is ended all the same, without
    // the refused attribute and those after it.
    static Result<void> WriteElementAttribute(XmlWriter& xw, std::string_view eName,
                                              const std::vector<std::string>& params);

    // --- files and streams -------------------------------------------------------------------
    // Replaces the file with UTF-8 text behind a byte-order mark; false when it cannot.
    static bool Write(const std::string& path, std::string_view content);
    // The whole file as UTF-8 (a UTF-16 byte-order mark converts); nothing when unreadable.
    static std::optional<std::string> ReadText(const std::string& path);
    static std::unique_ptr<std::istream> String2Stream(std::string_view content);
    // Copies until a read returns nothing. Throws std::invalid_argument("destination") for a
    // null destination and std::logic_error "CopyTo() : ObjectDisposed_StreamClosed" for a
    // stream in a failed state.
    static void CopyTo(std::istream* source, std::ostream* destination, int bufferSize = 81920);
    static std::vector<std::string> GetSubDirectoryNames(const std::string& path);

    // --- time (the clock of VornDateFormatUtil) -----------------------------------------------
    static int64_t GetUtcTime();
    static int64_t GetUtcTimestamp() { return GetUtcTime(); }
    // The local clock reading as if it were UTC: UTC plus the local offset now.
    static int64_t GetLocalTimestamp();
    static double GetTimeStamp();
    static double GetTimeStampSecond();
    static std::string GetTimeStampStr();
    static std::string GetTimeStampStrSecond();
    // "yyyy-MM-dd HH:mm:ss.ffffff" in UTC.
    static std::string GetFormatUTCTime();
    // The local date of a millisecond (or second) count, with the offset at that instant;
    // nothing for text that is not an integer.
    static std::optional<LocalDateTime> ConvertUnixTimeStampToDateTime(
        std::string_view strTimestamp);
    static std::optional<LocalDateTime> ConvertUnixTimeStampToDateTimeSecond(
        std::string_view strTimestamp);
    // The local time of day of a millisecond count in the culture's long time form.
    static std::optional<std::string> ConvertUnixTimeStampToDateTimeString(
        std::string_view strTimestamp);

    // --- scene objects -----------------------------------------------------------------------
    // A direct child by name or a "/"-joined path of direct children.
    static engine::SceneObject* FindDirect(engine::SceneObject* root, std::string_view path);
    // The same search as VornSceneObjectUtil's.
    static engine::SceneObject* FindTransformInChild(engine::SceneObject* root,
                                                     std::string_view name);
    static engine::SceneObject* FindObjInChild(engine::SceneObject* root, std::string_view name) {
        return FindTransformInChild(root, name);
    }
    static engine::SceneObject* FindChildByPath(engine::SceneObject* root, std::string_view path,
                                                bool fuzzy);
    template <class T>
    static std::shared_ptr<T> FindComponentInObjChild(engine::SceneObject* rootObject,
                                                      std::string_view childName,
                                                      bool doCheck = true) {
        // Through a name that depends on T, so the scene object's full type is needed only
        // where this is used.
        typename SceneObjectOf<T>::type* root = rootObject;
        if (!root) return nullptr;
        if (auto own = root->template Get<T>()) return own;
        auto* child = FindObjInChild(root, childName);
        if (child) return child->template Get<T>();
        if (doCheck)
            engine::Debug::LogWarning("对象 " + root->name() + " 的子对象中，没有找到名为 " +
                                      std::string(childName) + " 的 " + TypeName<T>() + " 控件.");
        return nullptr;
    }
    static std::string GetHierarchyPath(engine::SceneObject* obj,
                                        engine::SceneObject* top = nullptr);
    static std::string GetSceneObjectHierarchyPath(engine::SceneObject* go);
    static void DestroyChildren(engine::SceneObject* go);
    // obj and every descendant, inactive ones included.
    static void TraverseSetLayer(engine::SceneObject* obj, int layer);
    // The layer of that name on obj and, when recursive, on every descendant active in the
    // hierarchy. A name no layer has is reported and changes nothing.
    static void SetLayer(engine::SceneObject* obj, std::string_view layer, bool recursive);
    // Every descendant of trans (not trans itself), depth first in child order, whose renderer's
    // shared material is org gets newMat as its own material.
    static void ReplaceMaterial(engine::SceneObject* trans,
                                const std::shared_ptr<engine::Material>& org,
                                const std::shared_ptr<engine::Material>& newMat);
    // The same for every descendant renderer with a shared material.
    static void ReplaceMaterial(engine::SceneObject* trans,
                                const std::shared_ptr<engine::Material>& newMat);
    // Plays the state on the first animator of ob or its descendants (depth first, objects
    // active in the hierarchy only, as the engine's child lookup goes); false without one.
    static bool TryPlaySceneObjectAni(engine::SceneObject* ob, std::string_view aniName);

    // --- camera and UI geometry ----------------------------------------------------------------
    static bool IsInView(const Vector3& worldPos, const engine::Camera* c);
    static Vector2 ConvertPixelOffsetToWorldOffset(const Vector2& pixelVec,
                                                   const engine::Camera& cam);
    // A ray parallel to the plane gives its origin moved onto the plane.
    static Vector3 ScreenPointToWorldXZPlane(const engine::Camera& camera,
                                             const Vector3& screenPosition, float y);
    // Anchored position = the screen point of pos times scaler, per axis; local scale = scale
    // on all three axes. Nothing without a node or a camera.
    static void RectTransformSetWorldPositionWithScale(engine::ui::UiRect* trans,
                                                       const engine::Camera* cm,
                                                       const Vector2& scaler, const Vector3& pos,
                                                       float scale);
    // The screen point of worldPosition (through camera) in the local units of the canvas's
    // rectangle, as the canvas's world camera sees it; (0, 0) when there is no canvas, camera or
    // canvas rectangle, or the point does not meet the canvas's plane.
    static Vector2 WorldToCanvasPoint(const engine::ui::Canvas* canvas,
                                      const Vector3& worldPosition, const engine::Camera* camera);
    struct Intersections {
        int count = 0;
        Vector3 ptInter1, ptInter2;
    };
    static Intersections LineInterCircle(const Vector3& ptStart, const Vector3& ptEnd,
                                         const Vector3& ptCenter, double Radius2);
    // Breaks rich text into lines that fit the label: its rectangle's width, its font's glyph
    // advances at its size and style (glyphs are prepared first; a label without a font or a
    // glyph measures 0). An open tag is closed at a break and reopened on the next line.
    // No label gives no lines.
    static std::vector<std::string> SplitBattleLogText(const engine::ui::Text* text,
                                                       std::string_view value);
    // The same measured by `advance` (a character's width) against `width`.
    static std::vector<std::string> SplitBattleLogText(
        float width, const std::function<float(char32_t)>& advance, std::string_view value);

private:
    template <class>
    struct SceneObjectOf {
        using type = engine::SceneObject;
    };

    static std::string ShortTypeName(const char* mangled);
    static const std::string* XmlAttribute(const XmlNode& node, std::string_view attName);
    template <class T>
    static std::string ToText(const T& v) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(v));
        } else if constexpr (std::is_same_v<T, bool>) {
            return v ? "True" : "False";
        } else if constexpr (std::is_floating_point_v<T>) {
            return NumberPatternFormat::ToString(v);
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(v);
        } else {
            std::ostringstream s;
            s << v;
            return s.str();
        }
    }
};

}  // namespace vorn::runtime
