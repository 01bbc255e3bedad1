#pragma once

#include "text.h"

namespace vetak::sim {

// Substring test in either direction, as the comparers use it for "one contains the other".
inline bool either_contains(text a, text b) noexcept
{
    return a.find(b) != text::npos || b.find(a) != text::npos;
}

// The shorter of the two equals the beginning of the longer.
inline bool either_prefix(text a, text b) noexcept
{
    return a.size() <= b.size() ? b.starts_with(a) : a.starts_with(b);
}

} // namespace vetak::sim
