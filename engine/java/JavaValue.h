#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace vorn::engine::java {

class JavaObject;
class JavaProxy;
using JavaObjectPtr = std::shared_ptr<JavaObject>;
using JavaProxyPtr = std::shared_ptr<JavaProxy>;

// The types a bridged call can carry. Void is only a return type; Unknown marks an argument
// the bridge could not convert (the call then fails as the Java side would fail it).
enum class JavaType { Void, String, Int, Long, Bool, Float, Double, Object, Proxy, Unknown };

const char* JavaTypeName(JavaType type);
// JNI descriptor of the type ("Ljava/lang/String;", "I", ...), for failure texts.
const char* JavaTypeDescriptor(JavaType type);

// A failure raised on the Java side (or by the bridge on its behalf), carrying the Java
// exception's class name. what() reads "<class>: <message>" as a Java stack trace starts.
class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, std::string message);
    const std::string& javaClass() const { return javaClass_; }
    const std::string& message() const { return message_; }

private:
    std::string javaClass_;
    std::string message_;
};

// One argument or result of a bridged call. Default-constructed it is Java null, which fits
// any reference parameter (String, Object, Proxy).
class JavaValue {
public:
    struct Unconvertible {
        std::string cppType;
    };

    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    JavaValue(const char* text);
    JavaValue(std::string text) : v_(std::move(text)) {}
    JavaValue(int32_t v) : v_(v) {}
    JavaValue(int64_t v) : v_(v) {}
    JavaValue(bool v) : v_(v) {}
    JavaValue(float v) : v_(v) {}
    JavaValue(double v) : v_(v) {}
    JavaValue(JavaObjectPtr o);
    JavaValue(JavaProxyPtr p);
    static JavaValue Unknown(std::string cppType);

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    // The value's own type; Void for null.
    JavaType type() const;

    // Reading as another type throws java.lang.ClassCastException; a null String reads "".
    std::string AsString() const;
    int32_t AsInt() const;
    int64_t AsLong() const;
    bool AsBool() const;
    float AsFloat() const;
    double AsDouble() const;
    JavaObjectPtr AsObject() const;
    JavaProxyPtr AsProxy() const;

    // For records and test failure output: texts quoted, null as null.
    std::string ToString() const;

private:
    std::variant<std::monostate, std::string, int32_t, int64_t, bool, float, double, JavaObjectPtr,
                 JavaProxyPtr, Unconvertible>
        v_;
};

using JavaArgs = std::vector<JavaValue>;

}  // namespace vorn::engine::java
