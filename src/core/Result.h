#pragma once
// What an operation that can fail gives back: its value, or why it failed.
// Every such operation returns a Result, and every call site reads the right
// way round:
//
//     if (const auto saved = writeFileAtomically(path, bytes); !saved)
//         show(saved.error());
//
// The error type is a Russian reason (std::string) unless the caller must
// tell failures apart; then it is a small struct of a kind and a reason.
#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace velix::core {

// The failing side, so that `return Failure{reason};` converts to any Result.
template <class E> struct Failure { E error; };
template <class E> Failure(E) -> Failure<E>;

template <class T, class E = std::string> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class F>
    requires std::is_constructible_v<E, F&&> Result(Failure<F> failure)
        : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

  private:
    std::variant<T, E> state_;
};

// An operation that gives nothing back but can fail. `return {};` succeeds.
template <class E> class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    template <class F>
    requires std::is_constructible_v<E, F&&> Result(Failure<F> failure)
        : error_(std::move(failure.error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    const E& error() const {
        assert(!ok());
        return *error_;
    }

  private:
    std::optional<E> error_;
};

using Status = Result<void>;

} // namespace velix::core
