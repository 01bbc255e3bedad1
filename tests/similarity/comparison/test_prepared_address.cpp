// Preparing an address: normalised fields, the parts derived once, and a record
// with a wrong size tag leaving the prepared address as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "comparison/prepared_address.h"
#include "scoring_records.h"

using namespace vetak::sim;
using namespace vetak::sim::scoring_test;

namespace {

// The fixture's session member is constructed before each test body and lives until the test ends.
class PreparedAddress : public ::testing::Test {
protected:
    session open_session;
};

// The fields exercise letters that normalise to two letters, dots, hyphens, a spaced street number
// range and a preposition. The prio and id values are checked only for being carried over.
const address_text sample{.company = u"Müller Bau GmbH",
                          .title = u"Frau Dr.",
                          .first_name = u"Anna-Lena",
                          .last_name = u"Groß",
                          .street = u"Am Bahnhofstraße",
                          .street_nr = u"12 - 14",
                          .zip_code = u"80331",
                          .city = u"Bad Homburg v. d. Höhe",
                          .country = u"DEU",
                          .prio = 3,
                          .id = 42};

TEST_F(PreparedAddress, FieldsAreNormalisedByTheirType) {
    const TSimAddress record = make_record(sample);
    prepared_address p;
    // prepare_address reports success with 0.
    ASSERT_EQ(prepare_address(&record, p), 0);
    EXPECT_EQ(p.ID, 42u);
    EXPECT_EQ(p.Prio, 3);
    // source points at the caller's record itself.
    EXPECT_EQ(p.source, &record);
    EXPECT_FALSE(p.prepared) << "parts are derived separately";
    // -2 marks a gender not derived yet. After derive_address_parts it becomes 1 for "Frau Dr."
    // here, and -1 for an empty title in a later test.
    EXPECT_EQ(p.gender, -2);
    // Indexed by attribute: company, title, first name, last name, street, street number, zip
    // code, city, country. For example, "Groß" becomes "gross", "12 - 14" loses its spaces and
    // dash to become "1214", and "v. d. Höhe" loses its dots and turns ö into "oe".
    const std::u16string expected[SIM_ATTR_COUNT] = {
        u"mueller bau gmbh",      u"frau dr", u"anna lena", u"gross", u"am bahnhof str", u"1214", u"80331",
        u"bad homburg v d hoehe", u"deu"};
    for (int i = 0; i < SIM_ATTR_COUNT; ++i)
        EXPECT_EQ(p.field(i), expected[i]) << "attribute " << i;

    // The second step sets prepared and fills the parts read below.
    derive_address_parts(p);
    EXPECT_TRUE(p.prepared);
    EXPECT_EQ(p.company_token_count, 2);
    EXPECT_EQ(p.gender, 1);
    // The core drops the leading "am", and the name also drops the trailing "str".
    EXPECT_EQ(p.street_core_text(), u"bahnhof str");
    EXPECT_EQ(p.street_name_text(), u"bahnhof");
    // The main part keeps the first two words, and the rest, "v d hoehe", becomes the district.
    EXPECT_EQ(p.city_main_text(), u"bad homburg");
    EXPECT_EQ(p.city_district_text(), u"v d hoehe");
}

// A host may fill a field to its last unit, without a terminator: letters
// that double then fill the prepared field up to its room, and no field
// spills into the next one or into the lengths.
TEST_F(PreparedAddress, FieldsFilledToTheirLastUnitStayInTheirRoom) {
    // Only company, country and title are filled to their full size with no terminator. The first
    // name is checked afterwards to show that the full title field did not run into the field
    // after it.
    TSimAddress record = make_record(sample);
    std::fill(std::begin(record.company), std::end(record.company), u'Ö');
    std::fill(std::begin(record.country), std::end(record.country), u'Ä');
    std::fill(std::begin(record.title), std::end(record.title), u'ß');
    prepared_address p;
    ASSERT_EQ(prepare_address(&record, p), 0);
    EXPECT_EQ(p.field(SIM_ATTR_FIRST_NAME), u"anna lena");
    std::u16string oe;
    // Of the SIM_COMPANY_CAPACITY units, the prepared field keeps SIM_COMPANY_CAPACITY - 1 doubled
    // letters. With a capacity of 255 that is 254 "oe" pairs, or 508 units.
    for (int i = 0; i < SIM_COMPANY_CAPACITY - 1; ++i)
        oe += u"oe";
    EXPECT_EQ(p.field(SIM_ATTR_COMPANY), oe);
    // ß doubles to "ss": a title kept as 2 * capacity - 2 units is 198 letters for a capacity of
    // 100.
    EXPECT_EQ(p.field(SIM_ATTR_TITLE), std::u16string(2 * SIM_FIELD_CAPACITY - 2, u's'));
    EXPECT_EQ(p.field(SIM_ATTR_COUNTRY).size(), 2u * SIM_FIELD_CAPACITY - 2);
}

TEST_F(PreparedAddress, WrongSizeTagLeavesItAsItWas) {
    const TSimAddress good = make_record(sample);
    prepared_address p;
    ASSERT_EQ(prepare_address(&good, p), 0);
    derive_address_parts(p);
    // This copy holds the prepared and derived state that every rejected call below must leave
    // untouched.
    const prepared_address before = p;

    TSimAddress bad = make_record({.last_name = u"Anders", .id = 7});
    // The sizes are one below, one above and zero. For each, the ID, the last name and the
    // prepared flag must stay as they were.
    for (const std::uint32_t size : {SIM_ADDRESS_SIZE - 1u, SIM_ADDRESS_SIZE + 1u, 0u}) {
        bad.dwSize = size;
        EXPECT_EQ(prepare_address(&bad, p), SIM_STATUS_BAD_SIZE);
        EXPECT_EQ(p.ID, 42u);
        EXPECT_EQ(p.field(SIM_ATTR_LAST_NAME), before.field(SIM_ATTR_LAST_NAME));
        EXPECT_TRUE(p.prepared);
    }
    // A null record is reported with the same status as a wrong size tag, and p is again left as
    // it was.
    EXPECT_EQ(prepare_address(nullptr, p), SIM_STATUS_BAD_SIZE);
    EXPECT_EQ(p.ID, 42u);
}

TEST_F(PreparedAddress, PreparingAgainClearsTheDerivedParts) {
    const TSimAddress first = make_record(sample);
    const TSimAddress second = make_record({.last_name = u"Schulz"});
    prepared_address p;
    prepare_address(&first, p);
    derive_address_parts(p);
    // Preparing the second record resets the derived state of the first: prepared becomes false,
    // the token count 0 and the gender -2.
    prepare_address(&second, p);
    EXPECT_FALSE(p.prepared);
    EXPECT_EQ(p.company_token_count, 0);
    EXPECT_EQ(p.gender, -2);
    derive_address_parts(p);
    // The second record has no title, so derivation yields -1, meaning no gender found.
    EXPECT_EQ(p.gender, -1);
    // Its street is empty, so the core is empty, and with no city it has no district.
    EXPECT_TRUE(p.street_core_text().empty());
    EXPECT_FALSE(p.city_has_district);
}

TEST_F(PreparedAddress, LongestFieldsFitWhenNormalisingDoublesThem) {
    // 254 (company) and 99 (other fields) characters that each become two letters.
    const std::u16string company(SIM_COMPANY_CAPACITY - 1, u'ß');
    const std::u16string field(SIM_FIELD_CAPACITY - 1, u'Ä');
    address_text text{.company = company,
                      .title = field,
                      .first_name = field,
                      .last_name = field,
                      .street = field,
                      .zip_code = field,
                      .city = field,
                      .country = field};
    const TSimAddress record = make_record(text);
    prepared_address p;
    ASSERT_EQ(prepare_address(&record, p), 0);
    derive_address_parts(p);
    // 254 ß become 508 letters: the prepared company has room for every doubled letter of the
    // longest accepted input.
    EXPECT_EQ(p.field(SIM_ATTR_COMPANY).size(), 2 * company.size());
    std::u16string doubled;
    for (std::size_t i = 0; i < field.size(); ++i)
        doubled += u"ae";
    EXPECT_EQ(p.field(SIM_ATTR_COUNTRY), doubled);
    // Likewise 99 Ä in the city become 198 letters, and the zip code, which is read separately, is
    // not disturbed.
    EXPECT_EQ(p.field(SIM_ATTR_CITY).size(), 2 * field.size());
    // The 254 ß normalise into one unbroken word, so the company counts one token.
    EXPECT_EQ(p.company_token_count, 1);
}

TEST_F(PreparedAddress, UnterminatedFieldStopsAtItsCapacity) {
    TSimAddress record = make_record(sample);
    std::fill(std::begin(record.last_name), std::end(record.last_name), u'x');
    prepared_address p;
    ASSERT_EQ(prepare_address(&record, p), 0);
    // Letters that do not change keep all SIM_FIELD_CAPACITY units: reading stops at the field's
    // end, not at a terminator.
    EXPECT_EQ(p.field(SIM_ATTR_LAST_NAME), std::u16string(SIM_FIELD_CAPACITY, u'x'));
    EXPECT_EQ(p.field(SIM_ATTR_STREET), u"am bahnhof str") << "the next field is read as its own";
}

} // namespace
