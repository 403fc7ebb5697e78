/*
 * Turns typed C++ calls into JavaValue calls and typed results back. JavaObjectRef and
 * JavaClassRef convert arguments with ToJava, derive the expected return type from the C++ result
 * type through ReturnType, pass both to JavaObject or JavaClass, and unpack the answer with
 * FromJava. The return type takes part in the lookup, so ReturnType and FromJava must agree on
 * what each result type means. Both converters are declared before the handle classes, which use
 * them, and defined after, where JavaObjectRef is complete.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/java/JavaClass.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/JavaVM.h"

// The engine's caller-side Java bridge: a class by Java name, an object handle, and calls by
// method name whose signature comes from the C++ argument and result types. Every failure is
// thrown as a JavaException, never a crash.
namespace vorn::engine::java {

class JavaObjectRef;

namespace detail {
std::string TypeName(const std::type_info& type);

template <class T>
JavaValue ToJava(T&& value);

// Chosen at compile time. Integers match by exact type, so a result of int16_t falls into the
// Object branch here and is then rejected by the static_assert in FromJava.
template <class R>
constexpr JavaType ReturnType() {
    if constexpr (std::is_void_v<R>)
        return JavaType::Void;
    else if constexpr (std::is_same_v<R, std::string> ||
                       std::is_same_v<R, std::optional<std::string>>)
        return JavaType::String;
    else if constexpr (std::is_same_v<R, bool>)
        return JavaType::Bool;
    else if constexpr (std::is_same_v<R, int32_t>)
        return JavaType::Int;
    else if constexpr (std::is_same_v<R, int64_t>)
        return JavaType::Long;
    else if constexpr (std::is_same_v<R, float>)
        return JavaType::Float;
    else if constexpr (std::is_same_v<R, double>)
        return JavaType::Double;
    else if constexpr (std::is_same_v<R, JavaProxyPtr>)
        return JavaType::Proxy;
    else
        return JavaType::Object;  // JavaObjectRef, JavaObjectPtr
}

template <class R>
R FromJava(const JavaValue& v);
}  // namespace detail

// A handle to a Java object; a default one is Java null.
class JavaObjectRef {
public:
    JavaObjectRef() = default;
    explicit JavaObjectRef(JavaObjectPtr object) : object_(std::move(object)) {}

    // new <className>(args...).
    template <class... A>
    static JavaObjectRef New(const std::string& className, A&&... args) {
        return JavaObjectRef(
            JavaVM::FindClass(className)->New({detail::ToJava(std::forward<A>(args))...}));
    }

    // R cannot be deduced, so the caller names it: Call<int32_t>("size") looks for a method
    // returning Int, while a plain Call looks for a void one. A wrong R ends in NoSuchMethodError,
    // not in a conversion.
    template <class R = void, class... A>
    R Call(const std::string& method, A&&... args) const {
        if (!object_)
            throw JavaException(
                "java.lang.NullPointerException",
                "Attempt to invoke method '" + method + "' on a null object reference");
        // Braces make the conversions run left to right; ordinary function arguments have no such
        // fixed order.
        JavaArgs list{detail::ToJava(std::forward<A>(args))...};
        JavaValue result = object_->Call(method, detail::ReturnType<R>(), list);
        if constexpr (!std::is_void_v<R>) return detail::FromJava<R>(result);
    }

    bool isNull() const { return object_ == nullptr; }
    const JavaObjectPtr& raw() const { return object_; }
    std::string className() const { return object_ ? object_->className() : std::string(); }

private:
    JavaObjectPtr object_;
};

// A Java class by name; java.lang.ClassNotFoundException when the VM has none.
class JavaClassRef {
public:
    // The name is resolved once, here. If another class later takes the name, this handle keeps
    // the old one, whose cleared tables make further calls throw.
    explicit JavaClassRef(const std::string& name) : class_(JavaVM::FindClass(name)) {}

    template <class R = void, class... A>
    R CallStatic(const std::string& method, A&&... args) const {
        JavaArgs list{detail::ToJava(std::forward<A>(args))...};
        JavaValue result = class_->CallStatic(method, detail::ReturnType<R>(), list);
        if constexpr (!std::is_void_v<R>) return detail::FromJava<R>(result);
    }

    template <class R>
    R GetStatic(const std::string& field) const {
        // The field must be declared with the very type R maps to: GetStatic<std::string> on an
        // Object field throws NoSuchFieldError.
        return detail::FromJava<R>(class_->GetStatic(field, detail::ReturnType<R>()));
    }

    template <class T>
    void SetStatic(const std::string& field, T&& value) const {
        class_->SetStatic(field, detail::ToJava(std::forward<T>(value)));
    }

    const std::string& name() const { return class_->name(); }

private:
    std::shared_ptr<JavaClass> class_;
};

namespace detail {

template <class T>
JavaValue ToJava(T&& value) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, JavaValue>) {
        return value;
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return JavaValue{};
    } else if constexpr (std::is_same_v<D, bool>) {
        return JavaValue(static_cast<bool>(value));
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        return JavaValue(std::string(value));
    } else if constexpr (std::is_same_v<std::decay_t<T>, const char*> ||
                         std::is_same_v<std::decay_t<T>, char*>) {
        // Literals need decay_t: "abc" arrives as a const char array of 4, which remove_cvref_t
        // leaves an array but decay_t turns into const char*.
        return JavaValue(static_cast<const char*>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D> && sizeof(D) == 4) {
        // Size and sign decide, not the type's name: long becomes Int where it has 4 bytes and
        // Long where it has 8. A uint32_t or an int16_t matches neither branch and ends as
        // Unknown.
        return JavaValue(static_cast<int32_t>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D> && sizeof(D) == 8) {
        return JavaValue(static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<D, float>) {
        return JavaValue(static_cast<float>(value));
    } else if constexpr (std::is_same_v<D, double>) {
        return JavaValue(static_cast<double>(value));
    } else if constexpr (std::is_same_v<D, JavaObjectRef>) {
        return JavaValue(value.raw());
    } else if constexpr (std::is_convertible_v<D, JavaObjectPtr>) {
        return JavaValue(JavaObjectPtr(value));
    } else if constexpr (std::is_convertible_v<D, JavaProxyPtr>) {
        // A shared_ptr to a class derived from JavaProxy, such as FunctionProxy, also lands here
        // through its conversion to the base pointer.
        return JavaValue(JavaProxyPtr(value));
    } else {
        // Java has no such type (unsigned numbers, chars, bytes, C++ objects): the call fails.
        return JavaValue::Unknown(TypeName(typeid(D)));
    }
}

// Of the two string results, the optional one tests for null first and gives nullopt, so use it
// where Java may return null. The final static_assert depends on R and therefore fires just when
// an unsupported result type is instantiated.
template <class R>
R FromJava(const JavaValue& v) {
    if constexpr (std::is_same_v<R, std::string>)
        return v.AsString();
    else if constexpr (std::is_same_v<R, std::optional<std::string>>)
        return v.isNull() ? std::nullopt : std::optional<std::string>(v.AsString());
    else if constexpr (std::is_same_v<R, bool>)
        return v.AsBool();
    else if constexpr (std::is_same_v<R, int32_t>)
        return v.AsInt();
    else if constexpr (std::is_same_v<R, int64_t>)
        return v.AsLong();
    else if constexpr (std::is_same_v<R, float>)
        return v.AsFloat();
    else if constexpr (std::is_same_v<R, double>)
        return v.AsDouble();
    else if constexpr (std::is_same_v<R, JavaProxyPtr>)
        return v.AsProxy();
    else if constexpr (std::is_same_v<R, JavaObjectPtr>)
        return v.AsObject();
    else if constexpr (std::is_same_v<R, JavaObjectRef>)
        return JavaObjectRef(v.AsObject());
    else
        static_assert(sizeof(R) == 0, "no Java type for this result");
}

}  // namespace detail
}  // namespace vorn::engine::java
