#pragma once

#include <array>
#include <cstdint>

namespace vetak::sim {

// The characters normalised texts are made of: a-z, 0-9 and the space. The
// measures give them small dense indexes for tables that are cheap to clear.
inline constexpr std::uint8_t no_common_character = 0xFF;
inline constexpr std::size_t common_character_count = 26 + 10 + 1;

constexpr std::array<std::uint8_t, 128> make_common_character_indexes() {
    std::array<std::uint8_t, 128> t{};
    t.fill(no_common_character);
    for (int c = 'a'; c <= 'z'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a');
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(26 + c - '0');
    t[' '] = 36;
    return t;
}

inline constexpr std::array<std::uint8_t, 128> common_character_indexes = make_common_character_indexes();

inline std::uint8_t common_character_index(char16_t c) noexcept {
    return c < common_character_indexes.size() ? common_character_indexes[c] : no_common_character;
}

} // namespace vetak::sim
