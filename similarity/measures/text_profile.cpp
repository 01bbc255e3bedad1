#include "measures/text_profile.h"

#include "measures/string_measures.h"

namespace vetak::sim {

void text_profile::build(text s) noexcept {
    // Only what the previous text set is cleared: two short names of a ring
    // slot set a few dozen entries, and clearing all of them each time cost
    // more than the rest of the profile.
    for (std::size_t i = 0; i < coded_; ++i)
        positions_[codes_[i]] = 0;
    for (std::size_t i = 0; i < bigram_count_; ++i)
        bigram_bits_[bigrams_[i] / 64] = 0;
    coded_ = 0;
    bigram_count_ = 0;
    at_least_ = {};
    ready_ = false;
    words_ = word_count(s);
    if (s.size() > max_length)
        return;
    constexpr std::uint8_t space = common_character_indexes[' '];
    std::uint8_t previous = space;
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::uint8_t k = common_character_index(s[i]);
        if (k == no_common_character)
            return;
        codes_[i] = k;
        coded_ = static_cast<std::uint8_t>(i + 1);
        const std::uint64_t bit = std::uint64_t{1} << k;
        const std::size_t seen = positions_[k] == 0 ? 0 : (at_least_[1] & bit) == 0 ? 1 : 2;
        at_least_[seen] |= bit;
        positions_[k] |= std::uint64_t{1} << i;
        bigrams_[count++] = static_cast<std::uint16_t>(previous * common_character_count + k);
        previous = k;
    }
    bigrams_[count++] = static_cast<std::uint16_t>(previous * common_character_count + space);
    // Repeats dropped by the bits: the first of each stays.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t key = bigrams_[i];
        std::uint64_t &word = bigram_bits_[key / 64];
        const std::uint64_t bit = std::uint64_t{1} << (key % 64);
        if ((word & bit) == 0) {
            word |= bit;
            bigrams_[distinct++] = key;
        }
    }
    bigram_count_ = static_cast<std::uint8_t>(distinct);
    ready_ = true;
}

std::size_t text_profile::shared_bigrams(const text_profile &other) const noexcept {
    std::size_t shared = 0;
    for (std::size_t i = 0; i < bigram_count_; ++i) {
        const std::uint16_t key = bigrams_[i];
        shared += (other.bigram_bits_[key / 64] >> (key % 64)) & 1;
    }
    return shared;
}

} // namespace vetak::sim
