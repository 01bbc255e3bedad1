#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "normalisation/normalize.h"
#include "random_text.h"

namespace sim = vetak::sim;

namespace {

// normalize_string through the C interface into a buffer of exactly the promised
// size, guarded by sentinels on both sides.
std::u16string normalized(std::u16string_view src, int type) {
    const std::u16string source(src);
    std::vector<char16_t> buffer(sim::normalized_capacity(src.size()) + 2, u'#');
    ::normalize_string(buffer.data() + 1, source.c_str(), type);
    EXPECT_EQ(buffer.front(), u'#');
    EXPECT_EQ(buffer.back(), u'#') << "wrote past the buffer";
    const std::u16string result(buffer.data() + 1);
    EXPECT_LE(result.size(), 2 * src.size());

    // The library's own entry point gives the same.
    std::vector<char16_t> direct(sim::normalized_capacity(src.size()));
    const std::size_t n = sim::normalize(src, type, direct);
    EXPECT_EQ(std::u16string(direct.data(), n), result);
    return result;
}

std::string utf8(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

struct normalize_case {
    int type;
    const char16_t *input;
    const char16_t *expected;
};

const normalize_case normalize_cases[] = {
    {SIM_ATTR_COMPANY, u"Müller-Lüdenscheidt GmbH", u"mueller luedenscheidt gmbh"},
    {SIM_ATTR_FIRST_NAME, u"  Dr. Hans  Meier ", u"dr hans meier"},
    {SIM_ATTR_COMPANY, u"---", u""},
    {SIM_ATTR_COMPANY, u"", u""},
    {SIM_ATTR_COMPANY, u"    ", u""},
    {SIM_ATTR_COMPANY, u"A&B", u"a b"},
    {SIM_ATTR_COMPANY, u"O'Neil <Holding> @home_x", u"o'neil <holding> @home_x"}, // not separators
    {SIM_ATTR_COMPANY, u"a--b", u"a b"},
    {SIM_ATTR_COMPANY, u"§ 3 Abs. 2", u"3 abs 2"},
    {SIM_ATTR_TITLE, u"Frau Dr.", u"frau dr"},
    {SIM_ATTR_COUNTRY, u"ÞÓR", u"Þor"}, // Þ is not in the table and not A-Z
    {SIM_ATTR_ZIP_CODE, u"×÷", u"×÷"},
    {SIM_ATTR_CITY, u"Frankfurt (Oder)", u"frankfurt oder"},
    {SIM_ATTR_CITY, u"Ğİş Şğı", u"gis sgi"},
    {SIM_ATTR_LAST_NAME, u"Ærø Ðð", u"aro do"},
    // house numbers: digits only, a separator only between digit groups
    {SIM_ATTR_STREET_NR, u"12 - 14", u"1214"},
    {SIM_ATTR_STREET_NR, u"12-14", u"12 14"},
    {SIM_ATTR_STREET_NR, u"12a", u"12"},
    {SIM_ATTR_STREET_NR, u"7 b 9", u"79"},
    {SIM_ATTR_STREET_NR, u"a12", u"12"},
    {SIM_ATTR_STREET_NR, u"12ä3", u"12 3"}, // no transliteration here
    {SIM_ATTR_STREET_NR, u"  ", u""},
    // streets: the street word at the end becomes " str"
    {SIM_ATTR_STREET, u"Bahnhofstr.", u"bahnhof str"},
    {SIM_ATTR_STREET, u"Hauptstraße", u"haupt str"},
    {SIM_ATTR_STREET, u"Haupt Strasse", u"haupt str"},
    {SIM_ATTR_STREET, u"St.-Anna-Str.", u"st anna str"},
    {SIM_ATTR_STREET, u"Strasse", u"strasse"},
    {SIM_ATTR_STREET, u"Straße", u"strasse"},
    {SIM_ATTR_STREET, u"xstr", u"x str"},
    {SIM_ATTR_STREET, u"str", u"str"},
    {SIM_ATTR_STREET, u"xstrasse", u"x str"},
    {SIM_ATTR_STREET, u"Am Markt", u"am markt"},
    {SIM_ATTR_STREET, u"Hauptstr. 5", u"hauptstr 5"}, // only the end of the street counts
    // the street rules belong to the street alone
    {SIM_ATTR_CITY, u"Bahnhofstr.", u"bahnhofstr"},
    // combining marks that make no letter of the table stay as written, and so
    // does a mark behind a joiner that blocks it, or with nothing to stand on
    {SIM_ATTR_LAST_NAME, u"Q\u0308uast", u"q\u0308uast"},
    {SIM_ATTR_LAST_NAME, u"\u0308Aber", u"\u0308aber"},
    {SIM_ATTR_LAST_NAME, u"A-\u0301B", u"a \u0301b"},
    {SIM_ATTR_LAST_NAME, u"Mu\u034F\u0308ller", u"mu\u034F\u0308ller"},
    {SIM_ATTR_CITY, u"Б\u0483г", u"Б\u0483г"},
};

TEST(Normalize, WorkedExamples) {
    for (const normalize_case &c : normalize_cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " input " << utf8(c.input));
        EXPECT_EQ(normalized(c.input, c.type), std::u16string(c.expected));
    }
}

// Decomposed letters, as Mac programs and copies out of PDF files write them
// (a base letter and its combining marks), normalise as the composed letters:
// Latin, Greek and Cyrillic, marks in either canonical order, a letter that
// carries a mark of its own and gets another.
struct canonical_case {
    int type;
    const char16_t *composed;
    const char16_t *decomposed;
    const char16_t *expected;
};

const canonical_case canonical_cases[] = {
    {SIM_ATTR_LAST_NAME, u"Sören Öztürk", u"So\u0308ren O\u0308ztu\u0308rk", u"soeren oeztuerk"},
    {SIM_ATTR_CITY, u"München", u"Mu\u0308nchen", u"muenchen"},
    {SIM_ATTR_STREET, u"Mühlenstraße", u"Mu\u0308hlenstraße", u"muehlen str"},
    {SIM_ATTR_COMPANY, u"Société Générale", u"Socie\u0301te\u0301 Ge\u0301ne\u0301rale", u"societe generale"},
    {SIM_ATTR_LAST_NAME, u"Çelik-Ağaoğlu", u"C\u0327elik-Ag\u0306aog\u0306lu", u"celik agaoglu"},
    {SIM_ATTR_CITY, u"Łódź", u"Ło\u0301dz\u0301", u"Łodź"},
    {SIM_ATTR_LAST_NAME, u"Dvořák", u"Dvor\u030Ca\u0301k", u"dvořak"},
    {SIM_ATTR_LAST_NAME, u"Phạm Thị Hậu", u"Pha\u0323m Thi\u0323 Ha\u0323\u0302u", u"phạm thị hậu"},
    {SIM_ATTR_LAST_NAME, u"Hậu", u"Ha\u0302\u0323u", u"hậu"},
    {SIM_ATTR_LAST_NAME, u"Hậu", u"Hâ\u0323u", u"hậu"},
    {SIM_ATTR_CITY, u"Αθήνα", u"Αθη\u0301να", u"Αθήνα"},
    {SIM_ATTR_FIRST_NAME, u"ῷ", u"ω\u0345\u0342", u"ῷ"},
    {SIM_ATTR_CITY, u"Йошкар-Ола", u"И\u0306ошкар-Ола", u"Йошкар Ола"},
    {SIM_ATTR_LAST_NAME, u"Ёлкин", u"Е\u0308лкин", u"Ёлкин"},
    {SIM_ATTR_STREET_NR, u"3 ä 5", u"3 a\u0308 5", u"35"},
    {SIM_ATTR_STREET_NR, u"12ä3", u"12a\u03083", u"12 3"},
};

TEST(Normalize, DecomposedLettersAreTheComposedOnes) {
    for (const canonical_case &c : canonical_cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " input " << utf8(c.decomposed));
        EXPECT_EQ(normalized(c.composed, c.type), std::u16string(c.expected));
        EXPECT_EQ(normalized(c.decomposed, c.type), std::u16string(c.expected));
        char16_t composed[64], decomposed[64];
        ::replace_unicode(composed, c.composed);
        ::replace_unicode(decomposed, c.decomposed);
        EXPECT_EQ(std::u16string(decomposed), std::u16string(composed));
    }
}

TEST(Normalize, NullArguments) {
    char16_t dest[4] = {u'x', u'x', u'x', u'x'};
    ::normalize_string(dest, nullptr, SIM_ATTR_COMPANY);
    EXPECT_EQ(dest[0], 0);
    ::normalize_string(nullptr, u"abc", SIM_ATTR_COMPANY); // nowhere to write: nothing happens
    dest[0] = u'x';
    EXPECT_EQ(::replace_unicode(dest, nullptr), 0);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(::replace_unicode(nullptr, u"abc"), 3);
}

TEST(Transliteration, ReplacesOnlyTheTableCharacters) {
    char16_t dest[32];
    EXPECT_EQ(::replace_unicode(dest, u"Ärger-Straße"), 12);
    EXPECT_EQ(std::u16string(dest), u"aerger-Strasse");
    EXPECT_EQ(::replace_unicode(dest, u""), 0);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(::replace_unicode(dest, u"  A b  "), 7);
    EXPECT_EQ(std::u16string(dest), u"  A b  ");
}

TEST(Transliteration, TableHasItsSeventyOneCharacters) {
    int count = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const sim::text r = sim::transliteration_of(static_cast<char16_t>(c));
        if (r.empty())
            continue;
        ++count;
        EXPECT_GE(c, 0xC0u);
        EXPECT_LE(r.size(), 2u);
        for (char16_t l : r)
            EXPECT_TRUE(l >= u'a' && l <= u'z');
    }
    EXPECT_EQ(count, 71);

    struct entry {
        char16_t c;
        const char16_t *letters;
    };
    const entry entries[] = {
        {u'Ä', u"ae"}, {u'ä', u"ae"}, {u'Ö', u"oe"}, {u'ö', u"oe"}, {u'Ü', u"ue"}, {u'ü', u"ue"},
        {u'ß', u"ss"}, {u'Å', u"a"},  {u'Æ', u"a"},  {u'Ç', u"c"},  {u'Ð', u"d"},  {u'ð', u"o"},
        {u'Ø', u"o"},  {u'Ý', u"y"},  {u'ý', u"y"},  {u'Ą', u"a"},  {u'ğ', u"g"},  {u'ı', u"i"},
        {u'Ş', u"s"},  {u'×', u""},   {u'Þ', u""},   {u'÷', u""},   {u'þ', u""},   {u'ÿ', u""},
        {u'Ć', u""},   {u'Ł', u""},
    };
    for (const entry &e : entries)
        EXPECT_EQ(sim::transliteration_of(e.c), sim::text(e.letters)) << int(e.c);
}

TEST(Normalize, SeparatorsAreExactlyTheTwentyOne) {
    const std::u16string expected = u" !\"#$%&()*+,-./:;=?~§";
    int count = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const bool separator = sim::is_separator(static_cast<char16_t>(c));
        count += separator;
        EXPECT_EQ(separator, expected.find(static_cast<char16_t>(c)) != std::u16string::npos) << int(c);
    }
    EXPECT_EQ(count, 21);
}

TEST(Normalize, RandomTextsKeepTheBufferRuleAndTheNormalForm) {
    std::mt19937 rng(4711);
    // The second alphabet writes letters decomposed: they are composed inside
    // the caller's buffer, and the rules that follow must not overtake them.
    const std::u16string alphabets[] = {u"aZ ß-.Äx1 9ö/Þstr ae", u"ßÄu\u0308a\u0323\u0302 -e\u0301\u0345"};
    for (const std::u16string &alphabet : alphabets) {
        const bool composed = &alphabet == &alphabets[0];
        for (int round = 0; round < 4000; ++round) {
            const std::u16string src = random_text(rng, composed ? 40 : 60, alphabet);
            const int type = round % SIM_ATTR_COUNT;
            SCOPED_TRACE(testing::Message() << "type " << type << " input " << utf8(src));
            const std::u16string once = normalized(src, type);
            ASSERT_FALSE(!once.empty() && (once.front() == u' ' || once.back() == u' '));
            ASSERT_EQ(once.find(u"  "), std::u16string::npos);
            std::vector<char16_t> dest(sim::normalized_capacity(src.size()) + 1, u'#');
            sim::transliterate(src, std::span(dest.data(), dest.size() - 1));
            ASSERT_EQ(dest.back(), u'#');
            if (composed && type != SIM_ATTR_STREET_NR) {
                // The normal form is a fixed point (house numbers lose their inner
                // separators a second time round).
                ASSERT_EQ(normalized(once, type), once);
            }
        }
    }
}

TEST(Normalize, WorstCaseGrowthFitsTheBuffer) {
    // Every character of the table that doubles, at the full company capacity.
    const std::u16string src(SIM_COMPANY_CAPACITY - 1, u'ß');
    EXPECT_EQ(normalized(src, SIM_ATTR_COMPANY).size(), 2 * src.size());
    EXPECT_EQ(normalized(u"ääästr", SIM_ATTR_STREET), u"aeaeae str");
}

// A decomposed letter is composed inside the caller's buffer, also where the
// rest of the text doubles to the end of it.
TEST(Normalize, DecomposedTextFitsTheBuffer) {
    std::u16string doubled(SIM_COMPANY_CAPACITY - 3, u'ß');
    doubled += u"a\u0308";
    EXPECT_EQ(normalized(doubled, SIM_ATTR_COMPANY),
              std::u16string(2 * (SIM_COMPANY_CAPACITY - 3), u's') + u"ae");
}

TEST(Normalize, RecordFieldsAreReadUpToTheirCapacity) {
    TSimAddress address{};
    for (char16_t &c : address.company)
        c = u'Ö';            // no terminator inside the field
    address.title[0] = u'x'; // the next field must not be read as part of it
    const sim::text company = sim::field_text(address.company);
    EXPECT_EQ(company.size(), std::size_t(SIM_COMPANY_CAPACITY));
    std::vector<char16_t> dest(sim::normalized_capacity(company.size()));
    EXPECT_EQ(sim::normalize(company, SIM_ATTR_COMPANY, dest), 2u * SIM_COMPANY_CAPACITY);
    EXPECT_EQ(sim::field_text(address.title), u"x");
    EXPECT_EQ(sim::field_text(address.city), u"");
}

} // namespace
