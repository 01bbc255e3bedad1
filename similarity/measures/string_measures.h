#pragma once

#include "measures/position_masks.h"
#include "measures/text_profile.h"
#include "normalisation/text.h"

// The string measures. One family: two texts, compared code unit by code unit
// without case folding, similarity in [0, 1] as single precision (0 when either
// text is empty). Computed in double and rounded once at the end. No state, no
// heap allocation for texts up to the record capacities, any thread.
namespace vetak::sim {

float jaccard(text a, text b) noexcept;
float jaro(text a, text b) noexcept;
float jarowinkler(text a, text b) noexcept;
float levenshtein_similarity(text a, text b) noexcept;
float monge_elkan(text a, text b) noexcept;
float jaccard_levenshtein(text a, text b) noexcept;
float jaccard_jarowinkler(text a, text b) noexcept;

// The same measures of texts that may come with a profile: the same results,
// found faster where both texts have one.
float jaccard(profiled_text a, profiled_text b) noexcept;
float jaro(profiled_text a, profiled_text b) noexcept;
float jarowinkler(profiled_text a, profiled_text b) noexcept;
float levenshtein_similarity(profiled_text a, profiled_text b) noexcept;
float jaccard_levenshtein(profiled_text a, profiled_text b) noexcept;
float jaccard_jarowinkler(profiled_text a, profiled_text b) noexcept;
float monge_elkan(profiled_text a, profiled_text b) noexcept;

// levenshtein_similarity(a, b) for a text a of at most 64 code units given with
// its position masks: the distance is symmetric, so a may be the longer text.
float levenshtein_similarity(text a, const position_masks &masks_a, text b) noexcept;

// Optimal string alignment distance (unit costs, adjacent transpositions); -1
// when either text is empty.
int levenshtein_distance(text a, text b) noexcept;

// 0 for an empty text, else 1 plus the spaces standing before the last code
// unit: the number of words of a normalised text.
int word_count(text s) noexcept;

} // namespace vetak::sim
