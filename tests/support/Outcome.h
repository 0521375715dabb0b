#pragma once
// Results as tests compare them: the kind of failure, or none.
#include "core/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velix::testing {

// What a result came to, in a table of cases.
inline constexpr std::nullopt_t NoFailure = std::nullopt;

template <class T, class E>
std::optional<std::remove_cvref_t<decltype(std::declval<const E&>().kind)>>
failureKind(const core::Result<T, E>& result) {
    if (result)
        return std::nullopt;
    return result.error().kind;
}

// The value of a result that succeeded, else fallback.
template <class T, class E> T valueOr(const core::Result<T, E>& result, T fallback = T{}) {
    return result ? result.value() : fallback;
}

// The reason a failed result gives, or whenOk when it succeeded; an
// assertion on it shows the reason when it fails.
template <class T, class E>
std::string reasonOf(const core::Result<T, E>& result, std::string_view whenOk = "") {
    if (result)
        return std::string(whenOk);
    if constexpr (std::is_convertible_v<E, std::string>)
        return result.error();
    else
        return result.error().reason;
}

} // namespace velix::testing
