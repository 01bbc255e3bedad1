/*
 * Scores two normalised names from 0 to 1 through the name slot measure, and sorts how a shorter
 * name relates to a longer one by prefix. name_similarity settles empty and equal names first and
 * returns a slot score of at least name_certain as it is. Otherwise two multi-word names take the
 * better of that score and the multi-word measure, two single words keep the score, and a single
 * word against several words is tried against each of those words.
 */
#include "comparison/name_comparison.h"

#include <algorithm>

#include "comparison/score_limits.h"
#include "measures/function_slots.h"
#include "measures/string_measures.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

// The best match of one word of the long side for the whole short side, scaled
// by their length ratio so that a short word cannot pass for a long name.
float best_word_match(text long_side, text short_side, float start) noexcept {
    // Starting from the whole-name score keeps the result from falling below it; any raised value
    // is capped at name_certain.
    float result = start;
    std::size_t pos = 0;
    for (text word = next_word(long_side, pos); !word.empty(); word = next_word(long_side, pos)) {
        if (word.size() < 2 || word == u"und")
            continue;
        const std::size_t shorter = std::min(word.size(), short_side.size());
        const std::size_t longer = std::max(word.size(), short_side.size());
        // A four-letter word against a ten-letter name keeps only 0.4 of its measure value.
        const float v = static_cast<float>(slot_similarity(slot::name, word, short_side) *
                                           (static_cast<double>(shorter) / static_cast<double>(longer)));
        if (v > result)
            result = std::min(v, limits::name_certain);
    }
    return result;
}

bool initials_only(text name) noexcept {
    std::size_t pos = 0;
    for (text word = next_word(name, pos); !word.empty(); word = next_word(name, pos)) {
        if (word.size() > 1)
            return false;
    }
    return true;
}

} // namespace

name_crossing cross_names(text a, text b) noexcept {
    const text shorter = a.size() <= b.size() ? a : b;
    const text longer = a.size() <= b.size() ? b : a;
    if (initials_only(longer))
        return name_crossing::none;
    if (initials_only(shorter))
        return longer.starts_with(shorter) ? name_crossing::initial : name_crossing::none;
    // Neither side is made of initials alone here; equal lengths, no shared prefix, or a blank
    // right after the shorter give a whole crossing.
    if (shorter.size() == longer.size() || !longer.starts_with(shorter) || longer[shorter.size()] == u' ')
        return name_crossing::whole;
    // A cut is the shorter with one more character behind it, as "mueller" against "muellers".
    return longer.size() - shorter.size() == 1 ? name_crossing::cut : name_crossing::none;
}

float name_similarity(text a, text b) noexcept {
    return name_similarity(profiled_text{a}, profiled_text{b});
}

float name_similarity(profiled_text pa, profiled_text pb) noexcept {
    const text a = pa.s;
    const text b = pb.s;
    if (a.empty() || b.empty())
        return 0.0f;
    if (a == b)
        return 1.0f;
    const float r = slot_similarity(slot::name, pa, pb);
    if (r >= limits::name_certain)
        return r;

    // A profile's word count is used where there is one, so the text is counted only without it.
    const int words_a = pa.profile != nullptr ? pa.profile->words() : word_count(a);
    const int words_b = pb.profile != nullptr ? pb.profile->words() : word_count(b);
    if (words_a >= 2 && words_b >= 2)
        return std::max(r, slot_similarity(slot::multi_word_name, a, b));
    if (words_a < 2 && words_b < 2)
        return r;
    return words_a >= 2 ? best_word_match(a, b, r) : best_word_match(b, a, r);
}

} // namespace vetak::sim
