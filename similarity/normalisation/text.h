#pragma once

#include <cstddef>
#include <string_view>

#include "include/vetak32sim.h"

namespace vetak::sim {

using text = std::u16string_view;

// A C string from the interface; a null pointer is the empty text.
inline text text_of(const char16_t *s) noexcept {
    return s ? text(s) : text();
}

// A fixed-size text field of a record: up to its terminator, and never past its
// capacity when the host filled it to the last code unit.
template <std::size_t N>
inline text field_text(const char16_t (&field)[N]) noexcept {
    std::size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return text(field, n);
}

// Room a normalised or transliterated copy of a text of n code units needs,
// terminator included.
constexpr std::size_t normalized_capacity(std::size_t n) noexcept {
    return 2 * n + 1;
}

} // namespace vetak::sim
