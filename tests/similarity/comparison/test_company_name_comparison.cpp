// Company names token by token and first or last names word by word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "comparison/company_comparison.h"
#include "comparison/name_comparison.h"
#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "scoring_records.h"

using namespace vetak::sim;
using namespace vetak::sim::scoring_test;

namespace {

prepared_address company(std::u16string_view name) {
    return prepared_from({.company = name});
}

std::u16string tokens_of(const prepared_address &p) {
    std::u16string joined;
    for (int i = 0; i < p.company_token_count; ++i) {
        if (i)
            joined += u'|';
        joined += p.company_token(i);
    }
    return joined;
}

class CompanyComparison : public ::testing::Test {
protected:
    session open_session;
};

TEST_F(CompanyComparison, WorkedCases) {
    const text_pair_case cases[] = {
        {"short side fully matched, extra word free", u"Müller GmbH", u"Müller Bau GmbH", 1.0f},
        {"one name inside the other", u"Müller Bau GmbH", u"Mueller Bau", 0.91f},
        {"legal form dropped, und unmatched", u"Schmidt & Söhne KG", u"Schmidt und Soehne", 1.0f},
        {"containment of tokens", u"Meiers Holzbau", u"Meier Holzbau", 0.955f},
        {"initial against word", u"A. Meier Holz", u"Anton Meier Holz", 2.8f / 3.0f},
        {"leading legal form stays a token", u"GmbH Müller", u"Müller GmbH", 1.0f},
        {"identical", u"Bäckerei Schulz", u"Baeckerei Schulz", 1.0f},
    };
    expect_similarities(cases, [](text a, text b) { return compare_company(company(a), company(b)); });
    expect_similarities(cases, [](text a, text b) { return compare_company(company(b), company(a)); });
}

TEST_F(CompanyComparison, FuzzyTokensCountWhenNoRuleMatches) {
    // "alpha" and "omega" share no token: the fuzzy pass scores them with the
    // company slot, "bau" matches exactly; only one of two is strong.
    const float fuzzy = slot_similarity(slot::company, u"alpha", u"omega");
    ASSERT_GT(fuzzy, 0.0f);
    ASSERT_LT(fuzzy, 0.5f);
    const float expected = (fuzzy + 1.0f) / 2.0f * (1.0f / 2.0f);
    EXPECT_NEAR(compare_company(company(u"Alpha Bau"), company(u"Omega Bau")), expected, 1e-6f);
}

TEST_F(CompanyComparison, TokenBigramListsNeverChangeTheScore) {
    // Token lists sit side by side in a room of their own: a list at the wrong
    // place, or a token past the room, must still score as its plain text.
    const std::u16string many_words =
        u"Alpha Bravo Charlie Delta Echo Foxtrot Golfplatzverwaltung Hotelbetriebsgesellschaft India Juliett";
    const std::u16string_view names[] = {
        u"Müller Bau GmbH",
        u"Mueller Holzbau",
        u"Bäckerei Meier Niederlassung Süd",
        u"Baeckerei Maier",
        u"A. B. C. Handel",
        u"Alpha Omega",
        many_words,
        u"Hotelbetriebsgesellschaft Juliett Alpha",
        u"Elektro 2000 Schulz",
    };
    struct slots_kept {
        function_slots saved = state().slots;
        ~slots_kept() { state().slots = saved; }
    } kept;
    for (const int id : {SIM_FUNC_JACCARD, SIM_FUNC_JACCARD_LEVENSHTEIN, SIM_FUNC_JACCARD_JAROWINKLER,
                         SIM_FUNC_LEVENSHTEIN}) {
        state().slots[static_cast<std::size_t>(slot::company)] = id;
        for (const std::u16string_view x : names) {
            for (const std::u16string_view y : names) {
                SCOPED_TRACE(std::string(x.begin(), x.end()) + " / " + std::string(y.begin(), y.end()));
                const prepared_address a = company(x);
                const prepared_address b = company(y);
                prepared_address plain_a = a;
                prepared_address plain_b = b;
                plain_a.company_token_bigrams = {};
                plain_b.company_token_bigrams = {};
                ASSERT_EQ(compare_company(a, b), compare_company(plain_a, plain_b)) << "id " << id;
            }
        }
    }
}

TEST_F(CompanyComparison, NothingMatchedGivesZero) {
    EXPECT_EQ(compare_company(company(u"A B"), company(u"C D")), 0.0f);
}

TEST_F(CompanyComparison, SplitDropsLegalFormsAndKeepsTenWords) {
    EXPECT_EQ(tokens_of(company(u"Müller Bau GmbH & Co. KG")), u"mueller|bau");
    EXPECT_EQ(tokens_of(company(u"GmbH Müller")), u"gmbh|mueller");
    EXPECT_EQ(tokens_of(company(u"Verein e.V.")), u"verein|e|v") << "dotted forms are two words";
    EXPECT_EQ(tokens_of(company(u"a b c d e f g h i j k l")), u"a|b|c|d|e|f|g|h|i|j");
    // Legal forms count among the ten examined words even though they are dropped.
    EXPECT_EQ(tokens_of(company(u"a gmbh c d e f g h i j k")), u"a|c|d|e|f|g|h|i|j");
    EXPECT_EQ(company(u"").company_token_count, 0);
    EXPECT_EQ(company(u"---").company_token_count, 0);
}

TEST_F(CompanyComparison, LegalFormsInNormalForm) {
    for (const char16_t *form :
         {u"gmbh", u"kg", u"kgaa", u"ggmbh", u"ltd", u"limited", u"kdoer", u"adoer", u"co"})
        EXPECT_TRUE(is_legal_form(form))
            << std::string(form, form + std::char_traits<char16_t>::length(form));
    // "e v" is in the list too, but no token holds a space.
    EXPECT_TRUE(is_legal_form(u"e v"));
    for (const char16_t *other : {u"GmbH", u"e", u"gmb", u""})
        EXPECT_FALSE(is_legal_form(other));
    EXPECT_EQ(state().legal_forms.size(), 19u);
}

TEST(NameSimilarity, WorkedCasesThroughTheExport) {
    const text_pair_case cases[] = {
        {"empty side", u"", u"hans", 0.0f},
        {"both empty", u"", u"", 0.0f},
        {"equal", u"hans", u"hans", 1.0f},
        {"und is never compared", u"hans und grete", u"hans", 0.95f},
        {"swapped words by the multi-word slot", u"anna maria", u"maria anna", 1.0f},
        {"close enough is returned as it is", u"karl heinz", u"karlheinz", 0.98f},
        {"word rule raises to 0.95", u"hans peter", u"hans", 0.95f},
        {"word rule from the other side", u"hans", u"hans peter", 0.95f},
        {"initial against name", u"h", u"hans", 0.775f},
    };
    expect_similarities(cases, [](text a, text b) {
        const std::u16string terminated_a(a);
        const std::u16string terminated_b(b);
        return get_name_similarity(terminated_a.c_str(), terminated_b.c_str());
    });
    EXPECT_EQ(get_name_similarity(nullptr, u"hans"), 0.0f);
}

TEST(NameSimilarity, WordRuleNeverGoesAboveCertain) {
    // r for these is below 0.95; a word that matches the short side exactly
    // would give 1.0, but the word rule caps it.
    const float r = slot_similarity(slot::name, u"maria theresia", u"maria");
    ASSERT_LT(r, 0.95f);
    EXPECT_FLOAT_EQ(name_similarity(u"maria theresia", u"maria"), 0.95f);
    // A word is scaled by its length against the short side: "hans" (4) for "hansi" (5).
    const float whole = slot_similarity(slot::name, u"hans peter", u"hansi");
    const float word = static_cast<float>(slot_similarity(slot::name, u"hans", u"hansi") * (4.0 / 5.0));
    ASSERT_LT(word, 0.95f);
    EXPECT_FLOAT_EQ(name_similarity(u"hans peter", u"hansi"), std::max(whole, word));
}

} // namespace
