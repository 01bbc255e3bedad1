/*
 * Turns a short word into a sorted list of its distinct bigram keys, and combines the Jaccard
 * measure of two listed texts with a character measure of their plain texts. A listed_text with
 * count 0 gets its Jaccard measure from the plain texts instead.
 */
#include "measures/bigram_list.h"

#include <algorithm>

#include "measures/common_characters.h"
#include "measures/string_measures.h"

namespace vetak::sim {

std::size_t list_bigrams(text s, std::uint16_t *keys, std::size_t capacity) noexcept {
    // A text of n code units has n + 1 bigrams once padded with spaces, so capacity must cover all
    // of them before duplicates drop out.
    if (s.empty() || s.size() + 1 > capacity)
        return 0;
    constexpr std::uint8_t space = common_character_indexes[' '];
    std::uint8_t previous = space;
    std::size_t count = 0;
    const auto add = [&](std::uint8_t k) {
        // For "ab", the keys are " a" = 36 * 37 + 0 = 1332, "ab" = 1 and "b " = 1 * 37 + 36 = 73,
        // stored in the order 1, 73, 1332.
        const auto key = static_cast<std::uint16_t>(previous * common_character_count + k);
        // Insertion into the sorted list: words are short.
        std::size_t at = count;
        while (at > 0 && keys[at - 1] > key)
            --at;
        if (at > 0 && keys[at - 1] == key)
            return;
        std::copy_backward(keys + at, keys + count, keys + count + 1);
        keys[at] = key;
        ++count;
    };
    for (const char16_t c : s) {
        const std::uint8_t k = common_character_index(c);
        // Keys already written stay in the buffer, but the returned 0 marks the text as having no
        // list.
        if (k == no_common_character)
            return 0;
        add(k);
        previous = k;
    }
    add(space);
    return count;
}

float jaccard_levenshtein(listed_text a, listed_text b) noexcept {
    return std::max(jaccard(a, b), levenshtein_similarity(a.s, b.s));
}

float jaccard_levenshtein(listed_text a, const position_masks &masks_a, listed_text b) noexcept {
    return std::max(jaccard(a, b), levenshtein_similarity(a.s, masks_a, b.s));
}

float jaccard_jarowinkler(listed_text a, listed_text b) noexcept {
    return std::max(jaccard(a, b), jarowinkler(a.s, b.s));
}

} // namespace vetak::sim
