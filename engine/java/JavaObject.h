#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaValue.h"

namespace vorn::engine::java {

class JavaClass;

// An instance of a simulated Java class. Its instance fields are guarded by its own lock;
// methods are those of its class.
class JavaObject : public std::enable_shared_from_this<JavaObject> {
public:
    explicit JavaObject(std::shared_ptr<JavaClass> cls);

    const std::string& className() const;
    const std::shared_ptr<JavaClass>& javaClass() const { return class_; }

    JavaValue Call(const std::string& method, JavaType ret, const JavaArgs& args);

    JavaValue GetField(const std::string& field) const;
    void SetField(const std::string& field, JavaValue value);

private:
    std::shared_ptr<JavaClass> class_;
    mutable vorn::Mutex mutex_;
    std::map<std::string, JavaValue> fields_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::java
