#pragma once

#include <cstring>
#include <type_traits>

namespace qlon
{
// The bits of a value read as a value of another type of the same size, without the
// undefined behaviour of a pointer cast.
template <typename To, typename From>
To bitCast (From value) noexcept
{
    static_assert (sizeof (To) == sizeof (From));
    static_assert (std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);

    To result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}
} // namespace qlon
