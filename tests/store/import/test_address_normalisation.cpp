#include "import/address_normalisation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct TextCase {
    const char16_t *input;
    const char16_t *expected;
};

template <std::size_t N>
void ExpectCases(QString (*aFunction)(const QString &), const TextCase (&aCases)[N]) {
    for (const TextCase &c : aCases)
        EXPECT_EQ(aFunction(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
}

TEST(AddressNormalisation, CleanFieldText) {
    const TextCase cases[] = {
        {u"- Müller", u"Müller"},   // leading hyphen and blank go
        {u"Müller -", u"Müller -"}, // trailing junk stays
        {u"...?!_'", u""},          // only junk
        {u"K.A.", u""},             // marker in capitals
        {u". k.a.", u""},           // marker behind leading junk
        {u" k. a. ", u""},
        {u"N / A", u""},
        {u"n/a n/a", u""},
        {u"KEINE ANGABE", u""},
        {u"-", u""},
        {u"k.a.x", u"k.a.x"}, // only whole texts are markers
        {u"Ökonomie", u"Ökonomie"},
        {u"\t\u00A0Hans\r\n", u"Hans"}, // control and wide blanks trimmed
        {u"\u007FHans\u0085", u"Hans"}, // DEL and NEL are control characters too
    };
    ExpectCases(&CleanFieldText, cases);
}

TEST(AddressNormalisation, StripLeadingJunkKeepsNonLatin1) {
    // Characters above 255 are never junk, even when they look like a dash.
    EXPECT_EQ(StripLeadingJunk(QStringLiteral("\u2013 A")), QStringLiteral("\u2013 A"));
}

TEST(AddressNormalisation, ClearNullMarkerOnlyWholeMarkers) {
    // Works on text that has already lost its leading junk: a marker with a
    // blank before it is no marker here.
    const TextCase cases[] = {
        {u"n/a", u""}, {u"N/A N/A", u""},    {u"K. A.", u""},    {u"keine angabe", u""},
        {u"-", u""},   {u" k.a.", u" k.a."}, {u"k.a ", u"k.a "}, {u"n.a.", u"n.a."},
        {u"", u""},    {u"Kai", u"Kai"},
    };
    ExpectCases(&ClearNullMarker, cases);
}

TEST(AddressNormalisation, KeepPhoneChars) {
    const TextCase cases[] = {
        {u"+49 (0)30 / 123-45", u"+4903012345"},
        {u"Tel.: 030 12 34", u"0301234"},
        {u"\uFF10\uFF11 12", u"12"}, // only the digits 0 to 9 count
        {u"", u""},
    };
    ExpectCases(&KeepPhoneChars, cases);
}

TEST(AddressNormalisation, TakeCountryPrefix) {
    struct Case {
        const char16_t *text, *country, *outText, *outCountry;
    } const cases[] = {
        {u"+49301234", u"", u"301234", u"0049"},
        {u"++049301234", u"", u"301234", u"0049"}, // plus signs, then zeros
        {u"0049301234", u"", u"301234", u"0049"},
        {u"0301234", u"", u"0301234", u""},       // a national number stays
        {u"+4", u"", u"", u"004"},                // too short: what is there
        {u"301234", u"0043", u"301234", u"0043"}, // no prefix: the country stays
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf16(c.text);
        QString country = QString::fromUtf16(c.country);
        TakeCountryPrefix(text, country);
        EXPECT_EQ(text, QString::fromUtf16(c.outText)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(country, QString::fromUtf16(c.outCountry)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(AddressNormalisation, NormalizePhone) {
    struct Case {
        const char16_t *country, *area, *number, *expected;
        bool german = false;
    } const cases[] = {
        {u"", u"", u"+49 30 1234567", u"0301234567 0049"},
        {u"", u"", u"0049 30 1234567", u"0301234567 0049"},
        {u"", u"", u"++0049301234567", u"0301234567 0049"}, // plus signs then zeros dropped
        {u"49", u"30", u"1234567", u"0301234567 0049"},     // own country field: same key
        {u"+49", u"030", u"1234567", u"0301234567 0049"},
        {u"0049", u"(030)", u"123 45-67", u"0301234567 0049"},
        {u"", u"+49 30", u"1234567", u"0301234567 0049"},    // prefix taken from the area
        {u"49", u"", u"+49 30 1234567", u"0301234567 0049"}, // given twice: the field holds
        {u"0049", u"0049 30", u"1234567", u"0301234567 0049"},
        {u"", u"030", u"1234567", u"0301234567"},
        {u"", u"", u"301234567", u"0301234567"},
        {u"", u"", u"Tel. 0301234567", u"0301234567"},
        {u"", u"1", u"23", u""}, // 4 characters or fewer
        {u"", u"", u"123", u""}, // "0123": too short
        {u"", u"", u"1234", u"01234"},
        {u"", u"", u"", u""},
        // Only two digits follow a prefix: a three-digit code leaves one behind.
        {u"", u"", u"+352 123456", u"02123456 0035"},
        // At an address in Germany or without a country a number without one is German.
        {u"", u"030", u"1234567", u"0301234567 0049", true},
        {u"", u"", u"301234567", u"0301234567 0049", true},
        {u"", u"", u"+43 1 1234567", u"011234567 0043", true},
        {u"", u"", u"1234", u"01234 0049", true},
        {u"", u"", u"123", u"", true},
    };
    for (const auto &c : cases) {
        const QString got = NormalizePhone(QString::fromUtf16(c.country), QString::fromUtf16(c.area),
                                           QString::fromUtf16(c.number), c.german);
        EXPECT_EQ(got, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.number).toStdString();
    }
}

// The phone pass joins every two addresses whose keys are equal, so every
// spelling of one number must give one key, and two numbers never one key.
// german: the address is in Germany or gives no country.
TEST(AddressNormalisation, PhoneKeysJoinSpellingsOfOneNumberOnly) {
    struct Spelling {
        const char16_t *country, *area, *number;
        bool german = false;
    };
    const std::vector<std::vector<Spelling>> numbers = {
        {
            {u"", u"", u"+49 221 1234567"},
            {u"", u"", u"0049 221 1234567"},
            {u"", u"", u"+49 (0)221 1234567"},
            {u"", u"", u"+49 (0) 0221 1234567"}, // trunk zero twice
            {u"", u"", u"0049 (0)0221 1234567"},
            {u"", u"", u"+49 00221 1234567"},
            {u"", u"", u"+49 0221 1234567"},
            {u"49", u"", u"0221 1234567"},
            {u"49", u"", u"(0) 0221 1234567"},
            {u"0049", u"", u"+49 221 1234567"}, // the field's country repeated
            {u"+49", u"", u"0049 (0) 0221 1234567"},
            {u"49", u"(0)221", u"1234567"},
            {u"", u"+49 (0) 0221", u"1234567"},
            {u"", u"+49", u"0221 1234567"},
            // "(0)" and the repeated country in the area field as in the number field.
            {u"", u"+49 (0)", u"0221 1234567"},
            {u"49", u"(0)", u"0221 1234567"},
            {u"49", u"+49 (0)", u"0221 1234567"},
            {u"", u"0049 (0)", u"221 1234567"},
            {u"", u"+49", u"00221 1234567"},
            {u"", u"+49", u"+49 221 1234567"},
            {u"", u"+49", u"(0) 0221 1234567"},
            // Written without the country at a German address.
            {u"", u"", u"0221 1234567", true},
            {u"", u"(0221)", u"123 45 67", true},
            {u"", u"", u"+49 221 1234567", true},
            {u"", u"+49 (0)", u"0221 1234567", true},
        },
        // Without a country at an address abroad: another number.
        {{u"", u"", u"0221 1234567"}, {u"", u"", u"(0) 0221 1234567"}, {u"", u"(0221)", u"123 45 67"}},
        {{u"", u"", u"+49(0)0540 28950"}, {u"", u"", u"+49 540 28950"}, {u"49", u"0540", u"28950"}},
        {{u"", u"", u"+49(0)0190 28950"}, {u"", u"", u"+49 190 28950"}},
        {{u"", u"", u"+49(0)0221 28950"}, {u"0049", u"", u"0221 28950"}},
        {{u"", u"", u"+49(0)0211 28950"}},
        {{u"", u"", u"+43 (0) 0221 28950"},
         {u"49", u"", u"+43 221 28950"}, // the number's own country
         {u"", u"+43 (0)", u"0221 28950"},
         {u"", u"", u"+43 221 28950", true}},
        {{u"49", u"", u"0044 20 28950"}},
        {{u"49", u"", u"0033 20 28950"}},
        // A German area code that begins like the country: no repetition.
        {{u"", u"", u"+49 (0) 04931 28950"},
         {u"49", u"", u"04931 28950"},
         {u"", u"+49 (0)", u"04931 28950"},
         {u"", u"", u"04931 28950", true}},
        {{u"", u"", u"+49 31 28950"}, {u"", u"", u"031 28950", true}},
        {{u"", u"", u"031 28950"}},
    };
    std::map<QString, std::size_t> numberOfKey;
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        for (const Spelling &s : numbers[n]) {
            const QString key = NormalizePhone(QString::fromUtf16(s.country), QString::fromUtf16(s.area),
                                               QString::fromUtf16(s.number), s.german);
            const std::string spelling = QString::fromUtf16(s.country).toStdString() + " | " +
                                         QString::fromUtf16(s.area).toStdString() + " | " +
                                         QString::fromUtf16(s.number).toStdString() +
                                         (s.german ? " (German address)" : "");
            ASSERT_FALSE(key.isEmpty()) << spelling;
            const auto [known, added] = numberOfKey.emplace(key, n);
            EXPECT_EQ(known->second, n)
                << spelling << " gives the key " << key.toStdString() << " of number " << known->second;
        }
    }
    EXPECT_EQ(numberOfKey.size(), numbers.size()) << "each number one key";
    EXPECT_EQ(NormalizePhone(QString(), QString(), QStringLiteral("+49 (0) 0221 1234567")),
              QStringLiteral("02211234567 0049"));
}

// The phone as shown in the pair views: what the person wrote, never the
// country the key gives a German number.
TEST(AddressNormalisation, WrittenPhone) {
    struct Case {
        const char16_t *country, *area, *number, *key, *expected;
    };
    const Case cases[] = {
        {u"", u"", u"08336 98748", u"0833698748 0049", u"08336 98748"}, // one field, German address
        {u"+49", u" 8336 ", u"98748", u"0833698748 0049", u"+49 8336 98748"},
        {u"", u"", u"", u"0833698748 0049", u"0833698748"},    // no imported parts: the key's own
        {u"", u"", u"", u"014123456 0033", u"014123456 0033"}, // a country of its own stays
        {u"", u"", u"", u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrittenPhone(QString::fromUtf16(c.country), QString::fromUtf16(c.area),
                               QString::fromUtf16(c.number), QString::fromUtf16(c.key)),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.expected).toStdString();
}

TEST(AddressNormalisation, NormalizeEMail) {
    const TextCase cases[] = {
        {u"Hans. Mueller @ Example.DE", u"Hans.Mueller@Example.DE"}, // blanks removed, case kept
        {u"@example.de", u""},                                       // at sign first
        {u"a@b.cd", u""},                                            // four characters after @
        {u"a@bc.de", u"a@bc.de"},
        {u"hans@exampleorg", u""}, // no full stop after @
        {u".hans@example.de.", u"hans@example.de"},
        {u",hans@example.de", u"hans@example.de"},
        {u".,h@exa.de", u"h@exa.de"},
        {u"mu\u0308ller@beispiel.de", u"müller@beispiel.de"}, // one key however the ü is written
        // A letter with more than 16 marks is no writing of a letter: as written.
        {u"a\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301"
         u"\u0323@beispiel.de",
         u"a\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301\u0323\u0301"
         u"\u0323@beispiel.de"},
    };
    ExpectCases(&NormalizeEMail, cases);
}

TEST(AddressNormalisation, CountryCodesAndClasses) {
    struct Case {
        const char16_t *text, *code;
        int cls;
    } const cases[] = {
        {u"deutschland", u"DEU", 1},
        {u"D", u"DEU", 1},
        {u"Þýskaland", u"DEU", 1},
        {u"MA TOSI", u"DEU", 1},
        {u"österreich", u"", 0}, // only A-Z ignore case
        {u"Österreich", u"AUT", 1},
        {u"O\u0308sterreich", u"AUT", 1}, // written decomposed
        {u"Du\u0308u\u0308tschland", u"DEU", 1},
        {u"at", u"AUT", 1},
        {u"Italy", u"ITA", 1},
        {u"France", u"FRA", 2},
        {u"GBR", u"GBR", 0},
        {u"United Kingdom", u"GBR", 0},
        {u"España", u"", 0},
        {u"ESP", u"ESP", 0},
        {u"Schweiz", u"", 0},
        {u"spanien", u"ESP", 0},
        {u"Spain", u"ESP", 0},
        {u" D", u"", 0},
        {u"", u"", 0},
    };
    for (const auto &c : cases) {
        const QString code = CountryToCode(QString::fromUtf16(c.text));
        EXPECT_EQ(code, QString::fromUtf16(c.code)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(CountryClass(code), c.cls) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(AddressNormalisation, SplitStreetNumber) {
    struct Case {
        const char16_t *street, *hno;
        int cls;
        bool split;
        const char16_t *outStreet, *outHno;
    } const cases[] = {
        {u"Hauptstraße 12a", u"", 1, true, u"Hauptstraße", u"12a"},
        {u"Hauptstr.12 - 14", u"", 1, true, u"Hauptstr.", u"12 - 14"},
        {u"Hauptstr. 12 a", u"", 1, true, u"Hauptstr.", u"12 a"},
        {u"Lindenweg 5-7", u"", 1, true, u"Lindenweg", u"5-7"},
        {u"Platz der 18 Linden 3", u"", 1, false, u"Platz der 18 Linden 3", u""}, // "number" too long
        // A street named after a date keeps it; the number is what follows.
        {u"Straße des 17. Juni 12", u"", 1, true, u"Straße des 17. Juni", u"12"},
        {u"Am 1. Mai 3", u"", 1, true, u"Am 1. Mai", u"3"},
        {u"Platz des 18. März 12 a", u"", 1, true, u"Platz des 18. März", u"12 a"},
        {u"Platz des 18. Ma\u0308rz 12 a", u"", 1, true, u"Platz des 18. Ma\u0308rz", u"12 a"}, // as written
        {u"Am 1. Ja\u0308nner 3", u"", 1, true, u"Am 1. Ja\u0308nner", u"3"},
        {u"Str. des 17. Juni", u"", 1, false, u"Str. des 17. Juni", u""},
        {u"Am 1.mai", u"", 1, false, u"Am 1.mai", u""},
        {u"Platz des 9. November 1989", u"", 1, false, u"Platz des 9. November 1989", u""},
        {u"17.-Juni-Straße 4", u"", 1, true, u"17.-Juni-Straße", u"4"},
        {u"Via 4 Novembre 21", u"", 1, true, u"Via 4 Novembre", u"21"},
        {u"Hauptstraße", u"", 1, false, u"Hauptstraße", u""},
        {u"12 Hauptstraße", u"", 1, false, u"12 Hauptstraße", u""},   // street would be empty
        {u"Hauptstraße 12", u"3", 1, false, u"Hauptstraße 12", u"3"}, // mapped number wins
        {u" ", u"", 1, false, u" ", u""},
        {u"12, rue de la Paix", u"", 2, true, u"rue de la Paix", u"12"},
        {u"12-14 , avenue Foch", u"", 2, true, u"avenue Foch", u"12-14"},
        {u"123456789012345 bd X", u"", 2, true, u"bd X", u"123456789012345"}, // no length limit
        {u"rue de la Paix 12", u"", 2, false, u"rue de la Paix 12", u""},
        {u"12 14", u"", 2, false, u"12 14", u""},
        {u"Hauptstraße 12", u"", 0, false, u"Hauptstraße 12", u""},
    };
    for (const auto &c : cases) {
        QString street = QString::fromUtf16(c.street);
        QString hno = QString::fromUtf16(c.hno);
        EXPECT_EQ(SplitStreetNumberText(street, hno, c.cls), c.split) << street.toStdString();
        EXPECT_EQ(street, QString::fromUtf16(c.outStreet));
        EXPECT_EQ(hno, QString::fromUtf16(c.outHno));
    }
}

} // namespace
