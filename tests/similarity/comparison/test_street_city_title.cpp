// Streets without prepositions and street word, cities with prefix words and
// districts, titles by gender.
#include <gtest/gtest.h>

#include "comparison/city_comparison.h"
#include "comparison/street_comparison.h"
#include "comparison/title_comparison.h"
#include "measures/function_slots.h"
#include "scoring_records.h"

using namespace vetak::sim;
using namespace vetak::sim::scoring_test;

namespace {

// Absolute error allowed for the expected values, which are given to four decimals.
constexpr float tolerance = 1e-4f;
// Passed to compare_city as its threshold. ShortenedCityIsRaisedToTheThreshold shows it acting as
// the floor for a main part that begins the other.
constexpr float city_threshold = 0.55f;

class AddressParts : public ::testing::Test {
protected:
    session open_session;
};

TEST_F(AddressParts, StreetCases) {
    // "Bahnhofstraße" and "Bahnhofstr." prepare to the same "bahnhof str", so they score 1. The
    // fixed 0.91 is what one street inside the other gets, as it is for cities.
    const text_pair_case cases[] = {
        {"one inside the other", u"am Markt 5", u"Markt", 0.91f},
        {"both to bahnhof str", u"Bahnhofstraße", u"Bahnhofstr.", 1.0f},
        {"only one ends in str: cores compared", u"auf dem Berg", u"Bergstr.", 0.8998f},
        {"street word against another word", u"Hauptstr.", u"Hauptweg", 0.8319f},
    };
    expect_similarities(cases, [](text a, text b) {
        return compare_street(prepared_from({.street = a}), prepared_from({.street = b}));
    });
}

TEST_F(AddressParts, StreetNamesCompareWithoutTheStreetWord) {
    // When both streets end in the street word, compare_street returns exactly the street slot
    // measure of the names. "Göthestraße" also becomes "goethe", so a against b equals the measure
    // of a name with itself.
    const prepared_address a = prepared_from({.street = u"Goethestr."});
    const prepared_address b = prepared_from({.street = u"Göthestraße"});
    EXPECT_FLOAT_EQ(compare_street(a, b), slot_similarity(slot::street, u"goethe", u"goethe"));
    const prepared_address c = prepared_from({.street = u"Schillerstr."});
    EXPECT_FLOAT_EQ(compare_street(a, c), slot_similarity(slot::street, u"goethe", u"schiller"));
}

TEST_F(AddressParts, StreetSplit) {
    struct split_case {
        std::u16string_view street;
        std::u16string_view core;
        std::u16string_view name;
        bool ends_in_str;
    };
    // Results only: leading prepositions are dropped from the core, a street of one word keeps it,
    // and a lone "Str." gives no name and does not count as ending in the street word. A name
    // appears only when the core ends in "str" after other words.
    const split_case cases[] = {
        {u"Auf dem Berg", u"berg", u"", false},
        {u"Den In Weg", u"in weg", u"", false}, // the turn of "in" has passed
        {u"Am Zum Auf In Uber Ueber Neben Dem Den X", u"x", u"", false},
        {u"Zum Bahnhof Str.", u"bahnhof str", u"bahnhof", true},
        {u"Am", u"am", u"", false},
        {u"Amsel Str.", u"amsel str", u"amsel", true},
        {u"Str.", u"str", u"", false},
        {u"", u"", u"", false},
    };
    for (const auto &c : cases) {
        const prepared_address p = prepared_from({.street = c.street});
        EXPECT_EQ(p.street_core_text(), c.core);
        EXPECT_EQ(p.street_name_text(), c.name);
        EXPECT_EQ(p.street_ends_in_str, c.ends_in_str);
    }
}

TEST_F(AddressParts, CitySplit) {
    struct split_case {
        std::u16string_view city;
        std::u16string_view main;
        std::u16string_view district;
    };
    // "St." stays joined to the next word with no district, while "Frankfurt-Höchst" splits at the
    // hyphen into main "frankfurt" and district "hoechst". has_district is true exactly when a
    // district text was found.
    const split_case cases[] = {
        {u"St. Ingbert", u"st ingbert", u""},
        {u"Bad Homburg vor der Höhe", u"bad homburg", u"vor der hoehe"},
        {u"Frankfurt-Höchst", u"frankfurt", u"hoechst"},
        {u"St", u"st", u""},
        {u"Mainz", u"mainz", u""},
    };
    for (const auto &c : cases) {
        const prepared_address p = prepared_from({.city = c.city});
        EXPECT_EQ(p.city_main_text(), c.main);
        EXPECT_EQ(p.city_district_text(), c.district);
        EXPECT_EQ(p.city_has_district, !c.district.empty());
    }
}

TEST_F(AddressParts, CityCases) {
    struct city_case {
        const char *why;
        std::u16string_view a;
        std::u16string_view b;
        float zip_similarity;
        float expected;
    };
    // The fourth column is the zip similarity passed in. The district "kastell" standing for
    // "mainz kastel" gives 0.9714 at zip similarity 0.9, but only 0.4476 at 0.5.
    const city_case cases[] = {
        {"equal", u"München", u"Muenchen", 0.0f, 1.0f},
        {"equal main parts", u"Frankfurt Höchst", u"Frankfurt Sossenheim", 0.0f, 1.0f},
        {"one inside the other", u"Hamburg", u"Hamburgo", 0.0f, 0.91f},
        {"measure of the main parts", u"muenchen", u"munchen", 0.5f, 0.8905f},
        {"district stands for the city near the zip", u"mainz kastel", u"kastell", 0.9f, 0.9714f},
        {"but not when the zip codes differ", u"mainz kastel", u"kastell", 0.5f, 0.4476f},
        {"both with district", u"frankfurt-höchst", u"höchst am main", 0.9f, 0.3344f},
        {"prefix words kept with the next", u"st. ingbert", u"sankt ingbert", 0.0f, 0.8708f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(compare_city(prepared_from({.city = c.a}), prepared_from({.city = c.b}), city_threshold,
                                 c.zip_similarity),
                    c.expected, tolerance);
    }
}

TEST_F(AddressParts, ShortenedCityIsRaisedToTheThreshold) {
    const prepared_address a = prepared_from({.city = u"Lu"});
    const prepared_address b = prepared_from({.city = u"Ludwigshafen"});
    // "lu" is inside "ludwigshafen": the substring rule answers first.
    EXPECT_FLOAT_EQ(compare_city(a, b, city_threshold, 0.0f), 0.91f);
    // A main part that begins the other but is not inside the other city.
    const prepared_address c = prepared_from({.city = u"Bad Kreuz Nord"});
    const prepared_address d = prepared_from({.city = u"Bad Kreuznach Süd"});
    // The main parts "bad kreuz" and "bad kreuznach" measure below 0.99, so the threshold 0.99
    // replaces that measure.
    const float r = slot_similarity(slot::city, u"bad kreuz", u"bad kreuznach");
    ASSERT_LT(r, 0.99f);
    // The result is the raised main part weighted 0.8 plus the district measure of "nord" against
    // "sued" weighted 0.2.
    EXPECT_NEAR(compare_city(c, d, 0.99f, 0.0f),
                0.99f * 0.8 + slot_similarity(slot::city, u"nord", u"sued") * 0.2, 1e-6);
}

TEST_F(AddressParts, Gender) {
    struct gender_case {
        std::u16string_view title;
        int gender;
    };
    // 0 is male and 1 female. -1 covers no title word, a title without gender, a couple, and
    // "Herrn", which is not recognised.
    const gender_case cases[] = {
        {u"Herr", 0},           {u"Hr.", 0},  {u"Herr Dr.", 0}, {u"Frau Dr.", 1}, {u"Mrs.", 1},
        {u"Herr und Frau", -1}, {u"Dr.", -1}, {u"", -1},        {u"Herrn", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(prepared_from({.title = c.title}).gender, c.gender)
            << std::string(c.title.begin(), c.title.end());
}

TEST_F(AddressParts, TitleCases) {
    // Opposite genders score 0 and the same gender scores 1 across languages. A couple against one
    // person falls back to a Jaccard measure, here 0.3571.
    const text_pair_case cases[] = {
        {"both male", u"Herr", u"Hr.", 1.0f},
        {"female against male", u"Frau Dr.", u"Herr", 0.0f},
        {"english and german female", u"Mrs.", u"Frau", 1.0f},
        {"a couple against one: jaccard decides", u"Herr und Frau", u"Frau", 0.3571f},
        {"equal without gender", u"Dr.", u"Dr.", 1.0f},
    };
    expect_similarities(cases, [](text a, text b) {
        return compare_title(prepared_from({.title = a}), prepared_from({.title = b}));
    });
}

} // namespace
