// Measures of profiled texts and of texts with bigram lists must give the plain
// measures' results bit for bit: profile and list only spare deriving the same
// bigrams and positions again.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "comparison/name_comparison.h"
#include "measures/bigram_list.h"
#include "measures/function_slots.h"
#include "measures/string_measures.h"
#include "measures/text_profile.h"
#include "random_text.h"

namespace vetak::sim {
namespace {

TEST(TextProfile, OnlyShortTextsOfCommonCharacters) {
    // The words are counted for every text: the name comparer takes them
    // from the profile whether it is ready or not.
    struct profile_case {
        const char *why;
        std::u16string text;
        bool ready;
        int words;
    };
    const profile_case cases[] = {
        {"empty", u"", true, 0},
        {"letters, digits, spaces", u"hans 2 peter", true, 3},
        {"64 code units", std::u16string(64, u'a'), true, 1},
        {"over 64 code units", std::u16string(65, u'a') + u" b", false, 2},
        {"an umlaut", u"hans m\u00fcller", false, 2},
        {"a capital", u"Hans", false, 1},
        {"punctuation", u"st. ", false, 1},
    };
    text_profile profile;
    for (const profile_case &c : cases) {
        SCOPED_TRACE(c.why);
        profile.build(c.text);
        EXPECT_EQ(profile.ready(), c.ready);
        EXPECT_EQ(profile.words(), word_count(c.text));
        EXPECT_EQ(profile.words(), c.words);
    }
}

TEST(BigramList, SortedDistinctKeysOrNone) {
    struct list_case {
        const char *why;
        std::u16string text;
        std::size_t capacity;
        std::size_t count; // 0: no list
    };
    const list_case cases[] = {
        {"empty", u"", 8, 0},
        {"repeats counted once", u"aaaa", 8, 3},     // " a", "aa", "a "
        {"exactly the room it needs", u"abc", 4, 4}, // " a", "ab", "bc", "c "
        {"one key short of room", u"abc", 3, 0},
        {"a character without an index", u"müller", 16, 0},
        {"digits and a space", u"a1 1a", 16, 6}, // " a", "a1", "1 ", " 1", "1a", "a "
    };
    for (const list_case &c : cases) {
        SCOPED_TRACE(c.why);
        std::uint16_t keys[16] = {};
        const std::size_t count = list_bigrams(c.text, keys, c.capacity);
        EXPECT_EQ(count, c.count);
        EXPECT_TRUE(std::is_sorted(keys, keys + count));
        EXPECT_EQ(std::adjacent_find(keys, keys + count), keys + count);
    }
}

TEST(TextProfile, ProfiledMeasuresEqualThePlainOnes) {
    std::mt19937 rng(20261213);
    // Repeated profiles, as a ring slot is reused: nothing of the previous
    // text may stay behind.
    text_profile pa;
    text_profile pb;
    for (int round = 0; round < 6000; ++round) {
        // Field-sized texts, some across the 16 and 64 code units where the
        // plain measures change their method, some with characters that
        // leave a text without a profile.
        const std::size_t max_len = round % 4 == 0 ? 70 : round % 2 == 0 ? 20 : 9;
        const std::u16string_view alphabet = round % 7 == 0   ? u"ab\u00e4. "
                                             : round % 3 == 0 ? u"abcdefghijklmnopqrstuvwxyz0123456789 "
                                                              : u"abcde ";
        const std::u16string a = random_text(rng, max_len, alphabet);
        const std::u16string b = round % 5 == 0 ? a : random_text(rng, max_len, alphabet);
        SCOPED_TRACE(std::string(a.begin(), a.end()) + " / " + std::string(b.begin(), b.end()));
        pa.build(a);
        pb.build(b);
        const profiled_text both_a{a, &pa};
        const profiled_text both_b{b, &pb};
        const profiled_text only_a{a, &pa};
        const profiled_text plain_b{b};

        for (const int id : {0, 1, 2, 3, 4, 5, 6, 9}) {
            const float plain = similarity_by_id(id, a, b);
            ASSERT_EQ(similarity_by_id(id, both_a, both_b), plain) << "id " << id;
            ASSERT_EQ(similarity_by_id(id, only_a, plain_b), plain) << "id " << id;
            ASSERT_EQ(similarity_by_id(id, both_b, both_a), similarity_by_id(id, b, a)) << "id " << id;
        }
        ASSERT_EQ(name_similarity(both_a, both_b), name_similarity(a, b));

        std::uint16_t keys_a[text_profile::max_length + 1];
        std::uint16_t keys_b[text_profile::max_length + 1];
        const listed_text listed_a{a, keys_a, list_bigrams(a, keys_a, std::size(keys_a))};
        const listed_text listed_b{b, keys_b, list_bigrams(b, keys_b, std::size(keys_b))};
        ASSERT_EQ(listed_a.ready(), pa.ready() && !a.empty());
        for (const int id : {0, 1, 2, 3, 4, 5, 6, 9}) {
            ASSERT_EQ(similarity_by_id(id, listed_a, listed_b), similarity_by_id(id, a, b)) << "id " << id;
            ASSERT_EQ(similarity_by_id(id, listed_b, listed_a), similarity_by_id(id, b, a)) << "id " << id;
        }
        // With the masks of either word, longer or shorter.
        if (a.size() <= position_masks::max_length) {
            ASSERT_EQ(jaccard_levenshtein(listed_a, position_masks(a), listed_b),
                      jaccard_levenshtein(listed_a, listed_b));
        }
        if (b.size() <= position_masks::max_length) {
            ASSERT_EQ(jaccard_levenshtein(listed_b, position_masks(b), listed_a),
                      jaccard_levenshtein(listed_a, listed_b));
        }

        // The reused profile is the one a fresh profile of the text gets.
        text_profile fresh;
        fresh.build(a);
        ASSERT_EQ(pa.ready(), fresh.ready());
        if (fresh.ready()) {
            for (const char16_t c : std::u16string_view(u"abcdefghijklmnopqrstuvwxyz0123456789 ")) {
                ASSERT_EQ(pa[c], fresh[c]) << char(c);
            }
            ASSERT_EQ(pa.bigram_count(), fresh.bigram_count());
            if (pb.ready()) {
                ASSERT_EQ(pb.shared_bigrams(pa), pb.shared_bigrams(fresh));
            }
        }
    }
}

} // namespace
} // namespace vetak::sim
