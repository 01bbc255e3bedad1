/*
 * Tests TDescriptorParser, which reads "KEY=value" items separated by '/' into a filename, a
 * header flag, field and record delimiters, a text qualifier, a charset and free parameters, and
 * writes them back as a descriptor. Table cases each start from a new parser; the other tests
 * check the written form and round trip, what a repeated Parse keeps, conversion errors that stop
 * parsing part way, and access by parameter name. The last tests cover TImportExportField's alias
 * fallback and its comma-decimal text and number conversions.
 */
#include "streams/descriptor_parser.h"
#include "streams/import_export_field.h"

#include <gtest/gtest.h>

namespace {

// Expected characters are UTF-16 code units, with 0 for none; the char16_t strings are turned into
// QString only in the test.
struct ParseCase {
    const char *name;
    const char16_t *descriptor;
    const char16_t *file;
    bool header;
    char16_t fieldChar;
    char16_t qualifier;
    char16_t recordChar;
    const char16_t *charset;
};

// Each row starts from a new parser (defaults ";", no qualifier, CR).
const ParseCase kParseCases[] = {
    {"lower_case_keys_and_tab_word", u"file=a.csv/fieldchar=Tabulator/header=y", u"a.csv", true, 9, 0, 13,
     u""},
    {"code_124_is_bar", u"FIELDCHAR=#124", u"", false, u'|', 0, 13, u""},
    {"plain_comma", u"FIELDCHAR=,", u"", false, u',', 0, 13, u""},
    {"record_lf_word", u"RECORDCHAR=LF", u"", false, u';', 0, 10, u""},
    {"record_crlf_is_cr", u"RECORDCHAR=CRLF", u"", false, u';', 0, 13, u""},
    {"value_with_equals", u"FILE=a=b.txt", u"a=b.txt", false, u';', 0, 13, u""},
    {"old_single_slash_cuts_value", u"FILE=C:/x.txt", u"C:", false, u';', 0, 13, u""},
    {"doubled_slash_is_one_slash", u"FILE=//home//anna//kunden.csv/HEADER=Y", u"/home/anna/kunden.csv", true,
     u';', 0, 13, u""},
    {"hash_applies_to_file", u"FILE=#65", u"A", false, u';', 0, 13, u""},
    {"code_modulo_65536", u"FIELDCHAR=#65595", u"", false, u';', 0, 13, u""},
    {"quote_qualifier_and_charset", u"TEXTQUALIFIER=#34/CHARSET=MS-DOS", u"", false, u';', u'"', 13,
     u"MS-DOS"},
    {"empty_values_skipped", u"HEADER=/CHARSET=/=x/NOEQUALS/OTHER=1", u"", false, u';', 0, 13, u""},
    {"later_items_win", u"FIELDCHAR=,/FIELDCHAR=TAB", u"", false, 9, 0, 13, u""},
};

// Examples from the table: #65595 wraps to 65595 - 65536 = 59, the default ';'. CRLF gives CR
// (13). In FILE=C:/x.txt the single '/' ends the value at "C:". A doubled '//' stands for one
// slash.
class DescriptorParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DescriptorParse, SetsFields) {
    const ParseCase &c = GetParam();
    TDescriptorParser p(QString::fromUtf16(c.descriptor));
    EXPECT_EQ(p.Filename(), QString::fromUtf16(c.file));
    EXPECT_EQ(p.HasHeader(), c.header);
    EXPECT_EQ(p.FieldDelimiter().unicode(), c.fieldChar);
    EXPECT_EQ(p.TextQualifier().unicode(), c.qualifier);
    EXPECT_EQ(p.RecordDelimiter().unicode(), c.recordChar);
    EXPECT_EQ(p.Charset(), QString::fromUtf16(c.charset));
}

// gtest builds the test names from each case's name, so they must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DescriptorParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase> &i) {
                             return std::string(i.param.name);
                         });

TEST(DescriptorParser, DefaultsReadBack) {
    // The written form puts FILE first, with backslashes unchanged. Defaults are written as codes
    // (';' as #59, CR as #13); HEADER is left out while false, TEXTQUALIFIER while 0 and CHARSET
    // while empty.
    TDescriptorParser p(QStringLiteral("FILE=C:\\Daten\\kunden.csv"));
    EXPECT_EQ(p.Descriptor(), QStringLiteral("FILE=C:\\Daten\\kunden.csv/FIELDCHAR=#59/RECORDCHAR=#13"));
}

TEST(DescriptorParser, LinuxPathAndCharsetRoundTrip) {
    TDescriptorParser p;
    // Every '/' inside a value is doubled on writing, while '=' stays, since only the first '='
    // splits an item. A '/' field delimiter is written as #47 so it cannot split the descriptor.
    p.SetFilename(QStringLiteral("/tmp/a b/Kunden=alt.csv"));
    p.SetHasHeader(true);
    p.SetTextQualifier(u'"');
    p.SetFieldDelimiter(u'/');
    p.SetCharset(QStringLiteral("x/y"));
    const QString d = p.Descriptor();
    EXPECT_EQ(d, QStringLiteral("FILE=//tmp//a b//Kunden=alt.csv/HEADER=Y/FIELDCHAR=#47/TEXTQUALIFIER=#34/"
                                "RECORDCHAR=#13/CHARSET=x//y"));
    TDescriptorParser q(d);
    EXPECT_EQ(q.Filename(), p.Filename());
    EXPECT_EQ(q.FieldDelimiter(), QChar(u'/'));
    EXPECT_EQ(q.Charset(), QStringLiteral("x/y"));
    EXPECT_EQ(q.Descriptor(), d);
}

TEST(DescriptorParser, ParseKeepsWhatItDoesNotName) {
    // Parse over a filled parser resets the text qualifier to 0 when it is missing, but keeps the
    // field delimiter, header flag and charset.
    TDescriptorParser p(QStringLiteral("FIELDCHAR=,/TEXTQUALIFIER=#34/HEADER=Y/CHARSET=UTF8"));
    p.Parse(QStringLiteral("FILE=x.txt"));
    EXPECT_EQ(p.TextQualifier(), QChar(0)) << "no TEXTQUALIFIER means none";
    EXPECT_EQ(p.FieldDelimiter(), QChar(u','));
    EXPECT_TRUE(p.HasHeader());
    EXPECT_EQ(p.Charset(), QStringLiteral("UTF8"));
    p.Parse(QStringLiteral("HEADER=N"));
    EXPECT_FALSE(p.HasHeader());
}

TEST(DescriptorParser, ZeroFieldDelimiterIsNotWritten) {
    TDescriptorParser p;
    // A zero field delimiter is not written, and parsing that text back yields the default ';'.
    p.SetFieldDelimiter(QChar(0));
    EXPECT_EQ(p.Descriptor(), QStringLiteral("RECORDCHAR=#13"));
    EXPECT_EQ(TDescriptorParser(p.Descriptor()).FieldDelimiter(), QChar(u';'));
}

TEST(DescriptorParser, BadCodeRaisesAfterEarlierItems) {
    TDescriptorParser p;
    try {
        // Items apply left to right: FILE is set before the bad code throws, and HEADER=Y after it
        // is never reached. An empty code and one beyond the int range also throw EConvertError.
        p.Parse(QStringLiteral("FILE=a.csv/FIELDCHAR=#x1/HEADER=Y"));
        FAIL() << "no conversion error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x1' ist kein gültiger Integerwert"));
    }
    EXPECT_EQ(p.Filename(), QStringLiteral("a.csv"));
    EXPECT_FALSE(p.HasHeader());
    EXPECT_THROW(p.Parse(QStringLiteral("FIELDCHAR=#")), EConvertError);
    EXPECT_THROW(p.Parse(QStringLiteral("FIELDCHAR=#99999999999")), EConvertError);
}

TEST(DescriptorParser, ParamsByName) {
    TDescriptorParser p(QStringLiteral("FILE=a.csv/TEXTQUALIFIER=#34"));
    // Names match regardless of case. A false header reads as "N", and delimiters and the
    // qualifier come back as the character itself, not in #code form.
    EXPECT_EQ(p.GetParamByName(QStringLiteral("file")), QStringLiteral("a.csv"));
    EXPECT_EQ(p.GetParamByName(QStringLiteral("HEADER")), QStringLiteral("N"));
    EXPECT_EQ(p.GetParamByName(QStringLiteral("TextQualifier")), QStringLiteral("\""));
    EXPECT_EQ(p.GetParamByName(QStringLiteral("RECORDCHAR")), QString(QChar(13)));

    struct CharCase {
        const char *value;
        char16_t expected;
    };
    // FIELDCHAR accepts a #code, the words CR, LF and Tabulator in any case, or a literal
    // character; an empty value gives 0.
    for (const CharCase &c : {CharCase{"#9", 9}, CharCase{"cr", 13}, CharCase{"LF", 10},
                              CharCase{"Tabulator", 9}, CharCase{"|", u'|'}, CharCase{"", 0}}) {
        p.SetParamByName(QStringLiteral("FIELDCHAR"), QString::fromLatin1(c.value));
        EXPECT_EQ(p.FieldDelimiter().unicode(), c.expected) << c.value;
    }
    p.SetParamByName(QStringLiteral("header"), QStringLiteral("y"));
    EXPECT_TRUE(p.HasHeader());

    // Free parameters: only through these two operations.
    p.SetParamByName(QStringLiteral("Sheet"), QStringLiteral("1"));
    p.SetParamByName(QStringLiteral("Other"), QString());
    EXPECT_EQ(p.GetParamByName(QStringLiteral("SHEET")), QStringLiteral("1"));
    p.SetParamByName(QStringLiteral("sheet"), QStringLiteral("2"));
    EXPECT_EQ(p.GetParamByName(QStringLiteral("Sheet")), QStringLiteral("2"));
    EXPECT_FALSE(p.Descriptor().contains(QStringLiteral("Sheet"), Qt::CaseInsensitive));
    p.Parse(QString());
    EXPECT_EQ(p.GetParamByName(QStringLiteral("Sheet")), QStringLiteral("2"))
        << "empty descriptor keeps them";
    p.SetParamByName(QStringLiteral("Sheet"), QString());
    EXPECT_EQ(p.GetParamByName(QStringLiteral("Sheet")), QString());
    p.SetParamByName(QStringLiteral("Sheet"), QStringLiteral("3"));
    p.Parse(QStringLiteral("HEADER=Y"));
    EXPECT_EQ(p.GetParamByName(QStringLiteral("Sheet")), QString()) << "any other descriptor drops them";
}

// A minimal concrete field: name and text are public so tests set them directly, and the numeric
// getters go through the base class's static converters.
class TextField : public TImportExportField {
public:
    QString fName, fText;
    QString Fieldname() const override { return fName; }
    int AsInteger() const override { return TextToInteger(fText); }
    double AsFloat() const override { return TextToFloat(fText); }
    QString AsString() const override { return fText; }
};

TEST(ImportExportField, AliasFallsBackToFieldname) {
    TextField f;
    f.fName = QStringLiteral("PLZ");
    // AliasLabel falls back to Fieldname until an alias is set; the flags default to false and
    // UserData to null.
    EXPECT_EQ(f.AliasLabel(), QStringLiteral("PLZ"));
    f.SetAliasLabel(QStringLiteral("Postleitzahl"));
    EXPECT_EQ(f.AliasLabel(), QStringLiteral("Postleitzahl"));
    EXPECT_FALSE(f.Ignore());
    EXPECT_FALSE(f.ExportZeroAsNull());
    EXPECT_EQ(f.UserData(), nullptr);
}

TEST(ImportExportField, TextNumberConversions) {
    struct IntCase {
        const char *text;
        int value;
    };
    // TextToInteger accepts leading blanks and a sign. Trailing characters, empty text, a comma
    // and 2147483648 (one past int) all give 0. The minimum is written as -2147483647 - 1 because
    // the literal 2147483648 does not fit an int.
    for (const IntCase &c :
         {IntCase{"42", 42}, IntCase{"  -7", -7}, IntCase{"+3", 3}, IntCase{"12a", 0}, IntCase{"", 0},
          IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
          IntCase{"2147483648", 0}, IntCase{"1,5", 0}})
        EXPECT_EQ(TImportExportField::TextToInteger(QString::fromLatin1(c.text)), c.value) << c.text;

    struct FloatCase {
        const char *text;
        double value;
    };
    // TextToFloat takes a comma as the decimal mark and accepts an exponent and surrounding
    // blanks; a point or dot-grouped thousands give 0.
    for (const FloatCase &c : {FloatCase{"1,5", 1.5}, FloatCase{" -0,25 ", -0.25}, FloatCase{"1E3", 1000.0},
                               FloatCase{"1.5", 0.0}, FloatCase{"1.000,5", 0.0}, FloatCase{"x", 0.0}})
        EXPECT_DOUBLE_EQ(TImportExportField::TextToFloat(QString::fromLatin1(c.text)), c.value) << c.text;

    struct FormatCase {
        double value;
        const char *text;
    };
    // FloatToText writes a comma decimal without trailing zeros, uses E notation for 1e20 and
    // 1e-5, and writes 123456789012345 in full.
    for (const FormatCase &c :
         {FormatCase{1.5, "1,5"}, FormatCase{-3.0, "-3"}, FormatCase{1e20, "1E20"}, FormatCase{1e-5, "1E-5"},
          FormatCase{0.1, "0,1"}, FormatCase{123456789012345.0, "123456789012345"}})
        EXPECT_EQ(TImportExportField::FloatToText(c.value), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(TImportExportField::IntegerToText(-12), QStringLiteral("-12"));
}

} // namespace
