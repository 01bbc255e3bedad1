#pragma once

#include <array>
#include <cstdint>

#include "measures/common_characters.h"
#include "normalisation/text.h"

namespace vetak::sim {

// What the measures would otherwise derive from a text on every call: its
// distinct bigrams (of " " + text + " ") and the positions of each of its
// characters. Built once for a text compared many times. Only texts of
// common characters up to max_length code units get one; for any other text
// ready() is false and the measures derive what they need as usual. The
// number of words is kept for every text.
class text_profile {
public:
    static constexpr std::size_t max_length = 64;

    // Profiles s, or marks the profile not ready when s does not qualify.
    void build(text s) noexcept;

    bool ready() const noexcept { return ready_; }

    // word_count of the text, ready or not.
    int words() const noexcept { return words_; }

    // The positions of c in the text as bits; 0 for a character it lacks.
    std::uint64_t operator[](char16_t c) const noexcept {
        const std::uint8_t k = common_character_index(c);
        return k != no_common_character ? positions_[k] : 0;
    }

    // The text as small character codes, and the positions of a code.
    std::uint8_t code(std::size_t i) const noexcept { return codes_[i]; }
    std::uint64_t positions_of(std::uint8_t code) const noexcept { return positions_[code]; }

    std::size_t bigram_count() const noexcept { return bigram_count_; }

    // The characters of the text as bits of their codes: [0] those it has,
    // [1] those it has twice or more, [2] three times or more.
    std::uint64_t characters(std::size_t at_least) const noexcept { return at_least_[at_least]; }

    // The distinct bigrams both texts have.
    std::size_t shared_bigrams(const text_profile &other) const noexcept;

private:
    std::array<std::uint64_t, common_character_count> positions_{};
    std::array<std::uint8_t, max_length> codes_{};
    // Bigrams of two common characters as first * count + second: listed
    // without repeats, and as bits, so that sharing them is a look-up each.
    static constexpr std::size_t bigram_kinds = common_character_count * common_character_count;
    std::array<std::uint16_t, max_length + 1> bigrams_{};
    std::array<std::uint64_t, (bigram_kinds + 63) / 64> bigram_bits_{};
    static_assert(common_character_count <= 64, "a character is a bit of one word");
    std::array<std::uint64_t, 3> at_least_{};
    // Entries set by the last build, cleared by the next one: the positions
    // of codes_[0 .. coded_) and the words of the bits of the listed bigrams.
    std::uint8_t bigram_count_ = 0;
    std::uint8_t coded_ = 0;
    bool ready_ = false;
    int words_ = 0;
};

// A text with its profile, where it has one.
struct profiled_text {
    text s;
    const text_profile *profile = nullptr;

    bool ready() const noexcept { return profile != nullptr && profile->ready(); }
};

} // namespace vetak::sim
