#pragma once

#include <cstddef>
#include <cstdint>

#include "measures/position_masks.h"
#include "normalisation/text.h"

namespace vetak::sim {

// The distinct bigrams of " " + s + " " as sorted keys (first * count +
// second of their common character indexes), for a short word compared with
// many others: the Jaccard measure of two listed words is then one merge of
// two short lists instead of two bigram sets built on every call.
//
// Lists the keys of s into keys and returns their number, or 0 when s is
// empty, holds a character other than a-z, 0-9 and the space, or needs more
// than capacity keys (the text is then measured as usual).
std::size_t list_bigrams(text s, std::uint16_t *keys, std::size_t capacity) noexcept;

// A text with its listed bigrams; count 0 when it has no list.
struct listed_text {
    text s;
    const std::uint16_t *keys = nullptr;
    std::size_t count = 0;

    bool ready() const noexcept { return count != 0; }
};

// The same results as the measures of the plain texts, bit for bit.
float jaccard(listed_text a, listed_text b) noexcept;
float jaccard_levenshtein(listed_text a, listed_text b) noexcept;
float jaccard_jarowinkler(listed_text a, listed_text b) noexcept;

// The same as jaccard_levenshtein(a, b) for a word a of at most 64 code units
// given with its position masks, for a word measured against several others.
float jaccard_levenshtein(listed_text a, const position_masks &masks_a, listed_text b) noexcept;

} // namespace vetak::sim
