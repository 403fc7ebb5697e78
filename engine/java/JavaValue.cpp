/*
 * Carries one argument or result across the bridge as a tagged value, and supplies the type names
 * and the exception used when it is read wrongly. A constructor settles which variant alternative
 * is held, type() maps that alternative to a JavaType, and the As readers return the content or
 * throw through CastFailure. Reading is strict: only int to long and float to double widen, and
 * null is accepted just by the String, Object and Proxy readers.
 */
#include "engine/java/JavaValue.h"

#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"

namespace vorn::engine::java {

// With no default case, a compiler can warn when a new JavaType has no name here; the return after
// the switch covers values outside the enumerators.
const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::String:
            return "java.lang.String";
        case JavaType::Int:
            return "int";
        case JavaType::Long:
            return "long";
        case JavaType::Bool:
            return "boolean";
        case JavaType::Float:
            return "float";
        case JavaType::Double:
            return "double";
        case JavaType::Object:
            return "java.lang.Object";
        case JavaType::Proxy:
            return "java.lang.reflect.Proxy";
        case JavaType::Unknown:
            return "?";
    }
    return "?";
}

const char* JavaTypeDescriptor(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "V";
        case JavaType::String:
            return "Ljava/lang/String;";
        case JavaType::Int:
            return "I";
        case JavaType::Long:
            return "J";
        case JavaType::Bool:
            return "Z";
        case JavaType::Float:
            return "F";
        case JavaType::Double:
            return "D";
        case JavaType::Object:
            return "Ljava/lang/Object;";
        case JavaType::Proxy:
            return "Ljava/lang/reflect/Proxy;";
        case JavaType::Unknown:
            return "?";
    }
    return "?";
}

// The base is initialised before the members, so the what() text is built from both strings before
// they are moved away.
JavaException::JavaException(std::string javaClass, std::string message)
    : std::runtime_error(javaClass + ": " + message),
      javaClass_(std::move(javaClass)),
      message_(std::move(message)) {}

// A null pointer leaves the variant at monostate, so it becomes Java null rather than an empty
// string.
JavaValue::JavaValue(const char* text) {
    if (text) v_ = std::string(text);
}

// An empty pointer is kept as Java null, which is why ToString can dereference a held object
// without a check; the proxy constructor follows the same rule.
JavaValue::JavaValue(JavaObjectPtr o) {
    if (o) v_ = std::move(o);
}

JavaValue::JavaValue(JavaProxyPtr p) {
    if (p) v_ = std::move(p);
}

JavaValue JavaValue::Unknown(std::string cppType) {
    JavaValue v;
    v.v_ = Unconvertible{std::move(cppType)};
    return v;
}

// The case numbers are positions in the declaration of v_, so reordering or inserting an
// alternative there means renumbering here. Unconvertible sits at index 9 and reaches the default.
JavaType JavaValue::type() const {
    switch (v_.index()) {
        case 0:
            return JavaType::Void;
        case 1:
            return JavaType::String;
        case 2:
            return JavaType::Int;
        case 3:
            return JavaType::Long;
        case 4:
            return JavaType::Bool;
        case 5:
            return JavaType::Float;
        case 6:
            return JavaType::Double;
        case 7:
            return JavaType::Object;
        case 8:
            return JavaType::Proxy;
        default:
            return JavaType::Unknown;
    }
}

namespace {
// The noreturn mark lets the readers end on this call without a return value. AsInt on a string
// gives "java.lang.String cannot be cast to int"; on null the source type reads as void.
[[noreturn]] void CastFailure(JavaType from, JavaType to) {
    throw JavaException("java.lang.ClassCastException",
                        std::string(JavaTypeName(from)) + " cannot be cast to " + JavaTypeName(to));
}
}  // namespace

// Null and an empty string both come back empty, so a caller that must tell them apart asks isNull
// first.
std::string JavaValue::AsString() const {
    if (isNull()) return {};
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    CastFailure(type(), JavaType::String);
}

int32_t JavaValue::AsInt() const {
    if (auto* v = std::get_if<int32_t>(&v_)) return *v;
    CastFailure(type(), JavaType::Int);
}

int64_t JavaValue::AsLong() const {
    if (auto* v = std::get_if<int64_t>(&v_)) return *v;
    if (auto* v = std::get_if<int32_t>(&v_)) return *v;  // widening, as Java allows
    CastFailure(type(), JavaType::Long);
}

bool JavaValue::AsBool() const {
    if (auto* v = std::get_if<bool>(&v_)) return *v;
    CastFailure(type(), JavaType::Bool);
}

float JavaValue::AsFloat() const {
    if (auto* v = std::get_if<float>(&v_)) return *v;
    CastFailure(type(), JavaType::Float);
}

double JavaValue::AsDouble() const {
    if (auto* v = std::get_if<double>(&v_)) return *v;
    if (auto* v = std::get_if<float>(&v_)) return *v;
    CastFailure(type(), JavaType::Double);
}

JavaObjectPtr JavaValue::AsObject() const {
    if (isNull()) return nullptr;
    if (auto* v = std::get_if<JavaObjectPtr>(&v_)) return *v;
    CastFailure(type(), JavaType::Object);
}

JavaProxyPtr JavaValue::AsProxy() const {
    if (isNull()) return nullptr;
    if (auto* v = std::get_if<JavaProxyPtr>(&v_)) return *v;
    CastFailure(type(), JavaType::Proxy);
}

std::string JavaValue::ToString() const {
    switch (type()) {
        case JavaType::Void:
            return "null";
        case JavaType::String:
            return "\"" + std::get<std::string>(v_) + "\"";
        case JavaType::Int:
            return std::to_string(std::get<int32_t>(v_));
        case JavaType::Long:
            return std::to_string(std::get<int64_t>(v_)) + "L";
        case JavaType::Bool:
            return std::get<bool>(v_) ? "true" : "false";
        case JavaType::Float:
            return std::to_string(std::get<float>(v_)) + "f";
        case JavaType::Double:
            return std::to_string(std::get<double>(v_));
        case JavaType::Object:
            return std::get<JavaObjectPtr>(v_)->className() + "@object";
        case JavaType::Proxy:
            return std::get<JavaProxyPtr>(v_)->interfaceName() + "@proxy";
        case JavaType::Unknown:
            return "<" + std::get<Unconvertible>(v_).cppType + ">";
    }
    return "?";
}

}  // namespace vorn::engine::java
