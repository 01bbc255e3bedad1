#pragma once

#include "measures/text_profile.h"
#include "normalisation/text.h"

namespace vetak::sim {

// Similarity of two normalised first names or last names, 0 to 1: word by word
// when one side has several words, so that "hans peter" and "hans" are close.
float name_similarity(text a, text b) noexcept;
// The same, faster for names that come with a profile.
float name_similarity(profiled_text a, profiled_text b) noexcept;

} // namespace vetak::sim
