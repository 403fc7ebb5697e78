#include "chat/foundation/entities/CsdkJsonMapper.h"

#include <cmath>

namespace vorn::chat {
namespace jsonmap {

void Fail(const std::string& what) {
    throw CsdkJsonError(what);
}

namespace {

bool ParseWholeInt(const std::string& s, int64_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

}  // namespace

void Read(const Json& j, std::string& v) {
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
        Fail("expected text");
    }
}

void Read(const Json& j, bool& v) {
    if (j.is_boolean()) {
        v = j.get<bool>();
    } else if (j.is_number_integer() || j.is_number_unsigned()) {
        v = j.get<int64_t>() != 0;
    } else if (j.is_string() &&
               (j.get<std::string>() == "true" || j.get<std::string>() == "false")) {
        v = j.get<std::string>() == "true";
    } else if (j.is_null()) {
        v = false;
    } else {
        Fail("expected a boolean");
    }
}

void Read(const Json& j, Json& v) {
    v = j;
}

void Read(const Json& j, double& v) {
    if (j.is_number()) {
        v = j.get<double>();
    } else if (j.is_null()) {
        v = 0;
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        double d = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty()) Fail("expected a number");
        v = d;
    } else {
        Fail("expected a number");
    }
}

void Read(const Json& j, float& v) {
    double d = 0;
    Read(j, d);
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
        Fail("number out of range");
    }
    v = static_cast<float>(d);
}

void ReadInteger(const Json& j, int64_t min, int64_t max, int64_t& out) {
    if (j.is_null()) {
        out = 0;
        return;
    }
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) Fail("number out of range");
        out = static_cast<int64_t>(u);
        return;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // 2^63 itself is out of range; anything below converts exactly.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0) {
            Fail("expected an integer");
        }
        out = static_cast<int64_t>(d);
    } else if (j.is_string()) {
        if (!ParseWholeInt(j.get<std::string>(), out)) Fail("expected an integer");
    } else {
        Fail("expected an integer");
    }
    if (out < min || out > max) Fail("number out of range");
}

void ReadUnsigned(const Json& j, uint64_t& out) {
    if (j.is_number_unsigned()) {
        out = j.get<uint64_t>();
        return;
    }
    int64_t signedValue = 0;
    ReadInteger(j, 0, std::numeric_limits<int64_t>::max(), signedValue);
    out = static_cast<uint64_t>(signedValue);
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
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return Json(d);
}

}  // namespace jsonmap

CsdkObject CsdkJsonMapper::Parse(std::string_view text) {
    if (text.size() > MaxTextBytes()) {
        throw CsdkJsonError("text of " + std::to_string(text.size()) +
                            " bytes is over the limit of " + std::to_string(MaxTextBytes()));
    }
    const int maxDepth = MaxDepth();
    // Deep nesting is refused while parsing: copying or walking such a value would recurse as
    // deep as the peer likes.
    CsdkObject::parser_callback_t limit = [&](int depth, CsdkObject::parse_event_t event,
                                              CsdkObject&) {
        if ((event == CsdkObject::parse_event_t::object_start ||
             event == CsdkObject::parse_event_t::array_start) &&
            depth >= maxDepth) {
            throw CsdkJsonError("nesting deeper than " + std::to_string(maxDepth));
        }
        return true;
    };
    try {
        return CsdkObject::parse(text.begin(), text.end(), limit);
    } catch (const CsdkJsonError&) {
        throw;
    } catch (const nlohmann::json::exception& e) {
        throw CsdkJsonError(e.what());
    }
}

}  // namespace vorn::chat
