/*
 * Checks the string similarity measures in several ways. Each worked case goes both through the
 * exported C function and through the id dispatcher, and the two results must be identical. Random
 * texts are compared bit for bit with reference versions that follow the definitions directly: a
 * full distance table, bigram sets, two separate Jaro passes, and each direction of Monge-Elkan on
 * its own. Further tests cover Jaro on two-letter texts with and without profiles, the longest
 * field texts, texts around the 64-character bit-vector width, and how the function slots
 * dispatch. The c_measures array is indexed by id, so its order must follow the SIM_FUNC ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "measures/string_measures.h"
#include "measures/text_profile.h"
#include "random_text.h"

namespace sim = vetak::sim;

namespace {

using c_measure = float (*)(const char16_t *, const char16_t *) noexcept;

// The exports by function id, so that every case runs through the C interface
// and the library's own dispatcher and both must agree.
const std::array<c_measure, 7> c_measures = {
    ::jaccard,     ::levenshtein_similarity, ::jaro,
    ::jarowinkler, ::simJaccardLevenshtein,  ::simJaccardJaroWinkler,
    ::monge_elkan,
};

// One worked case: the measure id, the two texts (either may be null) and the expected value.
struct measure_case {
    int id;
    const char16_t *a;
    const char16_t *b;
    double expected;
    // A tolerance of 0 means the value must be exact, as with 1.0, 0.75 or 0.0.
    double tolerance;
};

// Exact values and the worked values the measures are defined by, plus values
// the street, city, title and name comparers rely on.
const measure_case measure_cases[] = {
    {SIM_FUNC_JACCARD, u"ab", u"ab", 1.0, 0},
    {SIM_FUNC_JACCARD, u"ab", u"ba", 0.0, 0},
    {SIM_FUNC_JACCARD, u"a", u"a", 1.0, 0},
    {SIM_FUNC_JACCARD, u"", u"a", 0.0, 0},
    {SIM_FUNC_JACCARD, u"a", nullptr, 0.0, 0},
    {SIM_FUNC_JACCARD, u"aaaa", u"aa", 1.0, 0}, // duplicate bigrams count once
    {SIM_FUNC_JACCARD, u"herr und frau", u"frau", 5.0 / 14.0, 1e-6},
    {SIM_FUNC_JARO, u"a", u"a", 0.0, 0}, // window -1: single characters never match
    {SIM_FUNC_JARO, u"ab", u"ab", 1.0, 0},
    {SIM_FUNC_JARO, u"abc", u"xyz", 0.0, 0},
    {SIM_FUNC_JARO, u"", u"", 0.0, 0},
    {SIM_FUNC_JARO, u"martha", u"marhta", 17.0 / 18.0, 1e-6},
    {SIM_FUNC_JAROWINKLER, u"a", u"a", 0.0, 0},
    {SIM_FUNC_JAROWINKLER, u"ab", u"ab", 1.0, 0},
    {SIM_FUNC_JAROWINKLER, u"martha", u"marhta", 0.9611, 1e-4},
    {SIM_FUNC_JAROWINKLER, u"dwayne", u"duane", 0.84, 1e-6},
    {SIM_FUNC_JAROWINKLER, u"abcdefgh", u"abcdefxy", 0.9, 1e-6},       // prefix 6 counts as 4
    {SIM_FUNC_JAROWINKLER, u"xbcdefgh", u"abcdefgh", 0.9166667, 1e-6}, // first differs: jaro
    {SIM_FUNC_JAROWINKLER, u"muenchen", u"munchen", 0.8905, 1e-4},
    {SIM_FUNC_JAROWINKLER, u"kastel", u"kastell", 0.9714, 1e-4},
    {SIM_FUNC_JAROWINKLER, u"mainz", u"kastell", 0.4476, 1e-4},
    {SIM_FUNC_JAROWINKLER, u"st ingbert", u"sankt ingbert", 0.8708, 1e-4},
    {SIM_FUNC_LEVENSHTEIN, u"abcd", u"abdc", 0.75, 0},
    {SIM_FUNC_LEVENSHTEIN, u"", u"x", 0.0, 0},
    {SIM_FUNC_LEVENSHTEIN, u"ca", u"abc", 0.0, 0},
    {SIM_FUNC_LEVENSHTEIN, u"kitten", u"sitting", 1.0 - 3.0 / 7.0, 1e-6},
    {SIM_FUNC_MONGE_ELKAN, u"a b", u"b a", 0.0, 0},
    {SIM_FUNC_MONGE_ELKAN, u"hans peter", u"peter", 0.8536, 1e-4},
    {SIM_FUNC_MONGE_ELKAN, u"anna maria", u"maria anna", 1.0, 1e-6},
    {SIM_FUNC_MONGE_ELKAN, u"berg", u"berg str", 0.8998, 1e-4},
    {SIM_FUNC_MONGE_ELKAN, u"haupt str", u"hauptweg", 0.8319, 1e-4},
    {SIM_FUNC_MONGE_ELKAN, u"martha", u"marhta", 0.9611, 1e-4}, // one word each: jarowinkler
    {SIM_FUNC_MONGE_ELKAN, u"", u"peter", 0.0, 0},
    {SIM_FUNC_JACCARD_JAROWINKLER, u"karl heinz", u"karlheinz", 0.98, 1e-4},
    {SIM_FUNC_JACCARD_JAROWINKLER, u"hans peter", u"hans", 0.88, 1e-4},
    {SIM_FUNC_JACCARD_JAROWINKLER, u"a", u"a", 1.0, 0}, // jaccard rescues the single letter
    {SIM_FUNC_JACCARD_LEVENSHTEIN, u"abcd", u"abdc", 0.75, 0},
    {SIM_FUNC_JACCARD_LEVENSHTEIN, u"12", u"12", 1.0, 0},
};

TEST(StringMeasures, WorkedValuesThroughEveryEntryPoint) {
    for (const measure_case &c : measure_cases) {
        SCOPED_TRACE(testing::Message()
                     << "id " << c.id << " case "
                     << std::string(sim::text_of(c.a).begin(), sim::text_of(c.a).end()) << " / "
                     << std::string(sim::text_of(c.b).begin(), sim::text_of(c.b).end()));
        // The id is used as an index into c_measures, so a case with an id above 6 would read past
        // the array.
        const float via_c = c_measures[static_cast<std::size_t>(c.id)](c.a, c.b);
        const float via_id = sim::similarity_by_id(c.id, sim::text_of(c.a), sim::text_of(c.b));
        // The two entry points must agree exactly, not just within the tolerance.
        EXPECT_EQ(via_c, via_id);
        EXPECT_NEAR(via_c, c.expected, c.tolerance);
    }
}

TEST(StringMeasures, JaroWinklerFullPrefixUsesTheSinglePrecisionConstant) {
    const float j = sim::jaro(u"abcdefgh", u"abcdefxy");
    // The Jaro value here is (6/8 + 6/8 + 1)/3 ≈ 0.8333, and the prefix bonus takes it to about
    // 0.9. The weight is computed from the float 0.4f widened to double, whose last bits differ
    // from the double 0.4, so the exact comparison pins down which constant is used.
    const float expected = static_cast<float>(double(j) + double(0.4f) * (1.0 - double(j)));
    EXPECT_EQ(sim::jarowinkler(u"abcdefgh", u"abcdefxy"), expected);
}

TEST(StringMeasures, LevenshteinDistanceCases) {
    struct distance_case {
        const char16_t *a;
        const char16_t *b;
        int expected;
    };
    const distance_case cases[] = {
        {u"abcd", u"abdc", 1}, {u"ca", u"abc", 3}, // a transposed pair is never edited again
        {u"", u"x", -1},       {u"x", nullptr, -1}, {nullptr, nullptr, -1},
        {u"a", u"a", 0},       {u"a", u"b", 1},     {u"kitten", u"sitting", 3},
        {u"abc", u"", -1},     {u"ab", u"ba", 1},   {u"hauptstrasse", u"haupt str", 5},
    };
    for (const distance_case &c : cases) {
        EXPECT_EQ(::levenshtein_distance(c.a, c.b), c.expected);
        // Each case is also checked with the texts swapped, so the distance must be symmetric.
        EXPECT_EQ(::levenshtein_distance(c.b, c.a), c.expected);
    }
}

TEST(StringMeasures, MinimumOfFour) {
    EXPECT_EQ(::minimum(3, 1, 2, 4), 1);
    EXPECT_EQ(::minimum(0, -5, 7, -5), -5);
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    EXPECT_EQ(::minimum(9, 9, 9, -2147483647 - 1), -2147483647 - 1);
}

TEST(StringMeasures, WordCount) {
    EXPECT_EQ(sim::word_count(u""), 0);
    EXPECT_EQ(sim::word_count(u"hans"), 1);
    EXPECT_EQ(sim::word_count(u"hans peter"), 2);
    EXPECT_EQ(sim::word_count(u"hans "), 1); // a space as the last character is not counted
    // Together with "hans ", this shows the count is not simply the number of non-empty words.
    EXPECT_EQ(sim::word_count(u" "), 1);
}

TEST(StringMeasures, MongeElkanLeavesItsInputsAlone) {
    std::u16string a = u"hans peter";
    std::u16string b = u"peter hans";
    ::monge_elkan(a.c_str(), b.c_str());
    EXPECT_EQ(a, u"hans peter");
    EXPECT_EQ(b, u"peter hans");
    // Texts that are not normalised have more spaces than words; the empty words
    // are skipped instead of dividing by a count that does not match.
    const float v = ::monge_elkan(u"  hans", u"hans  peter ");
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_EQ(::monge_elkan(u"  ", u"hans peter"), 0.0f);
}

// The distance over the full table, as the measure is defined.
int reference_distance(std::u16string_view a, std::u16string_view b) {
    // Empty inputs give -1, the same rule the library follows.
    if (a.empty() || b.empty())
        return -1;
    // The full table takes (|a|+1)·(|b|+1) ints, which is acceptable only because the random texts
    // stay at or below 700 characters.
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of two neighbours costs one edit, counted from two rows and two columns back,
            // and the swapped pair is never edited again. For "ab" and "ba", d[2][2] = d[0][0] + 1
            // = 1.
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

float reference_jaccard(std::u16string_view a, std::u16string_view b) {
    if (a.empty() || b.empty())
        return 0.0f;
    auto bigrams = [](std::u16string_view s) {
        // A space on each side lets the first and last characters form bigrams, so "ab" gives "
        // a", "ab" and "b ". Because a set is used, "aaaa" and "aa" both give {" a", "aa", "a "},
        // and their similarity is 1.
        const std::u16string padded = u" " + std::u16string(s) + u" ";
        std::set<std::u16string> set;
        for (std::size_t i = 0; i + 1 < padded.size(); ++i)
            set.insert(padded.substr(i, 2));
        return set;
    };
    const auto sa = bigrams(a);
    const auto sb = bigrams(b);
    std::vector<std::u16string> common;
    std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(common));
    // The size of the intersection divided by the size of the union, the union being the two sizes
    // minus what they share.
    return static_cast<float>(double(common.size()) / double(sa.size() + sb.size() - common.size()));
}

// Jaro as it is defined: two independent passes of first free partners.
float reference_jaro(std::u16string_view a, std::u16string_view b) {
    if (a.empty() || b.empty())
        return 0.0f;
    // The window is half the longer length minus one. For "martha" it is 2; for two single
    // characters it is -1, so the inner loop never runs, nothing matches and the result is 0.
    const long w = static_cast<long>(std::max(a.size(), b.size()) / 2) - 1;
    // Each character of x takes the first free position of y within the window. It records the
    // matched characters of x in x's order, and each position of y is used at most once.
    auto pass = [w](std::u16string_view x, std::u16string_view y) {
        std::vector<bool> taken(y.size());
        std::u16string out;
        for (long i = 0; i < long(x.size()); ++i)
            for (long j = std::max(0L, i - w); j <= std::min(i + w, long(y.size()) - 1); ++j)
                if (!taken[j] && y[j] == x[i]) {
                    taken[j] = true;
                    out += x[i];
                    break;
                }
        return out;
    };
    // Each direction is matched on its own, so the two strings of matched characters may differ in
    // order, and in principle in length too; a missing partner also counts as a mismatch.
    const std::u16string ma = pass(a, b);
    const std::u16string mb = pass(b, a);
    if (ma.empty())
        return 0.0f;
    std::size_t t = 0;
    for (std::size_t k = 0; k < ma.size(); ++k)
        t += k >= mb.size() || ma[k] != mb[k];
    // Transpositions are half of the mismatched positions. For martha and marhta, the strings
    // differ at positions 3 and 4, so t = 1 and Jaro = (1 + 1 + 5/6)/3 = 17/18.
    t /= 2;
    const double m = double(ma.size());
    return static_cast<float>((m / double(a.size()) + m / double(b.size()) + (m - double(t)) / m) / 3.0);
}

// Monge-Elkan as it is defined: each direction on its own, words split at spaces
// (empty words of texts that are not normalised skipped).
float reference_monge_elkan(std::u16string_view a, std::u16string_view b) {
    // The word count comes from the library itself, so the reference follows the same empty and
    // single-word rules.
    const int na = sim::word_count(a);
    const int nb = sim::word_count(b);
    if (na == 0 || nb == 0)
        return 0.0f;
    if (na == 1 && nb == 1)
        return sim::jarowinkler(a, b);
    auto words = [](std::u16string_view s) {
        std::vector<std::u16string_view> out;
        std::size_t start = 0;
        while (start <= s.size()) {
            // When no space is left, find returns npos and min clamps it to the size. The loop
            // runs while start <= size, so the last word is still read, and the end > start check
            // skips empty words between repeated spaces.
            const std::size_t end = std::min(s.find(u' ', start), s.size());
            if (end > start)
                out.push_back(s.substr(start, end - start));
            start = end + 1;
        }
        return out;
    };
    auto directed = [](const std::vector<std::u16string_view> &x, const std::vector<std::u16string_view> &y) {
        if (x.empty())
            return 0.0f;
        float sum = 0.0f;
        for (std::u16string_view wx : x) {
            float best = 0.0f;
            for (std::u16string_view wy : y)
                best = std::max(best, sim::jarowinkler(wx, wy));
            // Each word's best Jaro-Winkler score is squared and summed. The root of the mean is
            // the score for one direction, and averaging both directions makes the result
            // symmetric.
            sum += static_cast<float>(double(best) * best);
        }
        return static_cast<float>(std::sqrt(double(sum) / double(x.size())));
    };
    const auto wa = words(a);
    const auto wb = words(b);
    return static_cast<float>((double(directed(wa, wb)) + double(directed(wb, wa))) / 2.0);
}

TEST(StringMeasures, RandomTextsAgreeWithReferencesAndStayInRange) {
    // A fixed seed makes any failure repeat exactly.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 3000; ++round) {
        // Mostly field-sized texts, some across the 64-character bit vectors, some
        // long enough to leave the stack buffers; some with characters past ASCII.
        const std::size_t max_len = round % 50 == 0 ? 700 : round % 5 == 0 ? 90 : 24;
        const std::u16string_view alphabet = round % 3 == 0 ? u"ab\u00e4\u00df\u20ac\uffff " : u"abcde ";
        const std::u16string a = random_text(rng, max_len, alphabet);
        const std::u16string b = random_text(rng, max_len, alphabet);
        // The trace narrows each char16_t to a char, so characters outside ASCII appear mangled;
        // it is only used to identify the case.
        SCOPED_TRACE(std::string(a.begin(), a.end()) + " / " + std::string(b.begin(), b.end()));

        const int d = sim::levenshtein_distance(a, b);
        // ASSERT stops at the first disagreement, which keeps the trace of that one case.
        ASSERT_EQ(d, reference_distance(a, b));
        ASSERT_EQ(d, sim::levenshtein_distance(b, a));
        ASSERT_EQ(sim::jaccard(a, b), reference_jaccard(a, b));
        ASSERT_EQ(sim::jaro(a, b), reference_jaro(a, b));
        ASSERT_EQ(sim::monge_elkan(a, b), reference_monge_elkan(a, b));

        for (int id = 0; id <= 6; ++id) {
            const float ab = sim::similarity_by_id(id, a, b);
            ASSERT_GE(ab, 0.0f) << "id " << id;
            ASSERT_LE(ab, 1.0f) << "id " << id;
            // Every id must also agree exactly with the C export given the same two texts.
            ASSERT_EQ(ab, c_measures[static_cast<std::size_t>(id)](a.c_str(), b.c_str())) << "id " << id;
        }
        // Every measure is symmetric: sets, the edit distance, matches within the
        // same window both ways, both directions of Monge-Elkan.
        for (int id = 0; id <= 6; ++id)
            ASSERT_EQ(sim::similarity_by_id(id, a, b), sim::similarity_by_id(id, b, a)) << "id " << id;
        // Identical texts of two or more characters are fully similar.
        if (a.size() >= 2) {
            // Single characters are left out because a window of -1 gives them a Jaro value of 0.
            ASSERT_EQ(sim::jaro(a, a), 1.0f);
            ASSERT_EQ(sim::levenshtein_similarity(a, a), 1.0f);
            ASSERT_EQ(sim::jaccard(a, a), 1.0f);
        }
    }
}

TEST(StringMeasures, JaroOverTwoLettersAgreesWithTwoIndependentPasses) {
    // Two letters make the most ties for a free partner: every text of up to
    // seven, and random ones across the 16 and 64 code units where the
    // matching changes its method, plain and profiled.
    std::vector<std::u16string> texts;
    // Every text of the two letters from length 1 to 7 makes 2 + 4 + … + 128 = 254 texts, which is
    // the 254 used below.
    for (std::size_t length = 1; length <= 7; ++length)
        for (unsigned bits = 0; bits < (1u << length); ++bits) {
            std::u16string s(length, u'a');
            for (std::size_t i = 0; i < length; ++i)
                if ((bits >> i) & 1)
                    s[i] = u'b';
            texts.push_back(s);
        }
    std::mt19937 rng(4711);
    for (int round = 0; round < 400; ++round)
        texts.push_back(random_text(rng, round % 2 == 0 ? 70 : 20, u"ab"));

    sim::text_profile pa;
    sim::text_profile pb;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The first 254 exhaustive texts are paired with every exhaustive text, and the random
        // texts from index 254 on are paired only with the random ones, so the two groups are
        // never mixed.
        const std::size_t others = i < 254 ? 254 : texts.size();
        // The profile of a is built once for each i, while pb is rebuilt for every b, as a reused
        // profile would be.
        pa.build(texts[i]);
        for (std::size_t j = i < 254 ? 0 : 254; j < others; ++j) {
            const std::u16string &a = texts[i];
            const std::u16string &b = texts[j];
            const float expected = reference_jaro(a, b);
            ASSERT_EQ(sim::jaro(a, b), expected)
                << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
            pb.build(b);
            ASSERT_EQ(sim::jaro(sim::profiled_text{a, &pa}, sim::profiled_text{b, &pb}), expected)
                << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
        }
    }
}

TEST(StringMeasures, LongestFieldTexts) {
    // A company of 254 characters normalises to at most 509 characters.
    std::u16string a(509, u'x');
    std::u16string b = a;
    // Swapping two equal characters changes nothing, so b differs from a only at positions 100 and
    // 201, and the distance is 2.
    b[100] = u'y';
    std::swap(b[200], b[201]);
    b[201] = u'z';
    EXPECT_EQ(sim::levenshtein_distance(a, b), reference_distance(a, b));
    EXPECT_EQ(sim::jaccard(a, b), reference_jaccard(a, b));
    EXPECT_GT(sim::jaro(a, b), 0.99f);
}

TEST(StringMeasures, DistanceAtTheBitVectorWidth) {
    // 63 to 66 distinct characters outside ASCII, against a shuffled and edited copy.
    std::mt19937 rng(64);
    for (std::size_t n : {63u, 64u, 65u, 66u}) {
        std::u16string a;
        for (std::size_t i = 0; i < n; ++i)
            a += static_cast<char16_t>(0x0400 + i);
        std::u16string b = a;
        // The edits mix a shuffle, an adjacent swap, a deletion and an appended tail, so the
        // distance is checked on more than one kind of edit.
        std::shuffle(b.begin() + 10, b.begin() + 20, rng);
        std::swap(b[40], b[41]);
        b.erase(50, 1);
        b += u"xy";
        EXPECT_EQ(sim::levenshtein_distance(a, b), reference_distance(a, b)) << n;
        EXPECT_EQ(sim::levenshtein_distance(b, a), reference_distance(a, b)) << n;
    }
}

TEST(FunctionSlots, DispatcherAndSlots) {
    sim::library_state &s = sim::state();
    // The slots start out as initial_function_slots, so this test expects no earlier test to have
    // changed them.
    EXPECT_EQ(s.slots, sim::initial_function_slots);
    EXPECT_EQ(sim::similarity_by_id(7, u"abc", u"abc"), -1.0f);
    EXPECT_EQ(sim::similarity_by_id(-1, u"abc", u"abc"), -1.0f);

    // The id 9 is accepted and returned even though no measure has that id, after which every slot
    // gives -1.
    EXPECT_EQ(::set_similarity_function(9), 9);
    for (std::size_t i = 0; i < sim::slot_count; ++i)
        EXPECT_EQ(sim::slot_similarity(static_cast<sim::slot>(i), u"abc", u"abc"), -1.0f);

    // init and deinit do not reset the slots.
    ASSERT_EQ(::init(nullptr, 0, nullptr, 1), 0);
    ::deinit();
    EXPECT_EQ(s.slots[0], 9);

    EXPECT_EQ(::set_similarity_function(SIM_FUNC_JARO), SIM_FUNC_JARO);
    EXPECT_EQ(sim::slot_similarity(sim::slot::city, u"martha", u"marhta"), sim::jaro(u"martha", u"marhta"));
    // The slots belong to the shared library state, so they are reset here for the tests that
    // follow.
    s.slots = sim::initial_function_slots;

    // The host's own slots only; a null slot is ignored.
    std::int32_t own = 3;
    ::set_attribute_sim_func(&own, 6);
    EXPECT_EQ(own, 6);
    ::set_attribute_sim_func(nullptr, 6);
    EXPECT_EQ(s.slots, sim::initial_function_slots);
}

} // namespace
