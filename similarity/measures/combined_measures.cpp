/*
 * Combines Jaccard with Levenshtein or Jaro-Winkler for plain and profiled texts, keeping the
 * higher score, so either measure alone can rank a pair as close.
 */
#include <algorithm>

#include "measures/string_measures.h"

namespace vetak::sim {

float jaccard_levenshtein(text a, text b) noexcept {
    return std::max(jaccard(a, b), levenshtein_similarity(a, b));
}

float jaccard_jarowinkler(text a, text b) noexcept {
    return std::max(jaccard(a, b), jarowinkler(a, b));
}

float jaccard_levenshtein(profiled_text a, profiled_text b) noexcept {
    return std::max(jaccard(a, b), levenshtein_similarity(a, b));
}

float jaccard_jarowinkler(profiled_text a, profiled_text b) noexcept {
    return std::max(jaccard(a, b), jarowinkler(a, b));
}

} // namespace vetak::sim
