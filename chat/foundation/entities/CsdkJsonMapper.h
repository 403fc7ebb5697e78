/*
 * Maps C++ records to JSON and back at compile time, driven by the tuple that a type's static
 * JsonFields() returns. Reading goes from FromJson through Parse to FromJsonValue, where overloads
 * of Read recurse through records, lists, maps and pointers until they reach a scalar; writing
 * mirrors this with Write and WriteMember. Errors travel back as Status values, with each record
 * level adding its member name. The macros at the end generate JsonFields() from a list of member
 * names. The only shared state is a pair of atomic parse limits.
 */
#pragma once

#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "runtime/collections/IndexedOrderedMap.h"
#include "runtime/encoding/OrderedJson.h"

namespace vorn::chat {

// A free-form member of a record (the game's "object" values): any JSON value, members kept
// in the order they came (and found through an index).
using CsdkObject = runtime::OrderedJson;
// Maps inside records keep insertion order: the wire's and the game's order.
template <class T>
using CsdkMap = runtime::IndexedOrderedMap<std::string, T>;

// The record mapper of the chat records: each record lists its members by their wire names
// (JsonFields), absent or null members leave the field as constructed, unknown members are
// ignored, enumerations travel as numbers. Kept apart from VJsonText on purpose: this one
// binds the wire forms of the records. A record that does not map (not JSON, a member of the
// wrong kind, a number out of range) is an Error naming the member, never an exception.
namespace jsonmap {

using Json = CsdkObject;
// The outcome of reading one value.
using Status = Result<void>;
// The code of every mapping failure; the message says what did not map.
inline constexpr int kMapFailed = 1;

// Pairs a wire name with a pointer to member. The name is not owned, so it must outlive the
// definition; the macros pass string literals.
template <class C, class M>
struct FieldDef {
    const char* name;
    M C::*member;
};

template <class C, class M>
constexpr FieldDef<C, M> Field(const char* name, M C::*member) {
    return {name, member};
}

// A property: written through its getter, read through its setter when it has one.
template <class C, class G, class S>
struct PropDef {
    const char* name;
    G get;
    S set;
};

// The nullptr_t setter type marks the property at compile time: it is written out, but an incoming
// value for it is ignored.
template <class C, class G>
constexpr PropDef<C, G, std::nullptr_t> ReadOnlyProp(const char* name, G get) {
    return {name, get, nullptr};
}

// The getter must be callable on a const object, and the setter must accept the getter's type as a
// moved value.
template <class C, class G, class S>
constexpr PropDef<C, G, S> Prop(const char* name, G get, S set) {
    return {name, get, set};
}

// Having a callable static JsonFields() is all that makes a type a record, and this selects the
// record overloads of Read and Write.
template <class T>
concept Record = requires { T::JsonFields(); };

template <class T>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<CsdkMap<T>> : std::true_type {};

// --- reading ----------------------------------------------------------------------------
Status Read(const Json& j, std::string& v);
Status Read(const Json& j, bool& v);
Status Read(const Json& j, Json& v);
Status Read(const Json& j, double& v);
Status Read(const Json& j, float& v);
Status ReadInteger(const Json& j, int64_t min, int64_t max, int64_t& out);
Status ReadUnsigned(const Json& j, uint64_t& out);

// The templates are declared ahead of their bodies because they call each other for nested types.
// For something like a vector of optional<int>, argument-dependent lookup does not search jsonmap,
// so an overload declared only later would not be found.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Status Read(const Json& j, T& v);
template <class T>
    requires std::is_enum_v<T>
Status Read(const Json& j, T& v);
template <class T>
Status Read(const Json& j, std::vector<T>& v);
template <class T>
Status Read(const Json& j, CsdkMap<T>& v);
template <class T>
Status Read(const Json& j, std::shared_ptr<T>& v);
template <class T>
Status Read(const Json& j, std::optional<T>& v);
template <Record T>
Status Read(const Json& j, T& v);

// --- writing ----------------------------------------------------------------------------
Json Write(const std::string& v);
Json Write(bool v);
Json Write(const Json& v);
Json Write(double v);
Json Write(float v);

// bool is left out so that it goes to its own overload.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Json Write(T v) {
    return Json(v);
}
// Written as the underlying number, so renumbering an enumerator changes the wire form.
template <class T>
    requires std::is_enum_v<T>
Json Write(T v) {
    return Json(static_cast<std::underlying_type_t<T>>(v));
}
template <class T>
Json Write(const std::vector<T>& v);
template <class T>
Json Write(const CsdkMap<T>& v);
template <class T>
Json Write(const std::shared_ptr<T>& v);
template <class T>
Json Write(const std::optional<T>& v);
template <Record T>
Json Write(const T& v);

// --- definitions ------------------------------------------------------------------------
inline Status Fail(std::string what) {
    return Status::Fail(kMapFailed, std::move(what));
}

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Status Read(const Json& j, T& v) {
    // Only 64-bit unsigned types need their own path, since their maximum does not fit the int64_t
    // limits used below. A uint32_t maximum of 4294967295 does fit.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
        uint64_t u = 0;
        if (auto read = ReadUnsigned(j, u); !read) return read;
        v = u;
    } else {
        int64_t out = 0;
        // The limits of T reach the check here, so 300 read into a uint8_t fails against 255
        // instead of being cut to 44.
        if (auto read = ReadInteger(j, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                    static_cast<int64_t>(std::numeric_limits<T>::max()), out);
            !read)
            return read;
        v = static_cast<T>(out);
    }
    return Ok();
}

// The number is checked against the underlying type only, not against the named enumerators. A
// value the enum does not name is kept, so a switch over such a field needs a default case.
template <class T>
    requires std::is_enum_v<T>
Status Read(const Json& j, T& v) {
    std::underlying_type_t<T> raw{};
    if (auto read = Read(j, raw); !read) return read;
    v = static_cast<T>(raw);
    return Ok();
}

template <class T>
Status Read(const Json& j, std::vector<T>& v) {
    if (j.is_null()) {
        v.clear();
        return Ok();
    }
    if (!j.is_array()) return Fail("expected an array");
    // Elements are collected in a local list and moved over at the end, so a failing element
    // leaves v as it was.
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& item : j) {
        // Each element starts from a fresh value. A null element becomes a null pointer in a list
        // of shared_ptr and keeps its position, but fails in a list of plain records, which need
        // an object.
        T value{};
        if (auto read = Read(item, value); !read) return read;
        out.push_back(std::move(value));
    }
    v = std::move(out);
    return Ok();
}

template <class T>
Status Read(const Json& j, CsdkMap<T>& v) {
    if (j.is_null()) {
        v.clear();
        return Ok();
    }
    if (!j.is_object()) return Fail("expected an object");
    // As with lists, the old map is replaced only once every value has been read; nothing is
    // merged into it.
    CsdkMap<T> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        T value{};
        if (auto read = Read(it.value(), value); !read) return read;
        out[it.key()] = std::move(value);
    }
    v = std::move(out);
    return Ok();
}

template <class T>
Status Read(const Json& j, std::shared_ptr<T>& v) {
    if (j.is_null()) {
        v.reset();
        return Ok();
    }
    // A new object is made instead of filling the current one, so other holders of the old pointer
    // see no change, and a failed read keeps the old pointer. T must be default constructible.
    auto made = std::make_shared<T>();
    if (auto read = Read(j, *made); !read) return read;
    v = std::move(made);
    return Ok();
}

template <class T>
Status Read(const Json& j, std::optional<T>& v) {
    if (j.is_null()) {
        v.reset();
        return Ok();
    }
    // The value is read aside first, so a failure leaves the optional unchanged.
    T value{};
    if (auto read = Read(j, value); !read) return read;
    v = std::move(value);
    return Ok();
}

// A member's failure names the member, outermost first ("member 'a': member 'b': ...").
inline Status MemberFailed(const char* name, const Status& read) {
    return Fail(std::string("member '") + name + "': " + read.message());
}

// Obj is separate from C because a field may belong to a base class: a pointer to a base member is
// then applied to the derived object.
template <class Obj, class C, class M>
Status ReadMember(const Json& j, Obj& obj, const FieldDef<C, M>& f) {
    auto it = j.find(f.name);
    // Null is caught before Read is called, so the clearing and resetting that Read does for null
    // applies to list elements, map values and top-level values, not to members. A member given as
    // null keeps its default, even a nonzero one.
    if (it == j.end() || it->is_null()) return Ok();
    if (auto read = Read(*it, obj.*(f.member)); !read) return MemberFailed(f.name, read);
    return Ok();
}

template <class Obj, class C, class G, class S>
Status ReadMember(const Json& j, Obj& obj, const PropDef<C, G, S>& p) {
    // For a read-only property this whole block is compiled out and the result is Ok.
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
        auto it = j.find(p.name);
        if (it == j.end() || it->is_null()) return Ok();
        using V = std::decay_t<std::invoke_result_t<G, const C&>>;
        // V is the getter's return type without reference or const, so a const std::string& getter
        // gives a std::string. The setter runs only after the value has been read in full.
        V value{};
        if (auto read = Read(*it, value); !read) return MemberFailed(p.name, read);
        (obj.*(p.set))(std::move(value));
    }
    return Ok();
}

// Members are stored straight into v, so after a failure the earlier ones are already changed.
// FromJsonValue and the pointer, list, map and optional readers avoid exposing this by reading
// into a temporary.
template <Record T>
Status Read(const Json& j, T& v) {
    if (!j.is_object()) return Fail("expected an object");
    // Members in their listed order; the first that does not map ends the read.
    Status status;
    // The fold with && stops at the first failed Status, and that one stays in status as the
    // result.
    std::apply(
        [&](const auto&... f) { static_cast<void>(((status = ReadMember(j, v, f)) && ...)); },
        T::JsonFields());
    return status;
}

template <class T>
Json Write(const std::vector<T>& v) {
    Json out = Json::array();
    // A null pointer element is written as null, so positions in the array are kept.
    for (const auto& item : v) out.push_back(Write(item));
    return out;
}

template <class T>
Json Write(const CsdkMap<T>& v) {
    Json out = Json::object();
    for (const auto& [key, value] : v) out[key] = Write(value);
    return out;
}

// Pointers are followed to the end, so the objects must not form a cycle, or the recursion would
// not stop. An object shared by two owners is written twice.
template <class T>
Json Write(const std::shared_ptr<T>& v) {
    return v ? Write(*v) : Json();
}

template <class T>
Json Write(const std::optional<T>& v) {
    return v ? Write(*v) : Json();
}

// No member is skipped: an empty pointer or optional appears as null, and defaults are written
// too.
template <class Obj, class C, class M>
void WriteMember(Json& j, const Obj& obj, const FieldDef<C, M>& f) {
    j[f.name] = Write(obj.*(f.member));
}

template <class Obj, class C, class G, class S>
void WriteMember(Json& j, const Obj& obj, const PropDef<C, G, S>& p) {
    j[p.name] = Write((obj.*(p.get))());
}

template <Record T>
Json Write(const T& v) {
    Json out = Json::object();
    // The comma fold runs left to right, so members appear in the order JsonFields() lists them.
    std::apply([&](const auto&... f) { (WriteMember(out, v, f), ...); }, T::JsonFields());
    return out;
}

}  // namespace jsonmap

// The mapper's entry points; a text or value that does not map answers its Error (code
// jsonmap::kMapFailed and what did not map).
class CsdkJsonMapper {
public:
    // The indent of -1 gives compact text on one line, and the false argument keeps non-ASCII
    // characters as UTF-8 instead of escaping them.
    template <class T>
    static std::string ToJson(const T& value) {
        // A text of the game's that is not UTF-8 is written with U+FFFD for each bad byte
        // instead of the writer throwing out of the game's call.
        return jsonmap::Write(value).dump(-1, ' ', false, CsdkObject::error_handler_t::replace);
    }
    // Strings are carried over unchanged; the replacement of bad bytes happens only when ToJson
    // dumps the text.
    template <class T>
    static CsdkObject ToJsonValue(const T& value) {
        return jsonmap::Write(value);
    }
    template <class T>
    static Result<T> FromJson(std::string_view text) {
        // The size and depth caps apply in this step, and a refused text never reaches the record
        // reader.
        auto json = Parse(text);
        if (!json) return std::move(json).error();
        return FromJsonValue<T>(*json);
    }
    // Takes a value that is already built, so the parse caps are not checked here. T must be
    // default constructible.
    template <class T>
    static Result<T> FromJsonValue(const CsdkObject& json) {
        // Value-initialized, so members absent from the JSON end up with the defaults their type
        // declares. On failure the partly filled value is dropped and only the error is returned.
        T value{};
        if (auto read = jsonmap::Read(json, value); !read) return read.error();
        return value;
    }
    // Strict JSON text to a value; the parser's description otherwise, and a refusal of a
    // text longer than MaxTextBytes or nested deeper than MaxDepth.
    static Result<CsdkObject> Parse(std::string_view text);

    // Caps on what a peer can make the mapper hold; generous defaults, any thread.
    static size_t MaxTextBytes() { return s_maxTextBytes.load(); }
    // Changes the limit for the whole process, affecting later Parse calls on every thread.
    static void SetMaxTextBytes(size_t bytes) { s_maxTextBytes.store(bytes); }
    static int MaxDepth() { return s_maxDepth.load(); }
    // Counts nested arrays and objects. A depth of 0 refuses even an empty array and leaves only
    // scalars.
    static void SetMaxDepth(int depth) { s_maxDepth.store(depth); }
    // Equals 33554432 bytes.
    static constexpr size_t kDefaultMaxTextBytes = 32u * 1024u * 1024u;
    static constexpr int kDefaultMaxDepth = 512;

private:
    // Inline statics give one shared instance across all translation units that include this
    // header. Atomics let a limit be changed while other threads parse.
    static inline std::atomic<size_t> s_maxTextBytes{kDefaultMaxTextBytes};
    static inline std::atomic<int> s_maxDepth{kDefaultMaxDepth};
};

}  // namespace vorn::chat

// Field lists by member name: the member's name is its wire name.
#define VORN_JSON_PP_NARG(...)                                                                     \
    VORN_JSON_PP_NARG_(__VA_ARGS__, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,    \
                       25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, \
                       5, 4, 3, 2, 1)
// Picks the argument count: the names push the descending numbers to the right until the count
// lands on N. With three names, 40 down to 4 fill _4 to _40, and N is 3. More than 40 names would
// put a name into N, and the macro would no longer work.
#define VORN_JSON_PP_NARG_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, \
                           _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30,  \
                           _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, N, ...)              \
    N
// The extra level lets the count expand before pasting. Using ## directly would join
// VORN_JSON_EACH_ to the text VORN_JSON_PP_NARG instead of to a number.
#define VORN_JSON_PP_CAT(a, b) VORN_JSON_PP_CAT_(a, b)
#define VORN_JSON_PP_CAT_(a, b) a##b
// Ends the chain without a trailing comma. #a turns the member's name into its wire name.
#define VORN_JSON_EACH_1(T, a) ::vorn::chat::jsonmap::Field(#a, &T::a)
// Macros cannot recurse, so there is one step per count: each emits the first field and passes the
// rest to the step below. EACH_3(T, a, b, c) yields the fields a, b and c in that order.
#define VORN_JSON_EACH_2(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_1(T, __VA_ARGS__)
#define VORN_JSON_EACH_3(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_2(T, __VA_ARGS__)
#define VORN_JSON_EACH_4(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_3(T, __VA_ARGS__)
#define VORN_JSON_EACH_5(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_4(T, __VA_ARGS__)
#define VORN_JSON_EACH_6(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_5(T, __VA_ARGS__)
#define VORN_JSON_EACH_7(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_6(T, __VA_ARGS__)
#define VORN_JSON_EACH_8(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_7(T, __VA_ARGS__)
#define VORN_JSON_EACH_9(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_8(T, __VA_ARGS__)
#define VORN_JSON_EACH_10(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_9(T, __VA_ARGS__)
#define VORN_JSON_EACH_11(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_10(T, __VA_ARGS__)
#define VORN_JSON_EACH_12(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_11(T, __VA_ARGS__)
#define VORN_JSON_EACH_13(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_12(T, __VA_ARGS__)
#define VORN_JSON_EACH_14(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_13(T, __VA_ARGS__)
#define VORN_JSON_EACH_15(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_14(T, __VA_ARGS__)
#define VORN_JSON_EACH_16(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_15(T, __VA_ARGS__)
#define VORN_JSON_EACH_17(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_16(T, __VA_ARGS__)
#define VORN_JSON_EACH_18(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_17(T, __VA_ARGS__)
#define VORN_JSON_EACH_19(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_18(T, __VA_ARGS__)
#define VORN_JSON_EACH_20(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_19(T, __VA_ARGS__)
#define VORN_JSON_EACH_21(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_20(T, __VA_ARGS__)
#define VORN_JSON_EACH_22(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_21(T, __VA_ARGS__)
#define VORN_JSON_EACH_23(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_22(T, __VA_ARGS__)
#define VORN_JSON_EACH_24(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_23(T, __VA_ARGS__)
#define VORN_JSON_EACH_25(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_24(T, __VA_ARGS__)
#define VORN_JSON_EACH_26(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_25(T, __VA_ARGS__)
#define VORN_JSON_EACH_27(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_26(T, __VA_ARGS__)
#define VORN_JSON_EACH_28(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_27(T, __VA_ARGS__)
#define VORN_JSON_EACH_29(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_28(T, __VA_ARGS__)
#define VORN_JSON_EACH_30(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_29(T, __VA_ARGS__)
#define VORN_JSON_EACH_31(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_30(T, __VA_ARGS__)
#define VORN_JSON_EACH_32(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_31(T, __VA_ARGS__)
#define VORN_JSON_EACH_33(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_32(T, __VA_ARGS__)
#define VORN_JSON_EACH_34(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_33(T, __VA_ARGS__)
#define VORN_JSON_EACH_35(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_34(T, __VA_ARGS__)
#define VORN_JSON_EACH_36(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_35(T, __VA_ARGS__)
#define VORN_JSON_EACH_37(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_36(T, __VA_ARGS__)
#define VORN_JSON_EACH_38(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_37(T, __VA_ARGS__)
#define VORN_JSON_EACH_39(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_38(T, __VA_ARGS__)
// The longest list supported. Going further needs new steps here as well as more numbers and
// parameters in the counting macros.
#define VORN_JSON_EACH_40(T, a, ...) \
    ::vorn::chat::jsonmap::Field(#a, &T::a), VORN_JSON_EACH_39(T, __VA_ARGS__)
// Goes inside the record, with Type being the enclosing type, and must sit in a public section for
// the Record concept to see it. Renaming a listed member also renames it on the wire, and a member
// left out of the list is neither read nor written.
#define VORN_JSON_FIELDS(Type, ...)                                                                \
    static auto JsonFields() {                                                                     \
        return std::make_tuple(                                                                    \
            VORN_JSON_PP_CAT(VORN_JSON_EACH_, VORN_JSON_PP_NARG(__VA_ARGS__))(Type, __VA_ARGS__)); \
    }
// Puts the base's fields first, so they are read and written before the derived ones. The base
// needs its own JsonFields(), which this one hides; without the tuple_cat the inherited members
// would be left out of the JSON.
#define VORN_JSON_FIELDS_WITH_BASE(Type, Base, ...)                                            \
    static auto JsonFields() {                                                                 \
        return std::tuple_cat(                                                                 \
            Base::JsonFields(),                                                                \
            std::make_tuple(VORN_JSON_PP_CAT(VORN_JSON_EACH_, VORN_JSON_PP_NARG(__VA_ARGS__))( \
                Type, __VA_ARGS__)));                                                          \
    }
