#pragma once

#include "measures/text_profile.h"
#include "normalisation/text.h"

namespace vetak::sim {

// Similarity of two normalised first names or last names, 0 to 1: word by word
// when one side has several words, so that "hans peter" and "hans" are close.
float name_similarity(text a, text b) noexcept;
// The same, faster for names that come with a profile.
float name_similarity(profiled_text a, profiled_text b) noexcept;

// Whether two normalised names could be one name, typed alike or with a typo:
// neither is made of initials only ("h", "h p") and neither is only the
// beginning of the other ("hans" and "hansen"; "hans" and "hans peter" are a
// whole word of it). Says nothing about how similar they are.
bool same_whole_name(text a, text b) noexcept;

} // namespace vetak::sim
