/*
 * Holds the member tables of a simulated Java class and resolves calls against them. Declarations
 * fill the tables under the writer lock; a call goes through Find, or through the constructor scan
 * in New, which tests candidates with ArgumentsFit under the reader lock and copies the match out.
 * The copied function runs after the lock is released, so a body may call or declare members of
 * the same class. Clear empties the tables, after which objects still holding the class get
 * NoSuchMethodError from their calls.
 */
#include "engine/java/JavaClass.h"

#include <algorithm>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaObject.h"

namespace vorn::engine::java {
namespace {

// Apart from null and a Proxy passed as an Object, types must be equal. An Int does not widen to a
// Long parameter, and a String does not fit an Object one.
bool Fits(JavaType param, const JavaValue& arg) {
    JavaType t = arg.type();
    if (t == JavaType::Void) {  // null fits every reference
        return param == JavaType::String || param == JavaType::Object || param == JavaType::Proxy;
    }
    if (param == JavaType::Object) return t == JavaType::Object || t == JavaType::Proxy;
    return t == param;
}

// Gives the JNI form for error texts: "java.lang.Exception" becomes "Ljava/lang/Exception;".
std::string Descriptor(const std::string& className) {
    std::string d = "L" + className + ";";
    std::replace(d.begin(), d.end(), '.', '/');
    return d;
}

// A null argument carries no class of its own, so the error text shows it as Object.
std::vector<JavaType> TypesOf(const JavaArgs& args) {
    std::vector<JavaType> types;
    types.reserve(args.size());
    for (auto& a : args) types.push_back(a.type() == JavaType::Void ? JavaType::Object : a.type());
    return types;
}

}  // namespace

bool ArgumentsFit(const std::vector<JavaType>& params, const JavaArgs& args) {
    // Runs before the count is compared, so an unconvertible argument is reported even when the
    // number of arguments is wrong too.
    for (auto& a : args)
        if (a.type() == JavaType::Unknown)
            throw JavaException("java.lang.IllegalArgumentException",
                                "JNI: Unknown argument type '" + a.ToString() + "'");
    if (params.size() != args.size()) return false;
    for (size_t i = 0; i < params.size(); ++i)
        if (!Fits(params[i], args[i])) return false;
    return true;
}

std::shared_ptr<JavaClass> JavaClass::Create(std::string name) {
    return std::shared_ptr<JavaClass>(new JavaClass(std::move(name)));
}

std::string JavaClass::Signature(const std::vector<JavaType>& params, JavaType ret) {
    std::string s = "(";
    for (auto p : params) s += JavaTypeDescriptor(p);
    s += ")";
    s += JavaTypeDescriptor(ret);
    return s;
}

JavaClass& JavaClass::StaticField(const std::string& field, JavaType type, JavaValue value) {
    vorn::WriterLock lock(mutex_);
    // Declaring a field again replaces its type and value, unlike methods, which pile up as
    // overloads.
    fields_[field] = Field{type, std::move(value)};
    return *this;
}

JavaClass& JavaClass::StaticMethod(const std::string& method, JavaType ret,
                                   std::vector<JavaType> params, StaticFn fn) {
    vorn::WriterLock lock(mutex_);
    // The multimap keeps equal names in the order declared. A second method with the same
    // signature is stored, but the first one keeps answering.
    methods_.emplace(method, Entry{true, ret, std::move(params), std::move(fn), nullptr});
    return *this;
}

JavaClass& JavaClass::Method(const std::string& method, JavaType ret, std::vector<JavaType> params,
                             InstanceFn fn) {
    vorn::WriterLock lock(mutex_);
    methods_.emplace(method, Entry{false, ret, std::move(params), nullptr, std::move(fn)});
    return *this;
}

JavaClass& JavaClass::Constructor(std::vector<JavaType> params, ConstructorFn fn) {
    vorn::WriterLock lock(mutex_);
    constructors_.emplace_back(std::move(params), std::move(fn));
    return *this;
}

JavaValue JavaClass::GetStatic(const std::string& field, JavaType expected) const {
    vorn::ReaderLock lock(mutex_);
    auto it = fields_.find(field);
    // A missing field and one declared with another type give the same error, as the type is part
    // of the lookup.
    if (it == fields_.end() || it->second.type != expected)
        throw JavaException("java.lang.NoSuchFieldError",
                            "no \"" + std::string(JavaTypeDescriptor(expected)) + "\" field \"" +
                                field + "\" in class \"" + Descriptor(name_) +
                                "\" or its superclasses");
    return it->second.value;
}

void JavaClass::SetStatic(const std::string& field, JavaValue value) {
    vorn::WriterLock lock(mutex_);
    auto it = fields_.find(field);
    if (it == fields_.end())
        throw JavaException("java.lang.NoSuchFieldError",
                            "no field \"" + field + "\" in class \"" + Descriptor(name_) + "\"");
    // The declared type stays as it was, and GetStatic goes on comparing against that.
    it->second.value = std::move(value);
}

// The first overload that fits wins; there is no ranking. With f(String) declared before
// f(Object), a null argument picks f(String). The entry is returned by value, so it outlives the
// lock and a later Clear.
JavaClass::Entry JavaClass::Find(const std::string& method, bool isStatic, JavaType ret,
                                 const JavaArgs& args) const {
    vorn::ReaderLock lock(mutex_);
    auto [from, to] = methods_.equal_range(method);
    for (auto it = from; it != to; ++it) {
        const Entry& e = it->second;
        if (e.isStatic == isStatic && e.ret == ret && ArgumentsFit(e.params, args)) return e;
    }
    // When no overload had the right name, kind and return type, the loop has not looked at the
    // arguments. This call is made for its throw; its result does not matter.
    ArgumentsFit({}, args);  // an unconvertible argument is reported as such
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string(isStatic ? "no static method \"" : "no non-static method \"") +
                            Descriptor(name_) + "." + method + Signature(TypesOf(args), ret) +
                            "\"");
}

JavaValue JavaClass::CallStatic(const std::string& method, JavaType ret,
                                const JavaArgs& args) const {
    // The temporary Entry lives until the end of this statement, which keeps the function and its
    // captures alive throughout the call.
    return Find(method, true, ret, args).staticFn(args);
}

JavaValue JavaClass::CallInstance(JavaObject& self, const std::string& method, JavaType ret,
                                  const JavaArgs& args) const {
    return Find(method, false, ret, args).instanceFn(self, args);
}

JavaObjectPtr JavaClass::New(const JavaArgs& args) {
    ConstructorFn ctor;
    // Kept apart from ctor because a constructor may be declared with an empty function: that is a
    // match without a body, not a missing constructor.
    bool found = false;
    {
        vorn::ReaderLock lock(mutex_);
        for (auto& [params, fn] : constructors_) {
            if (ArgumentsFit(params, args)) {
                ctor = fn;
                found = true;
                break;
            }
        }
    }
    if (!found)
        throw JavaException("java.lang.NoSuchMethodError",
                            "no constructor \"" + Descriptor(name_) + ".<init>" +
                                Signature(TypesOf(args), JavaType::Void) + "\"");
    // The object shares ownership of its class. shared_from_this needs a shared_ptr owner, which
    // Create supplies, being the way in past the private constructor.
    auto obj = std::make_shared<JavaObject>(shared_from_this());
    if (ctor) ctor(*obj, args);
    return obj;
}

// Swapping into locals empties the tables in one step under the lock. It also breaks ownership
// cycles, where a method body holds an object that in turn holds this class.
void JavaClass::Clear() {
    decltype(fields_) fields;
    decltype(methods_) methods;
    decltype(constructors_) constructors;
    {
        vorn::WriterLock lock(mutex_);
        fields.swap(fields_);
        methods.swap(methods_);
        constructors.swap(constructors_);
    }
    // Released here, outside the lock: their bodies may own objects of this class.
}

}  // namespace vorn::engine::java
