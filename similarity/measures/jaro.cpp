#include <algorithm>
#include <cstdint>

#include "measures/position_masks.h"
#include "measures/string_measures.h"
#include "normalisation/scratch_buffer.h"

namespace vetak::sim {
namespace {

// Texts shorter than this are matched by scanning their small windows; longer
// ones (up to 64) through position masks, which pays off once windows are wide.
constexpr std::size_t bits_from_length = 16;

// The taken positions of a text of at most 64 code units.
struct taken_bits {
    std::uint64_t bits = 0;
    bool test(long j) const noexcept { return ((bits >> j) & 1) != 0; }
    void set(long j) noexcept { bits |= std::uint64_t{1} << j; }
};

// The taken positions of a longer text.
struct taken_flags {
    bool *flags;
    bool test(long j) const noexcept { return flags[j]; }
    void set(long j) noexcept { flags[j] = true; }
};

// The characters of `from` that find a partner in `in` within the window, in the
// order of `from`: the first position of `in` in the window with the same
// character that is not yet taken. Returns their number; taken holds the
// partners' positions.
template <typename Taken>
std::size_t matches_by_scan(text from, text in, long window, char16_t *out, Taken &taken) noexcept {
    const long last = static_cast<long>(in.size()) - 1;
    std::size_t m = 0;
    for (long i = 0; i < static_cast<long>(from.size()); ++i) {
        const char16_t c = from[static_cast<std::size_t>(i)];
        const long hi = std::min(i + window, last);
        for (long j = std::max(0L, i - window); j <= hi; ++j) {
            if (in[static_cast<std::size_t>(j)] == c && !taken.test(j)) {
                taken.set(j);
                out[m++] = c;
                break;
            }
        }
    }
    return m;
}

// The same for a text `in` of at most 64 code units given by its position masks:
// the partner is the lowest free bit of the character's mask inside the window.
std::size_t matches_by_bits(text from, const position_masks &in, std::size_t in_size, long window,
                            char16_t *out, std::uint64_t &taken) noexcept {
    taken = 0;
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

// The same for two profiled texts, by their character codes, without a branch
// per character. The window's bits are shifted along instead of computed from
// its ends: one step on, the window loses its lowest position (none while it
// still starts at 0) and gains the next; bits beyond the end of `in` are in
// no mask.
std::size_t matches_by_codes(const text_profile &from, std::size_t from_size, const text_profile &in,
                             long window, std::uint8_t *out, std::uint64_t &taken) noexcept {
    taken = 0;
    if (window < 0)
        return 0;
    // window <= 31 for texts of at most 64 code units: window + 1 bits fit.
    std::uint64_t range = (std::uint64_t{2} << window) - 1;
    std::size_t m = 0;
    for (long i = 0; i < static_cast<long>(from_size); ++i) {
        if (i > 0)
            range = (range << 1) | static_cast<std::uint64_t>(i <= window);
        const std::uint8_t k = from.code(static_cast<std::size_t>(i));
        const std::uint64_t free = in.positions_of(k) & ~taken & range;
        taken |= free & (~free + 1);
        out[m] = k;
        m += free != 0;
    }
    return m;
}

// Of the m matched characters of one text (ma, in order), how many differ
// from the other text's characters at the positions the pass took, in their
// order. Those are the characters the pass from the other side would match:
// for windows of equal width both greedy passes pair the same positions of
// each text, so one pass serves both sides.
template <typename Char, typename At>
std::size_t differing_from_taken(const Char *ma, std::uint64_t taken, At at) noexcept {
    std::size_t differing = 0;
    for (std::size_t k = 0; taken != 0; ++k, taken &= taken - 1)
        differing += ma[k] != at(static_cast<std::size_t>(__builtin_ctzll(taken)));
    return differing;
}

// Jaro of two texts of la and lb code units from their m > 0 matches, of which
// differing stand in another order.
float jaro_of_counts(std::size_t m, std::size_t differing, std::size_t la, std::size_t lb) noexcept {
    const double md = static_cast<double>(m);
    const double t = static_cast<double>(differing / 2);
    return static_cast<float>((md / static_cast<double>(la) + md / static_cast<double>(lb) + (md - t) / md) /
                              3.0);
}

// How far apart matching characters may stand. A longest text of one
// character gives a window of -1: nothing matches, so two equal single
// characters score 0.
long window_of(text a, text b) noexcept {
    return static_cast<long>(std::max(a.size(), b.size()) / 2) - 1;
}

// Jaro-Winkler from the Jaro similarity j of a and b (neither empty).
float with_prefix_bonus(text a, text b, float j) noexcept {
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

} // namespace

float jaro(text a, text b) noexcept {
    if (a.empty() || b.empty())
        return 0.0f;
    const std::size_t longest = std::max(a.size(), b.size());
    const long window = window_of(a, b);
    const auto of_b = [b](std::size_t j) { return b[j]; };
    if (longest < bits_from_length) {
        char16_t ma[bits_from_length];
        taken_bits taken;
        const std::size_t m = matches_by_scan(a, b, window, ma, taken);
        if (m == 0)
            return 0.0f;
        return jaro_of_counts(m, differing_from_taken(ma, taken.bits, of_b), a.size(), b.size());
    }
    scratch_buffer<char16_t> ma(a.size());
    if (longest <= position_masks::max_length) {
        std::uint64_t taken = 0;
        const std::size_t m = matches_by_bits(a, position_masks(b), b.size(), window, ma.data(), taken);
        if (m == 0)
            return 0.0f;
        return jaro_of_counts(m, differing_from_taken(ma.data(), taken, of_b), a.size(), b.size());
    }
    scratch_buffer<bool> flags(longest);
    std::fill(flags.data(), flags.data() + b.size(), false);
    taken_flags taken{flags.data()};
    const std::size_t m = matches_by_scan(a, b, window, ma.data(), taken);
    if (m == 0)
        return 0.0f;
    std::size_t differing = 0;
    for (std::size_t j = 0, k = 0; j < b.size(); ++j)
        if (flags[j])
            differing += ma[k++] != b[j];
    return jaro_of_counts(m, differing, a.size(), b.size());
}

float jaro(profiled_text a, profiled_text b) noexcept {
    if (!a.ready() || !b.ready())
        return jaro(a.s, b.s);
    if (a.s.empty() || b.s.empty())
        return 0.0f;
    const long window = window_of(a.s, b.s);
    // Matches and transpositions are the same from either side: the pass
    // runs over the shorter text.
    const bool a_shorter = a.s.size() <= b.s.size();
    const profiled_text &from = a_shorter ? a : b;
    const text_profile &in = *(a_shorter ? b : a).profile;
    std::uint8_t matched[text_profile::max_length];
    std::uint64_t taken = 0;
    const std::size_t m = matches_by_codes(*from.profile, from.s.size(), in, window, matched, taken);
    if (m == 0)
        return 0.0f;
    const std::size_t differing =
        differing_from_taken(matched, taken, [&in](std::size_t j) { return in.code(j); });
    return jaro_of_counts(m, differing, a.s.size(), b.s.size());
}

float jarowinkler(text a, text b) noexcept {
    if (a.empty() || b.empty())
        return 0.0f;
    return with_prefix_bonus(a, b, jaro(a, b));
}

float jarowinkler(profiled_text a, profiled_text b) noexcept {
    if (a.s.empty() || b.s.empty())
        return 0.0f;
    return with_prefix_bonus(a.s, b.s, jaro(a, b));
}

} // namespace vetak::sim
