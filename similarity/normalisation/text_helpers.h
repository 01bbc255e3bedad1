#pragma once

#include <optional>

#include "comparison/score_limits.h"
#include "normalisation/text.h"

namespace vetak::sim {

// Substring test in either direction, as the comparers use it for "one contains the other".
inline bool either_contains(text a, text b) noexcept {
    return a.find(b) != text::npos || b.find(a) != text::npos;
}

// The shorter of the two equals the beginning of the longer.
inline bool either_prefix(text a, text b) noexcept {
    return a.size() <= b.size() ? b.starts_with(a) : a.starts_with(b);
}

// What the whole texts already settle: equal is certain, one inside the other
// is a containment; otherwise the parts have to be compared.
inline std::optional<float> equal_or_contained(text a, text b) noexcept {
    if (a == b)
        return 1.0f;
    if (either_contains(a, b))
        return limits::contained;
    return std::nullopt;
}

// The next word of s from pos on (words are separated by spaces); pos moves past
// it. Empty when no word is left.
inline text next_word(text s, std::size_t &pos) noexcept {
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    const std::size_t begin = pos;
    while (pos < s.size() && s[pos] != u' ')
        ++pos;
    return s.substr(begin, pos - begin);
}

} // namespace vetak::sim
