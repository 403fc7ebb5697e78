#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "engine/java/JavaValue.h"

namespace vorn::engine::java {

// A C++ implementation of a Java interface, handed to the Java side as an argument. The Java
// side calls Invoke on its own threads; an implementation must be safe for that. A method the
// interface lacks, or arguments that do not fit it, are thrown back as Java exceptions.
class JavaProxy : public std::enable_shared_from_this<JavaProxy> {
public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    const std::string& interfaceName() const { return interfaceName_; }

    virtual JavaValue Invoke(const std::string& method, const JavaArgs& args) = 0;

protected:
    [[noreturn]] void NoSuchMethod(const std::string& method, const JavaArgs& args) const;
    // Throws unless the arguments fit the parameter types.
    void Expect(const std::string& method, const JavaArgs& args,
                std::initializer_list<JavaType> params) const;

private:
    std::string interfaceName_;
};

// A proxy made of one function per method, for tests and small listeners.
class FunctionProxy final : public JavaProxy {
public:
    using Fn = std::function<JavaValue(const JavaArgs&)>;
    explicit FunctionProxy(std::string interfaceName) : JavaProxy(std::move(interfaceName)) {}
    // Set up before the proxy is handed out.
    FunctionProxy& On(const std::string& method, Fn fn);
    JavaValue Invoke(const std::string& method, const JavaArgs& args) override;

private:
    std::map<std::string, Fn> methods_;
};

}  // namespace vorn::engine::java
