#include <algorithm>
#include <cstdint>

#include "position_masks.h"
#include "scratch_buffer.h"
#include "string_measures.h"

namespace vetak::sim {
namespace {

// The characters of `from` that find a partner in `in` within the window, in the
// order of `from`; each partner is taken once. Returns their number.
std::size_t matches(text from, text in, long window, char16_t* out, bool* taken) noexcept
{
    std::fill(taken, taken + in.size(), false);
    const long last = static_cast<long>(in.size()) - 1;
    std::size_t m = 0;
    for (long i = 0; i < static_cast<long>(from.size()); ++i) {
        const long lo = std::max(0L, i - window);
        const long hi = std::min(i + window, last);
        for (long j = lo; j <= hi; ++j) {
            if (!taken[j] && in[static_cast<std::size_t>(j)] == from[static_cast<std::size_t>(i)]) {
                taken[j] = true;
                out[m++] = from[static_cast<std::size_t>(i)];
                break;
            }
        }
    }
    return m;
}

// The same for a text `in` of at most 64 code units given by its position masks:
// the partner is the lowest free bit of the character's mask inside the window.
std::size_t matches_by_bits(text from, const position_masks& in, std::size_t in_size, long window,
                            char16_t* out) noexcept
{
    std::uint64_t taken = 0;
    const long last = static_cast<long>(in_size) - 1;
    std::size_t m = 0;
    for (long i = 0; i < static_cast<long>(from.size()); ++i) {
        const long lo = std::max(0L, i - window);
        const long hi = std::min(i + window, last);
        if (hi < lo)
            continue;
        const long width = hi - lo + 1;
        const std::uint64_t range = (width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1) << lo;
        const char16_t c = from[static_cast<std::size_t>(i)];
        const std::uint64_t free = in[c] & ~taken & range;
        if (free != 0) {
            taken |= free & (~free + 1);
            out[m++] = c;
        }
    }
    return m;
}

constexpr std::size_t bits_from_length = 16;

} // namespace

float jaro(text a, text b) noexcept
{
    if (a.empty() || b.empty())
        return 0.0f;
    // A longest text of one character gives a window of -1: nothing matches, so
    // two equal single characters score 0.
    const std::size_t longest = std::max(a.size(), b.size());
    const long window = static_cast<long>(longest / 2) - 1;
    scratch_buffer<char16_t> ma(a.size());
    scratch_buffer<char16_t> mb(b.size());
    std::size_t m = 0;
    std::size_t mb_count = 0;
    // Short texts are matched faster by scanning their small windows than by
    // building the bit tables first.
    if (longest >= bits_from_length && longest <= position_masks::max_length) {
        m = matches_by_bits(a, position_masks(b), b.size(), window, ma.data());
        if (m == 0)
            return 0.0f;
        mb_count = matches_by_bits(b, position_masks(a), a.size(), window, mb.data());
    } else {
        scratch_buffer<bool> taken(longest);
        m = matches(a, b, window, ma.data(), taken.data());
        if (m == 0)
            return 0.0f;
        mb_count = matches(b, a, window, mb.data(), taken.data());
    }

    // Both passes find the same number of matches (each is a largest matching
    // within windows of equal width); the bound only keeps the reads inside mb.
    std::size_t differing = 0;
    for (std::size_t k = 0; k < m; ++k)
        if (k >= mb_count || ma[k] != mb[k])
            ++differing;
    const double md = static_cast<double>(m);
    const double t = static_cast<double>(differing / 2);
    const double r = (md / static_cast<double>(a.size()) + md / static_cast<double>(b.size()) + (md - t) / md) / 3.0;
    return static_cast<float>(r);
}

float jarowinkler(text a, text b) noexcept
{
    if (a.empty() || b.empty())
        return 0.0f;
    const float j = jaro(a, b);
    if (j <= 0.7f || a[0] != b[0])
        return j;
    const std::size_t limit = std::min<std::size_t>({4, a.size(), b.size()});
    std::size_t l = 0;
    while (l < limit && a[l] == b[l])
        ++l;
    // The full prefix bonus is the single-precision constant 0.4.
    const double factor = l == 4 ? static_cast<double>(0.4f) : static_cast<double>(l) * 0.1;
    return static_cast<float>(static_cast<double>(j) + factor * (1.0 - static_cast<double>(j)));
}

} // namespace vetak::sim
