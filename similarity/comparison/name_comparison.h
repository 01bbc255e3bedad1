#pragma once

#include "measures/text_profile.h"
#include "normalisation/text.h"

namespace vetak::sim {

// Similarity of two normalised first names or last names, 0 to 1: word by word
// when one side has several words, so that "hans peter" and "hans" are close.
float name_similarity(text a, text b) noexcept;
// The same, faster for names that come with a profile.
float name_similarity(profiled_text a, profiled_text b) noexcept;

// How a name in one record's column stands to a name in the other's column
// where the two may have been entered the wrong way round. Says nothing about
// how similar they are; the measure decides that.
enum class name_crossing {
    whole,   // could be one name, typed alike or with a typo ("hans" and "hans peter" too)
    cut,     // one is the other short of its last letter ("voge" and "vogel")
    initial, // an initial that begins the other ("g" and "gotthilf")
    none,    // only the beginning of a longer name ("hans" and "hansen"), or initials on both sides
};
name_crossing cross_names(text a, text b) noexcept;

} // namespace vetak::sim
