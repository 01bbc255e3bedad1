/*
 * Scores two texts by the Jaccard ratio of their distinct character bigrams, with one space padded
 * at each end. bigram_set packs, sorts and deduplicates each text's bigrams into a scratch buffer,
 * and a merge walk over both sorted sets counts the shared bigrams and the size of their union.
 */
#include <algorithm>
#include <cstdint>

#include "scratch_buffer.h"
#include "string_measures.h"

namespace vetak::sim {
namespace {

// The distinct bigrams of " " + s + " ", each packed into 32 bits, sorted; returns
// their number.
std::size_t bigram_set(text s, std::uint32_t* out) noexcept
{
    auto at = [s](std::size_t i) -> std::uint32_t {
        // Positions 0 and size + 1 read as a space, so "ab" gives the three bigrams " a", "ab" and
        // "b ".
        return (i == 0 || i > s.size()) ? u' ' : s[i - 1];
    };
    const std::size_t n = s.size() + 1;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = (at(i) << 16) | at(i + 1);
    std::sort(out, out + n);
    return static_cast<std::size_t>(std::unique(out, out + n) - out);
}

} // namespace

float jaccard(text a, text b) noexcept
{
    if (a.empty() || b.empty())
        return 0.0f;
    scratch_buffer<std::uint32_t> sa(a.size() + 1);
    scratch_buffer<std::uint32_t> sb(b.size() + 1);
    const std::size_t na = bigram_set(a, sa.data());
    const std::size_t nb = bigram_set(b, sb.data());

    std::size_t i = 0, j = 0, common = 0, all = 0;
    while (i < na && j < nb) {
        if (sa[i] == sb[j]) {
            ++common;
            ++i;
            ++j;
        } else if (sa[i] < sb[j]) {
            ++i;
        } else {
            ++j;
        }
        ++all;
    }
    // Whatever one set still holds after the walk belongs to the union only. For example, "ab" and
    // "ac" share 1 of 5 bigrams, which gives 0.2.
    all += (na - i) + (nb - j);
    return static_cast<float>(static_cast<double>(common) / static_cast<double>(all));
}

} // namespace vetak::sim
