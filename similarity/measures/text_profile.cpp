#include "measures/text_profile.h"

#include <algorithm>

namespace vetak::sim {

void text_profile::build(text s) noexcept {
    ready_ = false;
    if (s.size() > max_length)
        return;
    positions_.fill(0);
    constexpr std::uint8_t space = common_character_indexes[' '];
    std::uint8_t previous = space;
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::uint8_t k = common_character_index(s[i]);
        if (k == no_common_character)
            return;
        positions_[k] |= std::uint64_t{1} << i;
        bigrams_[count++] = static_cast<std::uint16_t>(previous * common_character_count + k);
        previous = k;
    }
    bigrams_[count++] = static_cast<std::uint16_t>(previous * common_character_count + space);
    std::sort(bigrams_.begin(), bigrams_.begin() + count);
    bigram_count_ =
        static_cast<std::uint8_t>(std::unique(bigrams_.begin(), bigrams_.begin() + count) - bigrams_.begin());
    ready_ = true;
}

std::size_t text_profile::shared_bigrams(const text_profile &other) const noexcept {
    std::size_t shared = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < bigram_count_ && j < other.bigram_count_) {
        const std::uint16_t x = bigrams_[i];
        const std::uint16_t y = other.bigrams_[j];
        shared += x == y;
        i += x <= y;
        j += y <= x;
    }
    return shared;
}

} // namespace vetak::sim
