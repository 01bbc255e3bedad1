#include <algorithm>
#include <cstdint>
#include <utility>

#include "measures/position_masks.h"
#include "measures/string_measures.h"
#include "normalisation/scratch_buffer.h"

namespace vetak::sim {
namespace {

// Optimal string alignment distance by bit vectors (Hyyrö 2003): one column of
// the table per character of `other` (any length), `pattern` (1 to 64 code
// units) as the position masks of its characters (a position_masks or a
// text_profile).
template <typename Masks>
int distance_by_bits(const Masks &masks, text pattern, text other) noexcept {
    std::uint64_t vp = ~std::uint64_t{0};
    std::uint64_t vn = 0;
    std::uint64_t d0 = 0;
    std::uint64_t previous_pm = 0;
    const std::uint64_t last = std::uint64_t{1} << (pattern.size() - 1);
    int distance = static_cast<int>(pattern.size());
    for (char16_t c : other) {
        const std::uint64_t pm = masks[c];
        const std::uint64_t transposed = (((~d0) & pm) << 1) & previous_pm;
        d0 = (((pm & vp) + vp) ^ vp) | pm | vn | transposed;
        std::uint64_t hp = vn | ~(d0 | vp);
        std::uint64_t hn = d0 & vp;
        distance += (hp & last) != 0;
        distance -= (hn & last) != 0;
        hp = (hp << 1) | 1;
        hn = hn << 1;
        vp = hn | ~(d0 | hp);
        vn = hp & d0;
        previous_pm = pm;
    }
    return distance;
}

// The same distance row by row, for texts longer than a bit vector: three rows
// (two back for a transposition) over the shorter text instead of the table.
int distance_by_rows(text shorter, text longer) noexcept {
    const std::size_t lb = shorter.size();
    scratch_buffer<int, 3 * 512> rows(3 * (lb + 1));
    int *before = rows.data();         // row i - 2
    int *previous = before + (lb + 1); // row i - 1
    int *current = previous + (lb + 1);
    for (std::size_t j = 0; j <= lb; ++j)
        previous[j] = static_cast<int>(j);

    for (std::size_t i = 1; i <= longer.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= lb; ++j) {
            const int cost = longer[i - 1] == shorter[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i >= 2 && j >= 2 && longer[i - 1] == shorter[j - 2] && longer[i - 2] == shorter[j - 1])
                d = std::min(d, before[j - 2] + 1);
            current[j] = d;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[lb];
}

float similarity_of(int distance, text a, text b) noexcept {
    const double d = distance;
    return static_cast<float>(1.0 - d / static_cast<double>(std::max(a.size(), b.size())));
}

} // namespace

int levenshtein_distance(text a, text b) noexcept {
    if (a.empty() || b.empty())
        return -1;
    // The distance is symmetric, so the work runs over the shorter text.
    if (a.size() < b.size())
        std::swap(a, b);
    return b.size() <= position_masks::max_length ? distance_by_bits(position_masks(b), b, a)
                                                  : distance_by_rows(b, a);
}

float levenshtein_similarity(text a, text b) noexcept {
    if (a.empty() || b.empty())
        return 0.0f;
    return similarity_of(levenshtein_distance(a, b), a, b);
}

float levenshtein_similarity(text a, const position_masks &masks_a, text b) noexcept {
    if (a.empty() || b.empty())
        return 0.0f;
    return similarity_of(distance_by_bits(masks_a, a, b), a, b);
}

float levenshtein_similarity(profiled_text a, profiled_text b) noexcept {
    if (a.s.empty() || b.s.empty())
        return 0.0f;
    // The shorter text's masks, taken as levenshtein_distance takes them.
    const profiled_text &shorter = a.s.size() < b.s.size() ? a : b;
    const profiled_text &longer = a.s.size() < b.s.size() ? b : a;
    if (!shorter.ready())
        return levenshtein_similarity(a.s, b.s);
    return similarity_of(distance_by_bits(*shorter.profile, shorter.s, longer.s), a.s, b.s);
}

} // namespace vetak::sim
