/*
 * Builds and compares the argument-type signatures that tell handler lists apart.
 * HandlerSignature::Of calls Make once per type list, with names that come from ShortTypeName, and
 * keeps the result for later calls. EventHandlerTable then uses operator== to decide whether a
 * handler or a send fits an entry. Equality rests on the types alone; names and text play no part
 * in it.
 */
#include "chat/foundation/events/HandlerSignature.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

// Drops every "name::" qualifier, also inside template arguments.
std::string StripNamespaces(const std::string& s) {
    // Copies whole identifiers and skips those followed by "::", so "std::vector<a::B>" becomes
    // "vector<B>".
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
        if (j > i && j + 1 < s.size() && s[j] == ':' && s[j + 1] == ':') {
            i = j + 2;
            continue;
        }
        if (j > i) {
            out.append(s, i, j - i);
            i = j;
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string ShortTypeName(const std::type_info& t) {
    if (t == typeid(std::string)) return "String";
    if (t == typeid(bool)) return "Boolean";
    if (t == typeid(char)) return "Char";
    if (t == typeid(signed char)) return "SByte";
    if (t == typeid(unsigned char)) return "Byte";
    if (t == typeid(int16_t)) return "Int16";
    if (t == typeid(uint16_t)) return "UInt16";
    if (t == typeid(int32_t)) return "Int32";
    if (t == typeid(uint32_t)) return "UInt32";
    // long and long long are distinct types even at equal width, and int64_t names just one of
    // them, so both are tested.
    if (t == typeid(int64_t) || t == typeid(long long)) return "Int64";
    if (t == typeid(uint64_t) || t == typeid(unsigned long long)) return "UInt64";
    if (t == typeid(float)) return "Single";
    if (t == typeid(double)) return "Double";
    return StripNamespaces(engine::Debug::Demangle(t.name()));
}

bool HandlerSignature::operator==(const HandlerSignature& o) const {
    if (this == &o) return true;
    if (types.size() != o.types.size()) return false;
    for (size_t i = 0; i < types.size(); ++i) {
        // Compares the type_info objects, not their addresses, since one type may have several.
        if (*types[i] != *o.types[i]) return false;
    }
    return true;
}

// Expects types and names in the same order; Int32 and String give "Action<Int32, String>", an
// empty list plain "Action".
HandlerSignature HandlerSignature::Make(std::vector<const std::type_info*> types,
                                        std::vector<std::string> names) {
    HandlerSignature s;
    s.types = std::move(types);
    s.names = std::move(names);
    s.text = "Action";
    if (!s.names.empty()) {
        s.text += "<";
        for (size_t i = 0; i < s.names.size(); ++i) {
            if (i) s.text += ", ";
            s.text += s.names[i];
        }
        s.text += ">";
    }
    return s;
}

}  // namespace vorn::chat
