#include "comparison/name_comparison.h"

#include <algorithm>
#include <cstdint>

#include "comparison/score_limits.h"
#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "measures/string_measures.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

// The best match of one word of the long side for the whole short side, scaled
// by their length ratio so that a short word cannot pass for a long name.
float best_word_match(text long_side, text short_side, float start) noexcept {
    float result = start;
    std::size_t pos = 0;
    for (text word = next_word(long_side, pos); !word.empty(); word = next_word(long_side, pos)) {
        if (word.size() < 2 || word == u"und")
            continue;
        const std::size_t shorter = std::min(word.size(), short_side.size());
        const std::size_t longer = std::max(word.size(), short_side.size());
        const float v = static_cast<float>(slot_similarity(slot::name, word, short_side) *
                                           (static_cast<double>(shorter) / static_cast<double>(longer)));
        if (v > result)
            result = std::min(v, limits::name_certain);
    }
    return result;
}

} // namespace

float name_similarity(text a, text b) noexcept {
    return name_similarity(profiled_text{a}, profiled_text{b});
}

float name_similarity(profiled_text pa, profiled_text pb) noexcept {
    const text a = pa.s;
    const text b = pb.s;
    if (a.empty() || b.empty())
        return 0.0f;
    if (a == b)
        return 1.0f;
    const float r = slot_similarity(slot::name, pa, pb);
    if (r >= limits::name_certain)
        return r;

    const int words_a = pa.profile != nullptr ? pa.profile->words() : word_count(a);
    const int words_b = pb.profile != nullptr ? pb.profile->words() : word_count(b);
    if (words_a >= 2 && words_b >= 2)
        return std::max(r, slot_similarity(slot::multi_word_name, a, b));
    if (words_a < 2 && words_b < 2)
        return r;
    return words_a >= 2 ? best_word_match(a, b, r) : best_word_match(b, a, r);
}

namespace {

// Set bits of a word, without a library call on processors the build does not
// assume to count them.
constexpr int set_bits(std::uint64_t x) noexcept {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Characters the two texts share, each as often as the rarer side has it (no
// measure matches more), or a little more where a character comes three times.
double shared_characters(const text_profile &a, const text_profile &b, std::size_t shorter) noexcept {
    if ((a.characters(2) & b.characters(2)) != 0)
        return static_cast<double>(shorter);
    return static_cast<double>(set_bits(a.characters(0) & b.characters(0)) +
                               set_bits(a.characters(1) & b.characters(1)));
}

} // namespace

float name_similarity_bound(profiled_text pa, profiled_text pb) noexcept {
    if (!pa.ready() || !pb.ready() || pa.profile->words() > 1 || pb.profile->words() > 1)
        return 1.0f;
    const double la = static_cast<double>(pa.s.size());
    const double lb = static_cast<double>(pb.s.size());
    const double c = shared_characters(*pa.profile, *pb.profile, std::min(pa.s.size(), pb.s.size()));
    if (c == 0.0)
        return 0.0f;
    // Jaro with every shared character matched and none transposed, and the
    // prefix bonus of Jaro-Winkler on top where it can be given.
    const auto jaro = [&] { return std::min(1.0, (c / la + c / lb + 1.0) / 3.0); };
    const auto winkler = [&] {
        const double j = jaro();
        const std::size_t limit = std::min<std::size_t>({4, pa.s.size(), pb.s.size()});
        std::size_t prefix = 0;
        while (prefix < limit && pa.s[prefix] == pb.s[prefix])
            ++prefix;
        return j > 0.7 ? j + 0.1 * static_cast<double>(prefix) * (1.0 - j) : j;
    };
    const auto levenshtein = [&] { return c / std::max(la, lb); };
    // A bigram both have ends in a shared character or is the last with the blank.
    const auto jaccard = [&] {
        const double na = static_cast<double>(pa.profile->bigram_count());
        const double nb = static_cast<double>(pb.profile->bigram_count());
        const double both = std::min({c + 1.0, na, nb});
        return both / (na + nb - both);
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
