#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace vorn::chat {

// Who a callable is, for removal from handler and watcher lists: the object it is bound to
// together with the operation it calls. Two delegates built separately for the same object
// and member function are equal; so are two built for the same free function, or for the
// same object and operation name. A plain callable without a name is its own identity,
// shared by its copies.
struct DelegateIdentity {
    const void* target = nullptr;
    const std::type_info* kind = nullptr;  // type of the function pointer, or of the callable
    std::array<unsigned char, 16> fn{};    // the pointer's bytes, or a unique number
    std::string operation;                 // the named form's operation

    bool operator==(const DelegateIdentity& o) const {
        return target == o.target && fn == o.fn && operation == o.operation &&
               (kind == o.kind || (kind && o.kind && *kind == *o.kind));
    }
};

namespace detail {

template <class P>
void CopyPointerBytes(std::array<unsigned char, 16>& out, const P& p) {
    static_assert(sizeof(P) <= 16, "function pointer wider than the identity");
    std::memcpy(out.data(), &p, sizeof(P));
}

inline uint64_t NextCallableId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

template <size_t Bytes, bool Signed>
struct SizedInteger;
template <>
struct SizedInteger<1, true> : std::type_identity<int8_t> {};
template <>
struct SizedInteger<1, false> : std::type_identity<uint8_t> {};
template <>
struct SizedInteger<2, true> : std::type_identity<int16_t> {};
template <>
struct SizedInteger<2, false> : std::type_identity<uint16_t> {};
template <>
struct SizedInteger<4, true> : std::type_identity<int32_t> {};
template <>
struct SizedInteger<4, false> : std::type_identity<uint32_t> {};
template <>
struct SizedInteger<8, true> : std::type_identity<int64_t> {};
template <>
struct SizedInteger<8, false> : std::type_identity<uint64_t> {};

template <class T>
inline constexpr bool kPlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

// The type an argument counts as on the buses: integers by width and signedness (long long
// and long are one 64-bit type, as the game's own types are), anything else as it is.
template <class T>
struct CanonicalArgType : std::type_identity<T> {};
template <class T>
    requires kPlainInteger<T>
struct CanonicalArgType<T> : SizedInteger<sizeof(T), std::is_signed_v<T>> {};

template <class T>
using CanonicalArg = typename CanonicalArgType<T>::type;

template <class... Args>
inline constexpr bool kCanonical = (std::is_same_v<Args, CanonicalArg<Args>> && ...);

// The argument as To: itself when it already is one, else converted.
template <class To, class From>
decltype(auto) As(const From& from) {
    if constexpr (std::is_same_v<To, From>)
        return (from);
    else
        return static_cast<To>(from);
}

}  // namespace detail

// A comparable callable with no result taking Args (plain value types) by const reference.
// Used by the event buses and the callback slots.
template <class... Args>
class Delegate {
    static_assert((std::is_same_v<Args, std::decay_t<Args>> && ...),
                  "handler argument types are plain value types (no references or const)");

public:
    using Function = std::function<void(const Args&...)>;

    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A free function; its address is its identity. A null pointer gives a null delegate.
    template <class R, class... P>
        requires std::is_invocable_v<R (*)(P...), const Args&...>
    Delegate(R (*fn)(P...)) {
        if (!fn) return;
        fn_ = [fn](const Args&... a) { fn(a...); };
        id_.kind = &typeid(fn);
        detail::CopyPointerBytes(id_.fn, fn);
    }

    // A member function bound to an object that outlives the delegate's use.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, T*, const Args&...>
    Delegate(T* target, M method) {
        if (!target || !method) return;
        fn_ = [target, method](const Args&... a) { (target->*method)(a...); };
        id_.target = target;
        id_.kind = &typeid(M);
        detail::CopyPointerBytes(id_.fn, method);
    }

    // Any callable under an explicit identity: the object it acts for and the name of the
    // operation, so that a callable built again for the same pair removes this one.
    template <class F>
        requires std::is_invocable_v<F&, const Args&...>
    Delegate(const void* target, std::string_view operation, F&& f) : fn_(std::forward<F>(f)) {
        if (!fn_) return;
        id_.target = target;
        id_.operation = std::string(operation);
    }

    // Any other callable; it equals only its own copies.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> &&
                 !std::is_pointer_v<std::decay_t<F>> && !std::is_null_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<F&, const Args&...>)
    Delegate(F&& f) : fn_(std::forward<F>(f)) {
        if (!fn_) return;
        id_.kind = &typeid(std::decay_t<F>);
        uint64_t n = detail::NextCallableId();
        detail::CopyPointerBytes(id_.fn, n);
    }

    // The same callable under the same identity, taking arguments of the same kinds (integers
    // of the same width and signedness).
    template <class... Other>
    Delegate<Other...> Rebind() const {
        static_assert(sizeof...(Other) == sizeof...(Args));
        Delegate<Other...> other;
        if (fn_) other.fn_ = [fn = fn_](const Other&... a) { fn(detail::As<Args>(a)...); };
        other.id_ = id_;
        return other;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const Args&... args) const { fn_(args...); }

    const DelegateIdentity& identity() const { return id_; }
    bool operator==(const Delegate& o) const {
        return static_cast<bool>(fn_) == static_cast<bool>(o.fn_) && id_ == o.id_;
    }
    bool operator==(std::nullptr_t) const { return !fn_; }

private:
    template <class...>
    friend class Delegate;

    Function fn_;
    DelegateIdentity id_;
};

template <class R, class... P>
Delegate(R (*)(P...)) -> Delegate<std::decay_t<P>...>;
template <class T, class R, class... P>
Delegate(T*, R (T::*)(P...)) -> Delegate<std::decay_t<P>...>;
template <class T, class R, class... P>
Delegate(T*, R (T::*)(P...) const) -> Delegate<std::decay_t<P>...>;

}  // namespace vorn::chat
