/*
 * Keeps the fields of one simulated object and forwards its method calls to its class, which
 * passes the object back to the body as self.
 */
#include "engine/java/JavaObject.h"

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaClass.h"

namespace vorn::engine::java {

JavaObject::JavaObject(std::shared_ptr<JavaClass> cls) : class_(std::move(cls)) {}

const std::string& JavaObject::className() const {
    return class_->name();
}

JavaValue JavaObject::Call(const std::string& method, JavaType ret, const JavaArgs& args) {
    // The field lock is not held here, so a body may use GetField and SetField on self.
    return class_->CallInstance(*this, method, ret, args);
}

JavaValue JavaObject::GetField(const std::string& field) const {
    vorn::MutexLock lock(mutex_);
    auto it = fields_.find(field);
    // An unset field reads as a default JavaValue rather than throwing.
    return it == fields_.end() ? JavaValue{} : it->second;
}

void JavaObject::SetField(const std::string& field, JavaValue value) {
    vorn::MutexLock lock(mutex_);
    fields_[field] = std::move(value);
}

}  // namespace vorn::engine::java
