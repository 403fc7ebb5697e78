#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaValue.h"

namespace vorn::engine::java {

struct JavaCall {
    std::string className;
    std::string method;
    JavaArgs args;
    bool onJavaThread = false;  // made from one of the Java side's own threads
};

// What a simulated Java class was asked, in order. Any thread.
class CallLog {
public:
    void Add(JavaCall call);
    std::vector<JavaCall> All() const;
    std::vector<JavaCall> Of(const std::string& method) const;
    std::optional<JavaCall> Last(const std::string& method) const;
    int Count(const std::string& method) const;
    // Method names in call order.
    std::vector<std::string> Methods() const;
    // Waits (real time) until the method was called at least n times.
    bool WaitFor(const std::string& method, int n, double timeoutSeconds = 5.0) const;
    void Clear();

private:
    mutable vorn::Mutex mutex_;
    mutable vorn::CondVar changed_;
    std::vector<JavaCall> calls_ GUARDED_BY(mutex_);
};

// Shared behaviour of the simulated classes: every registered method records its call, and a
// test may script it to throw a Java exception or to return another value.
class SimulatedJavaClass : public std::enable_shared_from_this<SimulatedJavaClass> {
public:
    virtual ~SimulatedJavaClass() = default;

    CallLog& calls() { return calls_; }
    const CallLog& calls() const { return calls_; }

    // The method throws <exceptionClass>: <message> until accepted again.
    void Refuse(const std::string& method,
                const std::string& exceptionClass = "java.lang.RuntimeException",
                const std::string& message = "refused by the simulated Java side");
    void Accept(const std::string& method);
    // The method returns this value instead of its own.
    void SetReturn(const std::string& method, JavaValue value);

protected:
    using Body = std::function<JavaValue(const JavaArgs&)>;
    // Registers a method whose body runs after the call is recorded and the script applied.
    void Define(JavaClass& cls, const std::string& method, JavaType ret,
                std::vector<JavaType> params, Body body, bool isStatic);

private:
    JavaValue Run(const std::string& className, const std::string& method, const JavaArgs& args,
                  const Body& body);

    CallLog calls_;
    vorn::Mutex mutex_;
    std::map<std::string, std::pair<std::string, std::string>> refusals_ GUARDED_BY(mutex_);
    std::map<std::string, JavaValue> returns_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::java
