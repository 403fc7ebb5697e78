#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaValue.h"

namespace vorn::engine::java {

// A Java class of the simulated Java side, known by its Java name ("com.qdzvorn.data.VornQDZ",
// "android.os.Build$VERSION"): static fields, static and instance methods with their
// signatures, and constructors. Calls are matched by name and argument types as JNI matches
// them; a miss is thrown as the Java exception JNI would raise. Any thread: the tables sit
// behind a reader-writer lock and method bodies run outside it.
class JavaClass : public std::enable_shared_from_this<JavaClass> {
public:
    using StaticFn = std::function<JavaValue(const JavaArgs&)>;
    using InstanceFn = std::function<JavaValue(JavaObject& self, const JavaArgs&)>;
    using ConstructorFn = std::function<void(JavaObject& self, const JavaArgs&)>;

    static std::shared_ptr<JavaClass> Create(std::string name);
    const std::string& name() const { return name_; }

    // Declares a static field of the given type with its value.
    JavaClass& StaticField(const std::string& field, JavaType type, JavaValue value = {});
    JavaClass& StaticMethod(const std::string& method, JavaType ret, std::vector<JavaType> params,
                            StaticFn fn);
    JavaClass& Method(const std::string& method, JavaType ret, std::vector<JavaType> params,
                      InstanceFn fn);
    JavaClass& Constructor(std::vector<JavaType> params, ConstructorFn fn);

    // The field read as the expected type (java.lang.NoSuchFieldError when it is not
    // declared with that type).
    JavaValue GetStatic(const std::string& field, JavaType expected) const;
    void SetStatic(const std::string& field, JavaValue value);

    JavaValue CallStatic(const std::string& method, JavaType ret, const JavaArgs& args) const;
    JavaValue CallInstance(JavaObject& self, const std::string& method, JavaType ret,
                           const JavaArgs& args) const;
    JavaObjectPtr New(const JavaArgs& args);

    // Forgets fields and methods, dropping what their bodies hold (the VM's reset).
    void Clear();

    // "(Ljava/lang/String;I)V" for the types.
    static std::string Signature(const std::vector<JavaType>& params, JavaType ret);

private:
    explicit JavaClass(std::string name) : name_(std::move(name)) {}

    struct Entry {
        bool isStatic;
        JavaType ret;
        std::vector<JavaType> params;
        StaticFn staticFn;
        InstanceFn instanceFn;
    };
    struct Field {
        JavaType type;
        JavaValue value;
    };

    Entry Find(const std::string& method, bool isStatic, JavaType ret, const JavaArgs& args) const;

    std::string name_;
    mutable vorn::SharedMutex mutex_;
    std::map<std::string, Field> fields_ GUARDED_BY(mutex_);
    std::multimap<std::string, Entry> methods_ GUARDED_BY(mutex_);
    std::vector<std::pair<std::vector<JavaType>, ConstructorFn>> constructors_ GUARDED_BY(mutex_);
};

// Checks one argument list against a parameter list as JNI does; throws for an argument the
// bridge could not convert (java.lang.IllegalArgumentException).
bool ArgumentsFit(const std::vector<JavaType>& params, const JavaArgs& args);

}  // namespace vorn::engine::java
