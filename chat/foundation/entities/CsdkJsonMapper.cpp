/*
 * Holds the non-template half of the JSON mapper: conversions between scalar values and JSON, and
 * the parse from text to a value tree. Parse checks the text length, then streams the library's
 * parse events through DepthCappedBuilder, which builds the tree and stops at the depth cap. The
 * Read functions accept several JSON forms for one target type and report a mismatch as a Status,
 * while the Write functions produce one fixed form. The header's templates call these for the
 * leaves of records, lists and maps.
 */
#include "chat/foundation/entities/CsdkJsonMapper.h"

#include <cmath>

namespace vorn::chat {
namespace jsonmap {

namespace {

// The whole text has to be one decimal integer: "42" and "-7" pass, while "42x" stops early, "+7"
// and " 7" do not start, and an overflow sets ec. For "42x" out already holds 42 when false is
// returned, so callers must ignore it on failure.
bool ParseWholeInt(const std::string& s, int64_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

}  // namespace

Status Read(const Json& j, std::string& v) {
    if (j.is_null()) {
        v.clear();
    } else if (j.is_string()) {
        v = j.get<std::string>();
    } else if (j.is_number_integer() || j.is_number_unsigned() || j.is_number_float()) {
        // A number where text is expected keeps its written form, as peers send ids both ways.
        v = j.dump();
    } else if (j.is_boolean()) {
        v = j.get<bool>() ? "true" : "false";
    } else {
        return Fail("expected text");
    }
    return Ok();
}

Status Read(const Json& j, bool& v) {
    if (j.is_boolean()) {
        v = j.get<bool>();
    } else if (j.is_number_integer() || j.is_number_unsigned()) {
        // Any nonzero integer counts as true, so 2 and -1 do as well.
        v = j.get<int64_t>() != 0;
    } else if (j.is_string() &&
               (j.get<std::string>() == "true" || j.get<std::string>() == "false")) {
        // Only these exact lowercase words pass as text; "1" or "True" is refused.
        v = j.get<std::string>() == "true";
    } else if (j.is_null()) {
        v = false;
    } else {
        return Fail("expected a boolean");
    }
    return Ok();
}

Status Read(const Json& j, Json& v) {
    v = j;
    return Ok();
}

Status Read(const Json& j, double& v) {
    if (j.is_number()) {
        v = j.get<double>();
    } else if (j.is_null()) {
        v = 0;
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        double d = 0;
        // Parsing goes into a local and has to use up the whole text, so "1.5kg" fails and leaves
        // v untouched.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty())
            return Fail("expected a number");
        v = d;
    } else {
        return Fail("expected a number");
    }
    return Ok();
}

Status Read(const Json& j, float& v) {
    double d = 0;
    if (auto read = Read(j, d); !read) return read;
    // A finite double such as 1e39 exceeds the float maximum of about 3.4e38 and is refused here,
    // before the narrowing cast. Infinity and NaN skip the test because float can represent them.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
        return Fail("number out of range");
    }
    v = static_cast<float>(d);
    return Ok();
}

// Shared by the integer types, with the target's limits passed as min and max. Null gives 0. On
// failure out may already hold the rejected value, so callers pass a local and copy it only on
// success.
Status ReadInteger(const Json& j, int64_t min, int64_t max, int64_t& out) {
    if (j.is_null()) {
        out = 0;
        return Ok();
    }
    // This has to come before the is_number_integer test, which is also true for unsigned values
    // in the library; a value above the int64_t maximum would otherwise wrap to a negative one. No
    // check against min is needed, as callers pass a min of 0 or less.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) return Fail("number out of range");
        out = static_cast<int64_t>(u);
        return Ok();
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
    } else if (j.is_number_float()) {
        // Whole floats are accepted, so 3.0 reads as 3 and 3.5 fails. The range is tested before
        // the cast because casting an out-of-range double to an integer is undefined behaviour.
        const double d = j.get<double>();
        // 2^63 itself is out of range; anything below converts exactly.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0) {
            return Fail("expected an integer");
        }
        out = static_cast<int64_t>(d);
    } else if (j.is_string()) {
        if (!ParseWholeInt(j.get<std::string>(), out)) return Fail("expected an integer");
    } else {
        return Fail("expected an integer");
    }
    // Covers the signed, float and text forms: for an int8_t target, the text "300" parses well
    // but fails here against 127.
    if (out < min || out > max) return Fail("number out of range");
    return Ok();
}

Status ReadUnsigned(const Json& j, uint64_t& out) {
    // Native unsigned values keep the full 64 bits. Other forms go through ReadInteger and are
    // held to 0 up to the int64_t maximum; null becomes 0.
    if (j.is_number_unsigned()) {
        out = j.get<uint64_t>();
        return Ok();
    }
    int64_t signedValue = 0;
    if (auto read = ReadInteger(j, 0, std::numeric_limits<int64_t>::max(), signedValue); !read)
        return read;
    out = static_cast<uint64_t>(signedValue);
    return Ok();
}

Json Write(const std::string& v) {
    return Json(v);
}

Json Write(bool v) {
    return Json(v);
}

Json Write(const Json& v) {
    return v;
}

Json Write(double v) {
    return Json(v);
}

Json Write(float v) {
    // Through the float's own shortest text, so 1.1f is written 1.1 and not 1.100000023841858.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    // Reading the short text back gives the double nearest to it; if the formatting failed, d
    // keeps the plainly widened value.
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return Json(d);
}

}  // namespace jsonmap

namespace {

// The library's own value builder, with deep nesting refused as the parse meets it: copying
// or walking such a value would recurse as deep as the peer likes. A syntax error keeps the
// library's description. Nothing is thrown: a refusal ends the parse.
class DepthCappedBuilder {
public:
    using Json = CsdkObject;

    // The builder writes into root by reference, so root must outlive this object.
    DepthCappedBuilder(Json& root, int maxDepth)
        : builder_(root, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

    bool null() { return builder_.null(); }
    bool boolean(bool v) { return builder_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return builder_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return builder_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return builder_.number_float(v, text);
    }
    bool string(Json::string_t& v) { return builder_.string(v); }
    bool binary(Json::binary_t& v) { return builder_.binary(v); }
    bool key(Json::string_t& v) { return builder_.key(v); }
    // Deeper runs first, so a refused container never reaches the inner builder.
    bool start_object(std::size_t size) { return Deeper() && builder_.start_object(size); }
    bool end_object() {
        // An end event follows only a start that was admitted, so the count stays balanced.
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t size) { return Deeper() && builder_.start_array(size); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error_ = e.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // With a cap of 2, [[1]] passes, taking depth_ from 0 to 2, and the third bracket of [[[1]]]
    // is refused.
    bool Deeper() {
        if (depth_ >= maxDepth_) {
            error_ = "nesting deeper than " + std::to_string(maxDepth_);
            return false;
        }
        ++depth_;
        return true;
    }

    // This type lives in the library's internal detail namespace, so a library upgrade may change
    // its interface.
    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    const int maxDepth_;
    int depth_ = 0;
    std::string error_;
};

}  // namespace

Result<CsdkObject> CsdkJsonMapper::Parse(std::string_view text) {
    // The length is checked before any parsing, so an oversized text costs no tree building. A
    // text of exactly the limit passes.
    if (text.size() > MaxTextBytes()) {
        return Result<CsdkObject>::Fail(jsonmap::kMapFailed, "text of " +
                                                                 std::to_string(text.size()) +
                                                                 " bytes is over the limit of " +
                                                                 std::to_string(MaxTextBytes()));
    }
    CsdkObject value;
    DepthCappedBuilder builder(value, MaxDepth());
    // A false result comes from a syntax error or from the depth cap, and both leave their text in
    // builder.error(). The partly built value is dropped.
    if (!CsdkObject::sax_parse(text.begin(), text.end(), &builder))
        return Result<CsdkObject>::Fail(jsonmap::kMapFailed, builder.error());
    return value;
}

}  // namespace vorn::chat
