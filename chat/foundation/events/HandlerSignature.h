#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace vorn::chat {

// "CsdkChatCode", "String", "Int32": a type's name without namespaces, with the platform's
// names for the built-in types (text is String, int Int32, long Int64).
std::string ShortTypeName(const std::type_info& type);

template <class T>
struct TypeShortName {
    static std::string Get() { return ShortTypeName(typeid(T)); }
};
template <class T, class A>
struct TypeShortName<std::vector<T, A>> {
    static std::string Get() { return "List<" + TypeShortName<T>::Get() + ">"; }
};
template <class T>
struct TypeShortName<std::shared_ptr<T>> {
    static std::string Get() { return TypeShortName<T>::Get(); }
};

// The ordered argument types of a handler list. One instance per type list, so equal
// signatures are usually the same object.
struct HandlerSignature {
    std::vector<const std::type_info*> types;
    std::vector<std::string> names;  // short names, in order
    std::string text;                // "Action<CsdkChatCode, String>"

    bool operator==(const HandlerSignature& o) const;
    size_t arity() const { return types.size(); }

    template <class... Args>
    static const HandlerSignature& Of() {
        static const HandlerSignature s = Make({&typeid(Args)...}, {TypeShortName<Args>::Get()...});
        return s;
    }

private:
    static HandlerSignature Make(std::vector<const std::type_info*> types,
                                 std::vector<std::string> names);
};

}  // namespace vorn::chat
