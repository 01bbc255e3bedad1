#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/library_state.h"
#include "include/vetak32sim.h"
#include "measures/function_slots.h"
#include "measures/text_profile.h"

namespace vetak::sim {

namespace name_bound_detail {

// Set bits of a word, without a library call on processors the build does not
// assume to count them.
inline constexpr int set_bits(std::uint64_t x) noexcept {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Characters the two texts share, each as often as the rarer side has it (no
// measure matches more), or a little more where a character comes three times.
inline double shared_characters(const text_profile &a, const text_profile &b, std::size_t shorter) noexcept {
    if ((a.characters(2) & b.characters(2)) != 0)
        return static_cast<double>(shorter);
    return static_cast<double>(set_bits(a.characters(0) & b.characters(0)) +
                               set_bits(a.characters(1) & b.characters(1)));
}

// 1 / n for the lengths and bigram counts of profiled texts: a bound is asked
// for almost every pair, and dividing cost more than the rest of it.
inline constexpr std::size_t reciprocal_count = 2 * text_profile::max_length + 3;
consteval std::array<double, reciprocal_count> make_reciprocals() {
    std::array<double, reciprocal_count> r{};
    for (std::size_t n = 1; n < reciprocal_count; ++n)
        r[n] = 1.0 / static_cast<double>(n);
    return r;
}
inline constexpr std::array<double, reciprocal_count> reciprocal = make_reciprocals();

} // namespace name_bound_detail

// A cheap value that name_similarity(a, b) never exceeds, from the characters
// the two names share; 1 where it cannot tell (names of several words, texts
// without a ready profile, a name measure it does not know). Asked for
// almost every pair the scoring compares crosswise, so it is inline.
inline float name_similarity_bound(profiled_text pa, profiled_text pb) noexcept {
    using namespace name_bound_detail;
    if (!pa.ready() || !pb.ready() || pa.profile->words() > 1 || pb.profile->words() > 1)
        return 1.0f;
    // Most names of two people share few characters or none.
    if ((pa.profile->characters(0) & pb.profile->characters(0)) == 0)
        return 0.0f;
    const std::size_t la = pa.s.size();
    const std::size_t lb = pb.s.size();
    const double c = shared_characters(*pa.profile, *pb.profile, std::min(la, lb));
    // Jaro with every shared character matched and none transposed, and the
    // prefix bonus of Jaro-Winkler on top where it can be given.
    const auto jaro = [&] {
        return std::min(1.0, (c * (reciprocal[la] + reciprocal[lb]) + 1.0) * (1.0 / 3.0));
    };
    const auto winkler = [&] {
        const double j = jaro();
        if (j <= 0.7)
            return j;
        const std::size_t limit = std::min<std::size_t>({4, la, lb});
        std::size_t prefix = 0;
        while (prefix < limit && pa.s[prefix] == pb.s[prefix])
            ++prefix;
        return j + 0.1 * static_cast<double>(prefix) * (1.0 - j);
    };
    const auto levenshtein = [&] { return c * reciprocal[std::max(la, lb)]; };
    // A bigram both have ends in a shared character or is the last with the blank.
    const auto jaccard = [&] {
        const std::size_t na = pa.profile->bigram_count();
        const std::size_t nb = pb.profile->bigram_count();
        const std::size_t both = std::min({static_cast<std::size_t>(c) + 1, na, nb});
        return static_cast<double>(both) * reciprocal[na + nb - both];
    };
    double bound = 1.0;
    switch (state().slots[static_cast<std::size_t>(slot::name)]) {
    case SIM_FUNC_JACCARD:
        bound = jaccard();
        break;
    case SIM_FUNC_LEVENSHTEIN:
        bound = levenshtein();
        break;
    case SIM_FUNC_JARO:
        bound = jaro();
        break;
    case SIM_FUNC_JAROWINKLER:
        bound = winkler();
        break;
    case SIM_FUNC_JACCARD_LEVENSHTEIN:
        bound = std::max(jaccard(), levenshtein());
        break;
    case SIM_FUNC_JACCARD_JAROWINKLER:
        bound = std::max(jaccard(), winkler());
        break;
    default:
        break;
    }
    // Held a little above what the measures compute in single precision.
    return static_cast<float>(std::min(1.0, bound + 1e-4));
}

} // namespace vetak::sim
