// First and last name entered in each other's columns: the pair scores as it
// would entered the right way round (first and last name weigh the same by
// default), also with one name cut to its initial or short of a letter,
// while people who merely share a name, or whose names only begin like each
// other's, score as before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "comparison/name_bound.h"
#include "comparison/name_comparison.h"
#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "random_text.h"
#include "scoring_records.h"

using namespace vetak::sim;
using namespace vetak::sim::scoring_test;

namespace {

// The same place for every person below.
address_text person(std::u16string_view first, std::u16string_view last, std::u16string_view company = {}) {
    return {.company = company,
            .title = u"Herr",
            .first_name = first,
            .last_name = last,
            .street = u"Lindenweg",
            .street_nr = u"7",
            .zip_code = u"49074",
            .city = u"Osnabrück",
            .country = u"DEU"};
}

TSimResult compare(const address_text &a, const address_text &b) {
    const TSimAddress ra = make_record(a);
    const TSimAddress rb = make_record(b);
    return *calculate_similarity(&ra, &rb);
}

// The precisions the user picks from, as the duplicate search hands them to
// the library: the built-in matrix's one column as the only threshold set, and
// its minimum similarity.
struct precision {
    const char *name;
    TSimThresholds set;
    float min_similarity;
};
const precision precisions[] = {
    {"highest", {SIM_THRESHOLDS_SIZE, 0.75f, 0.8f, 0.85f, 0.85f, 0.8f, 0.5f, 0.75f, 0.8f, 0.55f}, 0.9f},
    {"middle", {SIM_THRESHOLDS_SIZE, 0.65f, 0.8f, 0.8f, 0.85f, 0.75f, 0.3f, 0.7f, 0.75f, 0.8f}, 0.86f},
    {"lowest", {SIM_THRESHOLDS_SIZE, 0.55f, 0.8f, 0.75f, 0.85f, 0.75f, 0.25f, 0.55f, 0.55f, 0.55f}, 0.84f},
};

// Whether the search could mark the pair: accepted and similar enough.
bool marked(const TSimResult &r, const precision &p) {
    return r.Status == SIM_STATUS_MATCH && r.similarity >= p.min_similarity;
}

void expect_same_scores(const TSimResult &got, const TSimResult &expected) {
    EXPECT_EQ(got.Status, expected.Status);
    EXPECT_FLOAT_EQ(got.similarity, expected.similarity);
    EXPECT_FLOAT_EQ(got.sim_first_name, expected.sim_first_name);
    EXPECT_FLOAT_EQ(got.sim_last_name, expected.sim_last_name);
    EXPECT_FLOAT_EQ(got.sim_title, expected.sim_title);
}

struct crossed_case {
    const char *why;
    address_text a;
    address_text crossed;  // names in each other's columns
    address_text straight; // the same entry the right way round
};

const crossed_case crossed_cases[] = {
    {"swapped", person(u"Gerold", u"Ladeck"), person(u"Ladeck", u"Gerold"), person(u"Gerold", u"Ladeck")},
    {"swapped with a typo", person(u"Gerold", u"Ladeck"), person(u"Ladek", u"Gerold"),
     person(u"Gerold", u"Ladek")},
    {"swapped with a double first name", person(u"Hans Peter", u"Müller"), person(u"Müller", u"Hans-Peter"),
     person(u"Hans-Peter", u"Müller")},
    {"swapped, one first name of two", person(u"Hans Peter", u"Müller"), person(u"Mueller", u"Hans"),
     person(u"Hans", u"Mueller")},
    {"swapped, the first name cut to its initial", person(u"Gotthilf", u"Naser"), person(u"Naser", u"G."),
     person(u"G.", u"Naser")},
    {"swapped against an entry with the initial", person(u"G.", u"Naser"), person(u"Naser", u"Gotthilf"),
     person(u"Gotthilf", u"Naser")},
    {"swapped, the last name short of its last letter", person(u"Hans-Peter", u"Vogel"),
     person(u"Voge", u"Hans-Peter"), person(u"Hans-Peter", u"Voge")},
    {"swapped, the first name short of its last letter", person(u"Gerold", u"Ladeck"),
     person(u"Ladeck", u"Gerol"), person(u"Gerol", u"Ladeck")},
    {"company with its contact swapped", person(u"Gerold", u"Ladeck", u"Ladeck Bau GmbH"),
     person(u"Ladeck", u"Gerold", u"Ladeck Bau"), person(u"Gerold", u"Ladeck", u"Ladeck Bau")},
};

TEST(CrossedNames, SwappedNamesScoreAsEnteredStraight) {
    for (const bool fast : {true, false}) {
        session open(builtin_sets, 2, fast);
        for (const crossed_case &c : crossed_cases) {
            SCOPED_TRACE(std::string(c.why) + (fast ? ", fast" : ", complete"));
            const TSimResult straight = compare(c.a, c.straight);
            ASSERT_EQ(straight.Status, SIM_STATUS_MATCH) << "the straight entry is a duplicate";
            expect_same_scores(compare(c.a, c.crossed), straight);
            // The other way round the similarities are a's: its first name
            // field holds the last name.
            TSimResult mirrored = compare(c.straight, c.a);
            std::swap(mirrored.sim_first_name, mirrored.sim_last_name);
            expect_same_scores(compare(c.crossed, c.a), mirrored);
        }
    }
    for (const precision &p : precisions) {
        session open(&p.set, 1, true);
        for (const crossed_case &c : crossed_cases) {
            SCOPED_TRACE(std::string(c.why) + ", " + p.name + " precision");
            EXPECT_TRUE(marked(compare(c.a, c.crossed), p));
            EXPECT_TRUE(marked(compare(c.crossed, c.a), p));
        }
    }
}

// Two people at one address whose names are made from each other's, as names
// in the north are: a crossed pair that only shares beginnings ("Hans" and
// "Hansen") or initials is no swap, however close the measure puts it.
TEST(CrossedNames, DifferentPeopleAtOneAddressStayApart) {
    const std::pair<address_text, address_text> pairs[] = {
        {person(u"Peter", u"Hansen"), person(u"Hans", u"Petersen")},
        {person(u"Jan", u"Hansen"), person(u"Hans", u"Jansen")},
        {person(u"Klaus", u"Jakobs"), person(u"Jakob", u"Klausen")},
        {person(u"Hans", u"Peters"), person(u"Peter", u"Hansen")},
        {person(u"Paul", u"Jansen"), person(u"Jan", u"Paulsen")},
        {person(u"Karl-Heinz", u"Wolf"), person(u"Wolfgang", u"Klein")},
        {person(u"H.", u"Meier"), person(u"M.", u"Hansen")},
        {person(u"E.", u"Weber"), person(u"W.", u"Engel")},
        // One name crosses whole, the other only as the start of a longer surname.
        {person(u"Peter", u"Hansen"), person(u"Hans", u"Peter")},
        {person(u"Jens", u"Martin"), person(u"Martin", u"Jensen")},
    };
    const auto names = [](const address_text &x) {
        return std::string(x.first_name.begin(), x.first_name.end()) + " " +
               std::string(x.last_name.begin(), x.last_name.end());
    };
    for (const precision &p : precisions) {
        for (const bool fast : {true, false}) {
            session open(&p.set, 1, fast);
            for (const auto &[a, b] : pairs) {
                SCOPED_TRACE(std::string(p.name) + " precision, " + (fast ? "fast: " : "complete: ") +
                             names(a) + " / " + names(b));
                EXPECT_FALSE(marked(compare(a, b), p));
                EXPECT_FALSE(marked(compare(b, a), p));
            }
        }
    }
    // The program's own sets, with which the pair details score a pair.
    session open(builtin_sets, 2, true);
    for (const auto &[a, b] : pairs) {
        SCOPED_TRACE("built-in sets: " + names(a) + " / " + names(b));
        EXPECT_EQ(compare(a, b).Status, SIM_STATUS_REJECTED);
        EXPECT_EQ(compare(b, a).Status, SIM_STATUS_REJECTED);
    }
}

// Where crossing cannot make a pair match, the names are scored straight.
TEST(CrossedNames, PeopleWhoOnlyShareANameScoreStraight) {
    session open(builtin_sets, 2, true);
    struct straight_case {
        const char *why;
        address_text a, b;
        int status;
    } const cases[] = {
        {"first name equal to the last name", person(u"Hans", u"Hans"), person(u"Hans", u"Hans"),
         SIM_STATUS_MATCH},
        {"first name equal to the last name, another last name", person(u"Hans", u"Hans"),
         person(u"Hans", u"Schmidt"), SIM_STATUS_REJECTED},
        {"last name equal to the first name", person(u"Hans", u"Schmidt"), person(u"Schmidt", u"Schmidt"),
         SIM_STATUS_REJECTED},
        {"another person whose first name is a's last name", person(u"Gerold", u"Ladeck"),
         person(u"Ladeck", u"Anna"), SIM_STATUS_REJECTED},
        {"another person whose last name is a's first name", person(u"Gerold", u"Ladeck"),
         person(u"Anna", u"Gerold"), SIM_STATUS_REJECTED},
        {"an initial that begins no name of the other is no swap", person(u"H.", u"Ladeck"),
         person(u"Ladeck", u"Gerold"), SIM_STATUS_REJECTED},
    };
    const auto straight = [](std::u16string_view a, std::u16string_view b, int type) {
        return get_name_similarity(normal_form(a, type).c_str(), normal_form(b, type).c_str());
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const TSimResult r = compare(c.a, c.b);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_FLOAT_EQ(r.sim_first_name, straight(c.a.first_name, c.b.first_name, SIM_ATTR_FIRST_NAME));
        EXPECT_FLOAT_EQ(r.sim_last_name, straight(c.a.last_name, c.b.last_name, SIM_ATTR_LAST_NAME));
    }
}

// Crossed and straight sums equal, where no threshold set stands in the way:
// the names stay in their own columns.
TEST(CrossedNames, TieKeepsTheStraightPair) {
    session open;
    const std::pair<address_text, address_text> ties[] = {
        {person(u"Hans", u"Hans"), person(u"Hans", u"Hansen")},
        {person(u"Meier", u"Meier"), person(u"Hans", u"Meier")},
        {person(u"Gerold", u"Gerold"), person(u"Gerold", u"Gerhold")},
    };
    for (const auto &[a, b] : ties) {
        SCOPED_TRACE(std::string(b.first_name.begin(), b.first_name.end()) + " " +
                     std::string(b.last_name.begin(), b.last_name.end()));
        const TSimResult r = compare(a, b);
        EXPECT_FLOAT_EQ(r.sim_first_name, name_similarity(normal_form(a.first_name, SIM_ATTR_FIRST_NAME),
                                                          normal_form(b.first_name, SIM_ATTR_FIRST_NAME)));
        EXPECT_FLOAT_EQ(r.sim_last_name, name_similarity(normal_form(a.last_name, SIM_ATTR_LAST_NAME),
                                                         normal_form(b.last_name, SIM_ATTR_LAST_NAME)));
    }
}

TEST(CrossedNames, CompanyRecordWithoutNames) {
    session open(builtin_sets, 2, true);
    const address_text firm{.company = u"Ladeck Bau GmbH",
                            .street = u"Lindenweg",
                            .street_nr = u"7",
                            .zip_code = u"49074",
                            .city = u"Osnabrück"};
    address_text other = firm;
    other.company = u"Ladeck Bau";
    const TSimResult r = compare(firm, other);
    EXPECT_EQ(r.Status, SIM_STATUS_MATCH);
    EXPECT_FLOAT_EQ(r.sim_company, 0.91f);
    EXPECT_EQ(r.sim_first_name, 0.0f);
    EXPECT_EQ(r.sim_last_name, 0.0f);
}

// Without threshold sets the crossed pair still wins by its sum.
TEST(CrossedNames, WithoutThresholdSets) {
    session open;
    const TSimResult r = compare(person(u"Gerold", u"Ladeck"), person(u"Ladeck", u"Gerold"));
    EXPECT_EQ(r.Status, SIM_STATUS_NO_THRESHOLDS);
    EXPECT_EQ(r.sim_first_name, 1.0f);
    EXPECT_EQ(r.sim_last_name, 1.0f);
    EXPECT_EQ(r.similarity, 1.0f);
}

// The crossed names are skipped where a bound shows they cannot win, so a bound
// below the measure would lose swapped pairs without a trace.
TEST(CrossedNames, BoundIsNeverBelowTheMeasure) {
    session open;
    std::mt19937 rng(4711);
    text_profile pa;
    text_profile pb;
    for (std::int32_t id = SIM_FUNC_JACCARD; id <= SIM_FUNC_MONGE_ELKAN + 1; ++id) {
        state().slots[static_cast<std::size_t>(slot::name)] = id;
        for (int i = 0; i < 20000; ++i) {
            // Mostly single words of few letters, so that matches and repeats are
            // frequent; now and then two words or a text without a profile.
            const std::u16string a = random_text(rng, i % 7 == 0 ? 70 : 9, i % 5 == 0 ? u"abcd e" : u"abcde");
            const std::u16string b = random_text(rng, 9, i % 11 == 0 ? u"abcd e" : u"abcde");
            pa.build(a);
            pb.build(b);
            const profiled_text ta{a, &pa};
            const profiled_text tb{b, &pb};
            ASSERT_GE(name_similarity_bound(ta, tb), name_similarity(ta, tb))
                << "id " << id << ": " << std::string(a.begin(), a.end()) << " / "
                << std::string(b.begin(), b.end());
        }
    }
    state().slots = initial_function_slots;
}

} // namespace
