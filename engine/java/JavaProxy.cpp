/*
 * Dispatches calls from the Java side to C++ functions by method name, and turns a misfit into
 * NoSuchMethodError. Expect is for implementations that check their own arguments.
 */
#include "engine/java/JavaProxy.h"

#include <vector>

#include "engine/java/JavaClass.h"

namespace vorn::engine::java {

void JavaProxy::NoSuchMethod(const std::string& method, const JavaArgs& args) const {
    std::vector<JavaType> types;
    for (auto& a : args) types.push_back(a.type() == JavaType::Void ? JavaType::Object : a.type());
    // The call carries no return type, so the signature in the message is written as void.
    throw JavaException("java.lang.NoSuchMethodError",
                        "no method " + method + JavaClass::Signature(types, JavaType::Void) +
                            " in interface " + interfaceName_);
}

void JavaProxy::Expect(const std::string& method, const JavaArgs& args,
                       std::initializer_list<JavaType> params) const {
    if (!ArgumentsFit(std::vector<JavaType>(params), args)) NoSuchMethod(method, args);
}

FunctionProxy& FunctionProxy::On(const std::string& method, Fn fn) {
    methods_[method] = std::move(fn);
    return *this;
}

// Reads the map without a lock, which is why On must be finished before other threads can call.
// Argument types are left to the function.
JavaValue FunctionProxy::Invoke(const std::string& method, const JavaArgs& args) {
    auto it = methods_.find(method);
    if (it == methods_.end()) NoSuchMethod(method, args);
    return it->second(args);
}

}  // namespace vorn::engine::java
