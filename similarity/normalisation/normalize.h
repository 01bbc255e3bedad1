#pragma once

#include <cstddef>
#include <span>

#include "normalisation/text.h"

namespace vetak::sim {

// Writes the normal form of src for an attribute type (SIM_ATTR_...) into dest
// and terminates it; returns the length written. dest must hold
// normalized_capacity(src.size()) code units.
std::size_t normalize(text src, int type, std::span<char16_t> dest) noexcept;

// Writes src with every character of the transliteration table replaced into
// dest and terminates it (same room as normalize); returns the length written.
std::size_t transliterate(text src, std::span<char16_t> dest) noexcept;

// The one or two lower-case letters that replace c, or an empty text when c is
// not in the transliteration table.
text transliteration_of(char16_t c) noexcept;

// The 21 characters that normalisation turns into word separators.
bool is_separator(char16_t c) noexcept;

} // namespace vetak::sim
