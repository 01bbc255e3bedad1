#pragma once

#include <array>
#include <cstdint>

#include "measures/common_characters.h"
#include "normalisation/text.h"

namespace vetak::sim {

// For each character, the bit set of its positions in a text of at most 64 code
// units: the pattern table of the bit-vector measures. Normalised texts are made
// of a-z, 0-9 and the space, which get a direct table; any other character is
// looked up in a short list.
class position_masks {
public:
    static constexpr std::size_t max_length = 64;

    explicit position_masks(text s) noexcept {
        for (std::size_t i = 0; i < s.size(); ++i)
            add(s[i], std::uint64_t{1} << i);
    }

    std::uint64_t operator[](char16_t c) const noexcept {
        const std::uint8_t k = common_character_index(c);
        if (k != none)
            return (touched_ >> k) & 1 ? common_[k] : 0;
        for (std::size_t i = 0; i < other_count_; ++i)
            if (other_chars_[i] == c)
                return other_masks_[i];
        return 0;
    }

private:
    static constexpr std::uint8_t none = no_common_character;
    static constexpr std::size_t common_count = common_character_count;

    void add(char16_t c, std::uint64_t bit) noexcept {
        const std::uint8_t k = common_character_index(c);
        if (k != none) {
            // Entries are cleared when first touched: clearing the whole table
            // costs more than a short text's whole measure.
            if (((touched_ >> k) & 1) == 0) {
                touched_ |= std::uint64_t{1} << k;
                common_[k] = 0;
            }
            common_[k] |= bit;
            return;
        }
        for (std::size_t i = 0; i < other_count_; ++i)
            if (other_chars_[i] == c) {
                other_masks_[i] |= bit;
                return;
            }
        other_chars_[other_count_] = c;
        other_masks_[other_count_++] = bit;
    }

    static_assert(common_count <= 64);
    std::array<std::uint64_t, common_count> common_;
    std::uint64_t touched_ = 0;
    std::array<char16_t, max_length> other_chars_;
    std::array<std::uint64_t, max_length> other_masks_;
    std::size_t other_count_ = 0;
};

} // namespace vetak::sim
