// Whole pairs through calculate_similarity: the worked cases under every
// threshold configuration with fast comparison on and off, the status rules and
// the exact limits of the scoring.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "scoring_records.h"

using namespace vetak::sim;
using namespace vetak::sim::scoring_test;

namespace {

// Expected similarities below are written to four decimals, such as 0.9712, so every comparison
// against them allows this much difference.
constexpr float tolerance = 1e-4f;

// Similarities in record order: company, title, first name, last name, street,
// house number, zip code, city, country.
using attribute_sims = std::array<float, SIM_ATTR_COUNT>;

// The order must match the expected arrays in the cases and the field table in only(), which is
// indexed by the SIM_ATTR constants; index i in the WorkedCases loop compares attribute i of both.
attribute_sims sims_of(const TSimResult &r) {
    return {r.sim_company,   r.sim_title,    r.sim_first_name, r.sim_last_name, r.sim_street,
            r.sim_street_nr, r.sim_zip_code, r.sim_city,       r.sim_country};
}

// Which built-in threshold sets a session is given: none, only the first, only the second, or
// both.
enum class sets { none, first, second, both };

// Used only to label SCOPED_TRACE messages; the default branch covers sets::both.
const char *name_of(sets s) {
    switch (s) {
    case sets::none:
        return "no threshold sets";
    case sets::first:
        return "built-in set 0";
    case sets::second:
        return "built-in set 1";
    default:
        return "both built-in sets";
    }
}

// A session with the chosen built-in sets and default weights.
class configured_session : public session {
public:
    // Sets are passed as a pointer and a count. none gives nullptr and 0, second gives
    // &builtin_sets[1] and 1, first gives &builtin_sets[0] and 1, and both gives &builtin_sets[0]
    // and 2, so that the pointer covers elements 0 and 1.
    configured_session(sets s, bool fast)
        : session(s == sets::none     ? nullptr
                  : s == sets::second ? &builtin_sets[1]
                                      : &builtin_sets[0],
                  s == sets::none   ? 0
                  : s == sets::both ? 2
                                    : 1,
                  fast) {}
};

// The record's pointers sit at 4-byte offsets: read them by value, never bind a reference.
const TSimAddress *pointer(const TSimAddress *p) {
    // EXPECT_EQ takes its arguments by reference, so passing the member through this function
    // hands it a copy instead of a reference to the member.
    return p;
}

// Hands back a reference to the library's result. Callers read its fields before the next
// comparison. The null and size checks run on every call, so every worked case also checks the
// result's size tag.
const TSimResult &compare(const address_text &a, const address_text &b) {
    const TSimAddress ra = make_record(a);
    const TSimAddress rb = make_record(b);
    const TSimResult *r = calculate_similarity(&ra, &rb);
    EXPECT_NE(r, nullptr);
    EXPECT_EQ(r->dwSize, static_cast<std::uint32_t>(SIM_RESULT_SIZE));
    return *r;
}

// Herr Hans Müller against Hr. H. Mueller: the initial is raised to 0.91 because
// the last names agree, the city differs only by its district.
const address_text hans_a{.title = u"Herr",
                          .first_name = u"Hans",
                          .last_name = u"Müller",
                          .street = u"Hauptstraße",
                          .street_nr = u"12",
                          .zip_code = u"80331",
                          .city = u"München",
                          .country = u"DEU",
                          .id = 11};
// Differs from hans_a in every way the rules forgive: abbreviated title and street, an initial, ue
// for ü, a house number suffix and a city district.
const address_text hans_b{.title = u"Hr.",
                          .first_name = u"H.",
                          .last_name = u"Mueller",
                          .street = u"Hauptstr.",
                          .street_nr = u"12a",
                          .zip_code = u"80331",
                          .city = u"München-Schwabing",
                          .country = u"DEU",
                          .id = 12};
// Company is 0 because neither side has one. Title, street, house number, zip code and country
// score 1 despite the spelling differences, and the city 0.91 for the district. With these values
// the worked cases expect an overall 0.9712.
constexpr attribute_sims hans_sims = {0.0f, 1.0f, 0.91f, 1.0f, 1.0f, 1.0f, 1.0f, 0.91f, 1.0f};
// With fast comparison, a pair that violated every set after its names stops there.
constexpr attribute_sims hans_sims_stopped = {0.0f, 0.0f, 0.91f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Frau Anna Schmidt against Herr Anna Schmidt: identical names, so the title is not compared.
const address_text anna_a{.title = u"Frau",
                          .first_name = u"Anna",
                          .last_name = u"Schmidt",
                          .street = u"Lindenweg",
                          .street_nr = u"3",
                          .zip_code = u"50667",
                          .city = u"Köln",
                          .country = u"DEU"};
// Only the title differs from anna_a, and it does not lower the score.
const address_text anna_b{.title = u"Herr",
                          .first_name = u"Anna",
                          .last_name = u"Schmidt",
                          .street = u"Lindenweg",
                          .street_nr = u"3",
                          .zip_code = u"50667",
                          .city = u"Köln",
                          .country = u"DEU"};
constexpr attribute_sims anna_sims = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Only companies and streets: one place attribute is not enough for an overall similarity.
const address_text firm_a{.company = u"Müller Bau GmbH", .street = u"Hauptstraße"};
// Company and street are the only fields filled, on both sides.
const address_text firm_b{.company = u"Müller Bau", .street = u"Hauptstr."};
// Company "Müller Bau GmbH" against "Müller Bau" gives 0.91. The worked cases still expect an
// overall 0.0, and a rejection under any set.
constexpr attribute_sims firm_sims = {0.91f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Only places: no name or company, no overall similarity.
const address_text place_a{.street = u"Hauptstraße", .zip_code = u"80331", .city = u"München"};
// Street, zip code and city agree, but with no name or company the worked cases expect an overall
// 0.0.
const address_text place_b{.street = u"Hauptstr.", .zip_code = u"80331", .city = u"München"};
constexpr attribute_sims place_sims = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};

// A first name on one side only counts as 0 against the thresholds.
const address_text one_first_a = hans_a;
// Same person as hans_a but without the first name.
const address_text one_first_b{.title = u"Herr",
                               .last_name = u"Müller",
                               .street = u"Hauptstraße",
                               .street_nr = u"12",
                               .zip_code = u"80331",
                               .city = u"München",
                               .country = u"DEU"};
// The first name scores 0 against the thresholds. Without sets the pair still scores 1.0, because
// the missing first name only drops its weight.
constexpr attribute_sims one_first_sims = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// What fast comparison leaves when the rejection is decided at the names: only the last name is
// filled.
constexpr attribute_sims one_first_stopped = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// status holds raw values. The cases below bear out 0 for SIM_STATUS_MATCH, 1 for
// SIM_STATUS_REJECTED and 2 for SIM_STATUS_NO_THRESHOLDS.
struct scoring_case {
    const char *why;
    const address_text *a;
    const address_text *b;
    sets thresholds;
    bool fast;
    int status;
    float similarity;
    attribute_sims sims;
};

// A rejected pair always expects similarity 0. Fast and complete runs differ only in the attribute
// scores: fast stops after the names, while complete fills every attribute.
const scoring_case worked_cases[] = {
    {"initial raised", &hans_a, &hans_b, sets::none, true, 2, 0.9712f, hans_sims},
    {"initial raised", &hans_a, &hans_b, sets::first, true, 0, 0.9712f, hans_sims},
    {"initial raised", &hans_a, &hans_b, sets::both, true, 0, 0.9712f, hans_sims},
    {"initial raised", &hans_a, &hans_b, sets::both, false, 0, 0.9712f, hans_sims},
    {"initial below the strict set", &hans_a, &hans_b, sets::second, true, 1, 0.0f, hans_sims_stopped},
    {"initial below the strict set", &hans_a, &hans_b, sets::second, false, 1, 0.0f, hans_sims},

    {"identical names", &anna_a, &anna_b, sets::none, true, 2, 1.0f, anna_sims},
    {"identical names", &anna_a, &anna_b, sets::first, true, 0, 1.0f, anna_sims},
    {"identical names", &anna_a, &anna_b, sets::second, true, 0, 1.0f, anna_sims},
    {"identical names", &anna_a, &anna_b, sets::both, false, 0, 1.0f, anna_sims},

    {"one place attribute", &firm_a, &firm_b, sets::none, true, 2, 0.0f, firm_sims},
    {"one place attribute", &firm_a, &firm_b, sets::first, true, 1, 0.0f, firm_sims},
    {"one place attribute", &firm_a, &firm_b, sets::both, true, 1, 0.0f, firm_sims},
    {"one place attribute", &firm_a, &firm_b, sets::both, false, 1, 0.0f, firm_sims},

    {"no name", &place_a, &place_b, sets::none, true, 2, 0.0f, place_sims},
    {"no name", &place_a, &place_b, sets::both, true, 1, 0.0f, place_sims},
    {"no name", &place_a, &place_b, sets::both, false, 1, 0.0f, place_sims},

    // Without thresholds a missing first name only leaves out its weight.
    {"first name on one side", &one_first_a, &one_first_b, sets::none, true, 2, 1.0f, one_first_sims},
    {"first name on one side", &one_first_a, &one_first_b, sets::first, true, 1, 0.0f, one_first_stopped},
    {"first name on one side", &one_first_a, &one_first_b, sets::both, true, 1, 0.0f, one_first_stopped},
    {"first name on one side", &one_first_a, &one_first_b, sets::both, false, 1, 0.0f, one_first_sims},
};

// A fresh session per case, so its sets and fast flag apply to this comparison alone. The session
// ends with the iteration.
TEST(PairScoring, WorkedCases) {
    for (const scoring_case &c : worked_cases) {
        SCOPED_TRACE(std::string(c.why) + ", " + name_of(c.thresholds) + (c.fast ? ", fast" : ", complete"));
        configured_session open(c.thresholds, c.fast);
        const TSimResult &r = compare(*c.a, *c.b);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_NEAR(r.similarity, c.similarity, tolerance);
        const attribute_sims sims = sims_of(r);
        for (int i = 0; i < SIM_ATTR_COUNT; ++i)
            EXPECT_NEAR(sims[i], c.sims[i], tolerance) << "attribute " << i;
    }
}

// The IDs are copied from the records' id fields, 11 and 12. Address1 and Address2 must be the
// very pointers passed in, and a and b stay alive in this scope.
TEST(PairScoring, ResultNamesThePair) {
    configured_session open(sets::both, true);
    const TSimAddress a = make_record(hans_a);
    const TSimAddress b = make_record(hans_b);
    const TSimResult *r = calculate_similarity(&a, &b);
    EXPECT_EQ(r->ID1, 11u);
    EXPECT_EQ(r->ID2, 12u);
    EXPECT_EQ(pointer(r->Address1), &a);
    EXPECT_EQ(pointer(r->Address2), &b);
}

// Priority pairs {1,1}, {0,2} and {2,0} give status 8 with overall and attribute scores all zero,
// while {1,2} is compared and matches. In either case the IDs and the first address are still
// filled in.
TEST(PairScoring, PrioritiesThatAreNeverCompared) {
    configured_session open(sets::both, true);
    struct prio_case {
        std::int32_t a;
        std::int32_t b;
        int status;
    };
    for (const prio_case &c :
         {prio_case{1, 1, 8}, prio_case{0, 2, 8}, prio_case{2, 0, 8}, prio_case{1, 2, 0}}) {
        address_text a = hans_a;
        address_text b = hans_b;
        a.prio = c.a;
        b.prio = c.b;
        const TSimResult &r = compare(a, b);
        EXPECT_EQ(r.Status, c.status) << c.a << " " << c.b;
        EXPECT_EQ(r.ID1, 11u);
        EXPECT_EQ(r.ID2, 12u);
        EXPECT_NE(pointer(r.Address1), nullptr);
        if (c.status == 8) {
            EXPECT_EQ(r.similarity, 0.0f);
            EXPECT_EQ(sims_of(r), attribute_sims{});
        }
    }
}

// A size tag one below, one above, or zero on either side or both gives SIM_STATUS_BAD_SIZE.
// Nothing from the records is echoed: the IDs are 0 and the addresses are null.
TEST(PairScoring, WrongSizeTagIsReportedNotCompared) {
    configured_session open(sets::both, true);
    TSimAddress good = make_record(hans_a);
    TSimAddress bad = make_record(hans_b);
    for (const std::uint32_t size : {SIM_ADDRESS_SIZE - 1u, SIM_ADDRESS_SIZE + 1u, 0u}) {
        bad.dwSize = size;
        for (const auto &[a, b] : {std::pair{&good, &bad}, std::pair{&bad, &good}, std::pair{&bad, &bad}}) {
            const TSimResult *r = calculate_similarity(a, b);
            EXPECT_EQ(r->Status, SIM_STATUS_BAD_SIZE);
            EXPECT_EQ(r->ID1, 0u);
            EXPECT_EQ(r->ID2, 0u);
            EXPECT_EQ(pointer(r->Address1), nullptr);
            EXPECT_EQ(pointer(r->Address2), nullptr);
        }
    }
    // A null record is reported the same way as a wrong tag.
    EXPECT_EQ(calculate_similarity(nullptr, &good)->Status, SIM_STATUS_BAD_SIZE);
}

// Scoring only happens between a successful init and deinit. Before, after, and after an init
// refused for a bad threshold size, the result says SIM_STATUS_NOT_COMPARED, with similarity 0 and
// a valid size tag.
TEST(PairScoring, OutsideASessionNothingIsCompared) {
    const TSimAddress a = make_record(hans_a);
    const TSimAddress b = make_record(hans_b);
    EXPECT_EQ(calculate_similarity(&a, &b)->Status, SIM_STATUS_NOT_COMPARED) << "before init";
    {
        configured_session open(sets::both, true);
        EXPECT_EQ(calculate_similarity(&a, &b)->Status, SIM_STATUS_MATCH);
    }
    const TSimResult *r = calculate_similarity(&a, &b);
    EXPECT_EQ(r->Status, SIM_STATUS_NOT_COMPARED) << "after deinit";
    EXPECT_EQ(r->similarity, 0.0f);
    EXPECT_EQ(r->dwSize, static_cast<std::uint32_t>(SIM_RESULT_SIZE));

    TSimThresholds broken = builtin_sets[0];
    broken.dwSize = 36;
    EXPECT_EQ(init(&broken, 1, nullptr, 1), SIM_BAD_RECORD_SIZE);
    EXPECT_EQ(calculate_similarity(&a, &b)->Status, SIM_STATUS_NOT_COMPARED) << "after a failed init";
    deinit();
}

// The title belongs to the person: without names on both sides it is not compared.
TEST(PairScoring, TitleOnlyWithNames) {
    // a has no names, so the equal titles score 0. Adding a last name to b alone changes nothing.
    // b against c has last names on both sides, Müller and Meier, and their titles score 1.0 even
    // though the names differ.
    configured_session open(sets::none, true);
    const address_text a{
        .company = u"Müller Bau", .title = u"Herr", .street = u"Hauptstraße", .zip_code = u"80331"};
    address_text b = a;
    EXPECT_EQ(compare(a, b).sim_title, 0.0f);
    b.last_name = u"Müller";
    EXPECT_EQ(compare(a, b).sim_title, 0.0f) << "a name on one side only";
    address_text c = b;
    c.last_name = u"Meier";
    EXPECT_EQ(compare(b, c).sim_title, 1.0f);
}

// One threshold set that only asks for the given attribute.
TSimThresholds only(int attribute, float threshold) {
    // Every threshold is 0 except the chosen one. For example only(SIM_ATTR_FIRST_NAME, 0.91f)
    // writes th_first_name through fields[SIM_ATTR_FIRST_NAME], so this table must keep the
    // attribute order.
    TSimThresholds set{SIM_THRESHOLDS_SIZE, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    float *fields[] = {&set.th_company,   &set.th_title,  &set.th_first_name,
                       &set.th_last_name, &set.th_street, &set.th_street_nr,
                       &set.th_zip_code,  &set.th_city,   &set.th_country};
    *fields[attribute] = threshold;
    return set;
}

// The threshold test is inclusive. The raised initial is exactly 0.91f and passes a threshold of
// 0.91f, but nextafter gives the smallest float above it, and that rejects the pair in both modes.
TEST(PairScoringLimits, SimilarityEqualToTheThresholdHolds) {
    // The raised first name is exactly 0.91f.
    for (const bool fast : {true, false}) {
        const TSimThresholds at = only(SIM_ATTR_FIRST_NAME, 0.91f);
        session equal(&at, 1, fast);
        EXPECT_EQ(compare(hans_a, hans_b).Status, SIM_STATUS_MATCH);
    }
    for (const bool fast : {true, false}) {
        const TSimThresholds above = only(SIM_ATTR_FIRST_NAME, std::nextafter(0.91f, 1.0f));
        session strict(&above, 1, fast);
        EXPECT_EQ(compare(hans_a, hans_b).Status, SIM_STATUS_REJECTED);
    }
}

// The name slot set to Levenshtein gives exact tenths: 9 of 10 letters are 0.9.
class NameLimits : public ::testing::Test {
protected:
    // The fixture's session is constructed before SetUp runs. TearDown restores the whole slot
    // array, so later tests see the initial measures.
    void SetUp() override { state().slots[static_cast<std::size_t>(slot::name)] = SIM_FUNC_LEVENSHTEIN; }
    void TearDown() override { state().slots = initial_function_slots; }
    session open_session;
};

// With Levenshtein, "abcdefghi" against "abcdefghij" is 9/10 = 0.9 and is not raised. "abcdefgh"
// gives 0.8, which is raised to 0.91 because it is a prefix and the last names are 1.0. "h"
// against "hans" is raised when the last names reach 0.9, and otherwise stays 1/4 = 0.25.
// "abcdefgx" is 3 edits from the 10 letters, giving 0.7, and as no prefix it is not raised.
TEST_F(NameLimits, InitialRuleAtExactlyPointNine) {
    struct limit_case {
        const char *why;
        std::u16string_view first_a;
        std::u16string_view first_b;
        std::u16string_view last_a;
        std::u16string_view last_b;
        float first;
        float last;
    };
    const limit_case cases[] = {
        {"first name 0.9 is not below 0.9", u"abcdefghi", u"abcdefghij", u"meier", u"meier", 0.9f, 1.0f},
        {"first name 0.8 is raised", u"abcdefgh", u"abcdefghij", u"meier", u"meier", 0.91f, 1.0f},
        {"last name 0.9 is enough to raise", u"h", u"hans", u"abcdefghi", u"abcdefghij", 0.91f, 0.9f},
        {"last name 0.8 is not", u"h", u"hans", u"abcdefgh", u"abcdefghij", 0.25f, 0.8f},
        {"no prefix, no raise", u"abcdefgx", u"abcdefghij", u"meier", u"meier", 0.7f, 1.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const TSimResult &r = compare({.first_name = c.first_a, .last_name = c.last_a},
                                      {.first_name = c.first_b, .last_name = c.last_b});
        EXPECT_EQ(r.sim_first_name, c.first);
        EXPECT_EQ(r.sim_last_name, c.last);
    }
}

// The last names score 0.9 here. Frau against Herr gives 0, and Herr against Herr gives 1.0, so
// the title was compared. Once the names are identical it scores 0 again because it is skipped.
TEST_F(NameLimits, TitleComparedUnlessBothNamesAreCertain) {
    const address_text a{.title = u"Herr", .first_name = u"anna", .last_name = u"abcdefghi"};
    address_text b{.title = u"Frau", .first_name = u"anna", .last_name = u"abcdefghij"};
    EXPECT_EQ(compare(a, b).sim_title, 0.0f);
    b.title = u"Herr";
    EXPECT_EQ(compare(a, b).sim_title, 1.0f) << "last names 0.9: the title is compared";
    b.last_name = u"abcdefghi";
    EXPECT_EQ(compare(a, b).sim_title, 0.0f) << "identical names: the title is not compared";
}

// Weights that put the overall similarity exactly on the limit: the last name
// (1.0) carries the weight, street and zip code (0.0) fill up to 1000.
TEST(PairScoringLimits, OverallSimilarityAboveNineThousandths) {
    // A single company threshold of 0 lets every pair through the sets. The weights total 1000
    // with the last name scoring 1 and street and zip 0, so the overall score is w/1000. A weight
    // of 9 gives 0.009, which is rejected, and 10 gives 0.010, which matches.
    const TSimThresholds open_set = only(SIM_ATTR_COMPANY, 0.0f);
    const address_text a{.last_name = u"Meier", .street = u"aaa", .zip_code = u"11111"};
    const address_text b{.last_name = u"Meier", .street = u"bbb", .zip_code = u"22222"};
    struct limit_case {
        std::int32_t last_name_weight;
        int status;
    };
    for (const limit_case c : {limit_case{9, SIM_STATUS_REJECTED}, limit_case{10, SIM_STATUS_MATCH}}) {
        const TSimAttrWeights weights{SIM_ATTR_WEIGHTS_SIZE,    0, 0,   0, c.last_name_weight,
                                      500 - c.last_name_weight, 0, 500, 0, 0};
        ASSERT_EQ(init(&open_set, 1, &weights, 1), SIM_OK);
        const TSimResult &r = compare(a, b);
        EXPECT_FLOAT_EQ(r.similarity, static_cast<float>(c.last_name_weight / 1000.0));
        EXPECT_EQ(r.Status, c.status) << c.last_name_weight;
        deinit();
    }
}

// Equal cities leave the zip code untested, so 99999 still matches. Muenchen against Munchen
// scores below 0.91, and then the differing zip code fails its 0.99 threshold.
TEST(PairScoringLimits, ZipCodeCountsOnlyWithAWeakCity) {
    const TSimThresholds zip_set = only(SIM_ATTR_ZIP_CODE, 0.99f);
    session open(&zip_set, 1, true);
    address_text a = hans_a;
    address_text b = hans_a;
    b.zip_code = u"99999";
    EXPECT_EQ(compare(a, b).Status, SIM_STATUS_MATCH) << "same city: the zip code is not tested";
    b.city = u"Munchen";
    a.city = u"Muenchen";
    const TSimResult &r = compare(a, b);
    ASSERT_LT(r.sim_city, 0.91f);
    EXPECT_EQ(r.Status, SIM_STATUS_REJECTED) << "a weak city needs the zip code";
}

// More sets than a host usually passes: each is still tracked on its own.
TEST(PairScoringLimits, ManyThresholdSets) {
    // 40 copies of the strict set reject the pair. Replacing only index 37 with the lenient set
    // makes it match with the usual 0.9712, so sets far down the list are still checked.
    std::vector<TSimThresholds> many(40, builtin_sets[1]); // each rejects the raised initial
    for (const bool fast : {true, false}) {
        session strict(many.data(), static_cast<int>(many.size()), fast);
        EXPECT_EQ(compare(hans_a, hans_b).Status, SIM_STATUS_REJECTED);
    }
    many[37] = builtin_sets[0];
    for (const bool fast : {true, false}) {
        session one_lenient(many.data(), static_cast<int>(many.size()), fast);
        const TSimResult &r = compare(hans_a, hans_b);
        EXPECT_EQ(r.Status, SIM_STATUS_MATCH);
        EXPECT_NEAR(r.similarity, 0.9712f, tolerance);
    }
}

TEST(PairScoringWeights, LargeWeightsDoNotOverflow) {
    // Nine weights of INT32_MAX sum far beyond the int32 range. An identical pair must still score
    // exactly 1.0.
    const TSimAttrWeights heavy{SIM_ATTR_WEIGHTS_SIZE,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX,
                                INT32_MAX};
    ASSERT_EQ(init(nullptr, 0, &heavy, 1), SIM_OK);
    const TSimResult &r = compare(hans_a, hans_a);
    EXPECT_EQ(r.Status, SIM_STATUS_NO_THRESHOLDS);
    EXPECT_FLOAT_EQ(r.similarity, 1.0f);
    deinit();
}

TEST(PairScoringWeights, NegativeWeightIsRefused) {
    // A negative country weight makes init fail with SIM_BAD_RECORD_SIZE.
    const TSimAttrWeights negative{SIM_ATTR_WEIGHTS_SIZE, 5, 1, 5, 5, 5, 1, 2, 3, -3};
    EXPECT_EQ(init(nullptr, 0, &negative, 1), SIM_BAD_RECORD_SIZE);
    deinit();

    // Weights of 1 on first name, last name, street and zip code. The hans pair then averages
    // (0.91 + 1 + 1 + 1) / 4 = 0.9775 once the later set_weights call is refused.
    const TSimAttrWeights custom{SIM_ATTR_WEIGHTS_SIZE, 0, 0, 1, 1, 1, 0, 1, 0, 0};
    ASSERT_EQ(init(nullptr, 0, &custom, 1), SIM_OK);
    EXPECT_EQ(set_weights(&negative), SIM_BAD_RECORD_SIZE);
    // The earlier weights stay: first, last, street and zip count equally.
    const TSimResult &r = compare(hans_a, hans_b);
    EXPECT_FLOAT_EQ(r.similarity, static_cast<float>((0.91 + 1 + 1 + 1) / 4));
    deinit();
}

// With an unknown measure, the street scores the -1 the measure returns. The equal zip codes score
// 1.0 without calling it. The names are left at 0 rather than -1. The slots are restored right
// after the one comparison.
TEST(PairScoringSlots, UnknownMeasureIsStoredExceptForNames) {
    session open;
    address_text b = hans_b;
    b.street = u"Bahnhofstr.";
    b.last_name = u"Meier";
    set_similarity_function(9);
    const TSimResult &r = compare(hans_a, b);
    state().slots = initial_function_slots;
    EXPECT_EQ(r.sim_street, -1.0f);
    EXPECT_EQ(r.sim_zip_code, 1.0f) << "equal fields need no measure";
    EXPECT_EQ(r.sim_first_name, 0.0f) << "a name measure of -1 is not stored";
    EXPECT_EQ(r.sim_last_name, 0.0f);
}

// The program reaches the scoring only through the shared library: the same pair
// gives the same result there.
TEST(PairScoringLibrary, SharedLibraryAgrees) {
    // The library path comes from the build. The functions below are looked up by name in this
    // handle and called through pointers typed after the declarations the test compiles against.
    void *lib = dlopen(VETAK_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const auto lib_init = reinterpret_cast<decltype(&init)>(dlsym(lib, "init"));
    const auto lib_deinit = reinterpret_cast<decltype(&deinit)>(dlsym(lib, "deinit"));
    const auto lib_compare =
        reinterpret_cast<decltype(&calculate_similarity)>(dlsym(lib, "calculate_similarity"));
    const auto lib_names =
        reinterpret_cast<decltype(&get_name_similarity)>(dlsym(lib, "get_name_similarity"));
    ASSERT_TRUE(lib_init && lib_deinit && lib_compare && lib_names);

    const TSimAddress a = make_record(hans_a);
    const TSimAddress b = make_record(hans_b);
    // The library needs its own init: before it, even a valid pair is not compared.
    EXPECT_EQ(lib_compare(&a, &b)->Status, SIM_STATUS_NOT_COMPARED) << "before init";
    ASSERT_EQ(lib_init(builtin_sets, 2, nullptr, 1), SIM_OK);
    const TSimResult *r = lib_compare(&a, &b);
    EXPECT_EQ(r->Status, SIM_STATUS_MATCH);
    EXPECT_NEAR(r->similarity, 0.9712f, tolerance);
    EXPECT_EQ(pointer(r->Address1), &a);
    // A fixed value for the name measure: "hans peter" against "hans" must give 0.95 through the
    // library as well.
    EXPECT_FLOAT_EQ(lib_names(u"hans peter", u"hans"), 0.95f);
    lib_deinit();
    dlclose(lib);
}

} // namespace
