#pragma once

#include <cstddef>
#include <span>

#include "normalisation/text.h"

namespace vetak::sim {

// A combining mark of U+0300 to U+036F (the marks of the Latin, Greek and
// Cyrillic letters), which a decomposed letter carries after its base. The
// one character of no class there (U+034F, a joiner) is none. Inline: the
// rules ask it of every letter they do not know.
inline bool is_combining_mark(char16_t c) noexcept {
    return c >= 0x0300 && c <= 0x036F && c != 0x034F;
}

// Writes src into dest with every base letter and the combining marks after it
// composed into the one letter that is canonically the same text (u + U+0308
// becomes ü, a + U+0323 + U+0302 becomes ậ), as far as the table holds such
// letters; what composes to nothing stays as written. Returns the length
// written, at most src.size(); dest needs that room and no terminator.
std::size_t compose(text src, std::span<char16_t> dest) noexcept;

} // namespace vetak::sim
