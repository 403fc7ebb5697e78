#pragma once

// The one shape of a failure inside the tree: a parser or a border answers a value or an
// Error (a code and a clear message), never an exception. The shapes the game sees (callback
// codes, optional answers) are built on it at the border.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorn {

struct Error {
    int code = -1;
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, Error>, "a Result holds a value or an Error");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
    static Result Fail(int code, std::string message) {
        return Result(Error{code, std::move(message)});
    }

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Only on ok(): reading the value of a failure is a caller fault.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    // Only on !ok().
    const Error& error() const& { return std::get<1>(state_); }
    Error&& error() && { return std::get<1>(std::move(state_)); }
    int code() const { return error().code; }
    const std::string& message() const { return error().message; }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}
    static Result Fail(int code, std::string message) {
        return Result(Error{code, std::move(message)});
    }

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    const Error& error() const& { return error_; }
    int code() const { return error_.code; }
    const std::string& message() const { return error_.message; }

private:
    Error error_;
    bool ok_ = true;
};

// Shorthand for the success of a Result<void>.
inline Result<void> Ok() {
    return {};
}

}  // namespace vorn
