// dBase tables written byte by byte: the code page of the language-driver
// byte and of the CHARSET option, and damaged or crafted tables, which must
// give a German error and never a read past the end or a huge allocation.
#include "dbase/ade_dbase_stream.h"
#include "dbase/dbf_code_page.h"
#include "dbf_builder.h"
#include "fixture_files.h"
#include "stream_reading.h"
#include "streams/import_format.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Same as the fixture's Open, but the options come as a C string, and an empty one adds nothing.
std::unique_ptr<TImportStream> OpenTable(const QString &aPath, const char *aOptions = "") {
    auto stream = CreateImportStream(aPath);
    stream->Open(FileItem(aPath) + (*aOptions ? u'/' + QString::fromLatin1(aOptions) : QString()));
    return stream;
}

// With driver 0x00 the option decides the code page. Going by the cases: "ms-dos" is not
// recognised and leaves 1252 from before, and "UTF8" leaves the 437 of the case before it. A
// driver that has its own code page (0x01, 0x03, 0x57) wins over any CHARSET.
TEST(DbfCodePage, LanguageDriverAndCharset) {
    struct CodePageCase {
        unsigned char driver;
        const char *options;
        QByteArray bytes;
        int codePage;
        const char16_t *text;
    };
    // In this order: a CHARSET stays in force for the opens after it.
    const CodePageCase cases[] = {
        {0x00, "CHARSET=MS-DOS", "\x84", 437, u"ä"},
        {0x00, "CHARSET=Windows", "\x84", 1252, u"„"},
        {0x00, "", "\x84", 1252, u"„"},
        {0x00, "CHARSET=ms-dos", "\x84", 1252, u"„"}, // compared with case
        {0x00, "CHARSET=MS-DOS", "\x84", 437, u"ä"},
        {0x00, "CHARSET=UTF8", "\x84", 437, u"ä"},
        {0x01, "CHARSET=Windows", "\x84", 437, u"ä"}, // the driver wins
        {0x02, "", "\x84\xD1", 850, u"äÐ"},
        {0x03, "CHARSET=MS-DOS", "\x84", 1252, u"„"},
        {0x57, "CHARSET=MS-DOS", "\x84", 1252, u"„"},
        {0x64, "", "\x85\xA5", 852, u"ůą"},
        {0xC8, "", "\x9C\x84", 1250, u"ś„"},
        {0x26, "", "\x80\xAE", 866, u"Ао"},
        {0xC9, "", "\xC0\xFF", 1251, u"Ая"},
        {0x7B, "", "\x82\xA0X", 932, u"あX"},
        {0x68, "CHARSET=Windows", "\x84", 1252, u"„"}, // a driver without code page
    };
    FixtureDir dir;
    int n = 0;
    for (const CodePageCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n << " driver " << int(c.driver) << " " << c.options);
        DbfBuilder table;
        table.languageDriver = c.driver;
        table.fields = {{"NAME", 'C', 8}};
        table.rows = {c.bytes};
        // Each case writes its own file, t0.dbf, t1.dbf and so on, so the trace number and the
        // file name match.
        const QString path = dir.Write(QStringLiteral("t%1.dbf").arg(n++), table.Bytes());
        auto stream = OpenTable(path, c.options);
        // The cast relies on CreateImportStream returning a TADEDBASEStream for a .dbf path, which
        // is how the test reaches the table's code page.
        EXPECT_EQ(static_cast<TADEDBASEStream &>(*stream).Table()->CodePage(), c.codePage);
        EXPECT_EQ(stream->GetField(0)->AsString(), QString::fromUtf16(c.text));
    }
}

// A valid dBase III table with a .dbt memo: two rows, the first with a memo.
struct Damage {
    // The table bytes, which a case's damage function may change before they are written.
    QByteArray table;
    QByteArray memo;
    // False leaves no memo file next to the table.
    bool writeMemo = true;
    // Extension of the memo file; a FoxPro table needs .fpt.
    QString suffix = QStringLiteral(".dbt");
};

// A row is 22 bytes: the deletion mark plus NAME 6, NOTIZ 10 and PLZ 5. Meier's memo pointer "
// 1" points to block 1, which starts at 1 × 512 = 512, just after the 512-byte memo header. Kuhn's
// pointer is blank.
Damage ValidTable() {
    DbfBuilder table;
    table.version = 0x83;
    table.languageDriver = 0x57;
    table.fields = {{"NAME", 'C', 6}, {"NOTIZ", 'M', 10}, {"PLZ", 'N', 5}};
    table.rows = {"Meier          1 1234", "Kuhn            12345"};
    Damage d;
    d.table = table.Bytes();
    // Block 1 holds "Notiz", ended by two 0x1A bytes.
    d.memo = QByteArray(512, '\0') + "Notiz\x1A\x1A";
    return d;
}

struct CraftedCase {
    const char *name;
    std::function<void(Damage &)> damage;
    // The message must contain this; none: the table reads with that many rows.
    const char16_t *error;
    int rows;
    // The warning of the open must contain this; none: no warning.
    const char16_t *warning = nullptr;
    // The memo of each row; empty: not checked.
    QStringList memos = {};
};

class CraftedTables : public testing::TestWithParam<CraftedCase> {};

// Without an expected error, the test opens the table, checks the warning count (one, or none),
// reads every row and compares the row count and the NOTIZ values. With an expected error, either
// the open or the read must throw, and the message must contain the given text.
TEST_P(CraftedTables, ErrorOrWhatTheFileHolds) {
    const CraftedCase &c = GetParam();
    Damage d = ValidTable();
    c.damage(d);
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("crafted.dbf"), d.table);
    if (d.writeMemo)
        dir.Write(QStringLiteral("crafted") + d.suffix, d.memo);
    auto stream = CreateImportStream(path);
    if (!c.error) {
        stream->Open(FileItem(path));
        if (c.warning) {
            ASSERT_EQ(stream->Warnings().size(), 1);
            EXPECT_TRUE(stream->Warnings()[0].contains(QString::fromUtf16(c.warning)))
                << stream->Warnings()[0].toStdString();
        } else {
            EXPECT_EQ(stream->Warnings(), QStringList());
        }
        const StreamContent content = ReadContent(*stream);
        EXPECT_EQ(int(content.records.size()), c.rows);
        if (!c.memos.isEmpty()) {
            QStringList memos;
            for (const QStringList &record : content.records)
                memos << record[1];
            EXPECT_EQ(memos, c.memos);
        }
        return;
    }
    try {
        stream->Open(FileItem(path));
        ReadContent(*stream);
        FAIL() << "no error";
    } catch (const EADEError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf16(c.error))) << e.Message().toStdString();
    }
    // Whichever step threw, the stream must then report Eof.
    EXPECT_TRUE(stream->Eof());
}

// Byte 16 of a field descriptor holds the field's length. It is one byte, so a length above 255
// would wrap; 200 fits.
void SetFieldLength(Damage &aD, int aField, int aLength) {
    aD.table[DbfBuilder::FieldDescriptorAt(aField) + 16] = char(aLength);
}

// Each case changes the valid table in one way. It then expects an error text, or a row count with
// an optional warning and the expected memos. For example, "last_row_cut_off" chops 10 bytes: the
// 0x1A end mark and 9 of Kuhn's 22 bytes. That leaves one complete row, and the header's count of
// 2 becomes the warning.
INSTANTIATE_TEST_SUITE_P(
    Damaged, CraftedTables,
    testing::Values(
        CraftedCase{"valid", [](Damage &) {}, nullptr, 2},
        CraftedCase{"record_length_zero",
                    [](Damage &d) { PutUInt16(d.table, DbfBuilder::kRecordLengthAt, 0); },
                    u"Die Satzlänge ist 0", 0},
        CraftedCase{"header_length_past_the_end",
                    [](Damage &d) { PutUInt16(d.table, DbfBuilder::kHeaderLengthAt, 0xFFFF); },
                    u"Der Tabellenkopf reicht über das Dateiende hinaus", 0},
        CraftedCase{"header_length_too_small",
                    [](Damage &d) { PutUInt16(d.table, DbfBuilder::kHeaderLengthAt, 8); },
                    u"Der Tabellenkopf reicht über das Dateiende hinaus", 0},
        CraftedCase{"field_longer_than_the_record", [](Damage &d) { SetFieldLength(d, 2, 200); },
                    u"Das Feld \"PLZ\" reicht über das Satzende hinaus", 0},
        CraftedCase{"memo_pointer_past_the_memo_file",
                    [](Damage &d) { d.table.replace("         1", "     99999"); },
                    u"ein Memoverweis zeigt hinter ihr Ende", 0},
        CraftedCase{"fox_memo_length_past_the_end",
                    [](Damage &d) {
                        // A first byte of 0xF5 makes the table one that uses a .fpt memo file.
                        d.table[0] = char(0xF5);
                        d.suffix = QStringLiteral(".fpt");
                        d.memo = QByteArray(512, '\0');
                        d.memo[7] = 64; // block size 64
                        // The memo block right after the 512-byte header has a type word and then
                        // a length that reaches far beyond the file.
                        d.memo += QByteArray("\0\0\0\1\x7F\xFF\xFF\xFFNotiz", 13);
                        // Pointer 8 with 64-byte blocks points to offset 8 × 64 = 512, the crafted
                        // block.
                        d.table.replace("         1", "         8");
                    },
                    u"ein Memoverweis zeigt hinter ihr Ende", 0},
        CraftedCase{"memo_file_missing", [](Damage &d) { d.writeMemo = false; },
                    u"Die Memodatei zur dBase-Tabelle", 0},
        CraftedCase{
            "memo_without_end_mark", [](Damage &d) { d.memo.chop(2); }, nullptr, 2, nullptr, {"Notiz", ""}},
        // Read on to the end of the file, each row would cost the whole file.
        CraftedCase{"memo_without_end_mark_stops_at_the_cap",
                    [](Damage &d) { d.memo = QByteArray(512, '\0') + QByteArray(300000, 'x'); },
                    nullptr,
                    2,
                    nullptr,
                    {QString(65535, u'x'), ""}},
        CraftedCase{"memo_longer_than_the_cap_kept_whole_to_its_end_mark",
                    [](Damage &d) { d.memo = QByteArray(512, '\0') + QByteArray(100000, 'y') + "\x1A\x1A"; },
                    nullptr,
                    2,
                    nullptr,
                    {QString(100000, u'y'), ""}},
        CraftedCase{"memo_without_end_mark_before_a_memo_with_one",
                    [](Damage &d) {
                        // Kuhn's memo pointer becomes 3, so the memo sits at 3 × 512 = 1536 = 512
                        // + 1024, right where "Zweite" starts.
                        d.table.replace("Kuhn            ", "Kuhn           3");
                        d.memo = QByteArray(512, '\0') + QByteArray(1024, 'x') + "Zweite\x1A";
                        // The last byte before block 3 becomes zero, so block 1 holds 1023 x's and
                        // no end mark. The expected first memo is exactly those 1023 x's: the read
                        // of it ends before the second row's memo.
                        d.memo[512 + 1024 - 1] = '\0';
                    },
                    nullptr,
                    2,
                    nullptr,
                    {QString(1023, u'x'), "Zweite"}},
        CraftedCase{"memo_without_end_mark_stops_at_the_next_memo",
                    [](Damage &d) {
                        // Same layout as the case above, but "Zweite" itself has no end mark and
                        // runs to the end of the file.
                        d.table.replace("Kuhn            ", "Kuhn           3");
                        d.memo = QByteArray(512, '\0') + QByteArray(1024, 'x') + "Zweite";
                        d.memo[512 + 1024 - 1] = '\0';
                    },
                    nullptr,
                    2,
                    nullptr,
                    {QString(1023, u'x'), "Zweite"}},
        CraftedCase{"count_beyond_the_file", [](Damage &d) { PutUInt32(d.table, 4, 0xFFFFFFFFu); }, nullptr,
                    2, u"Der Tabellenkopf nennt 4294967295 Datensätze, die Datei enthält 2."},
        CraftedCase{"header_says_200", [](Damage &d) { PutUInt32(d.table, 4, 200); }, nullptr, 2,
                    u"ist unvollständig: Der Tabellenkopf nennt 200 Datensätze, die Datei enthält 2."},
        CraftedCase{"last_row_cut_off", [](Damage &d) { d.table.chop(10); }, nullptr, 1,
                    u"Der Tabellenkopf nennt 2 Datensätze, die Datei enthält 1."},
        CraftedCase{"shorter_than_a_header", [](Damage &d) { d.table.truncate(20); },
                    u"ist keine dBase-Tabelle", 0},
        CraftedCase{"unknown_version", [](Damage &d) { d.table[0] = char(0x99); }, u"ist keine dBase-Tabelle",
                    0},
        CraftedCase{"dbase_7_refused", [](Damage &d) { d.table[0] = char(0x8C); },
                    u"ist eine dBase-7-Tabelle; dieses Format wird nicht unterstützt", 0}),
    [](const testing::TestParamInfo<CraftedCase> &i) { return std::string(i.param.name); });

// A path with no file behind it must give the German "cannot be opened" error from Open.
TEST(DbfTable, MissingFile) {
    FixtureDir dir;
    auto stream = CreateImportStream(QStringLiteral("x.dbf"));
    try {
        stream->Open(FileItem(dir.Path(QStringLiteral("fehlt.dbf"))));
        FAIL() << "opened";
    } catch (const EADEError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kann nicht geöffnet werden")));
    }
}

} // namespace

namespace {

struct ValueCase {
    const char *name;
    DbfBuilder::Field field;
    QByteArray bytes;
    const char16_t *text;
};

// The value expected from a 'C' field of length 3 with decimals 1. The builder counts such a field
// as 3 + 256 × 1 = 259 bytes.
const std::u16string kLongText(259, u'x');

class DbfValues : public testing::TestWithParam<ValueCase> {};

// A table with the one field and one row of the case. AsString of field 0 must give the case's
// text.
TEST_P(DbfValues, AsTheUserReadsThem) {
    const ValueCase &c = GetParam();
    DbfBuilder table;
    table.fields = {c.field};
    table.rows = {c.bytes};
    FixtureDir dir;
    auto stream = OpenTable(dir.Write(QStringLiteral("werte.dbf"), table.Bytes()));
    EXPECT_EQ(stream->GetField(0)->AsString(), QString::fromUtf16(c.text));
}

// Numbers with decimals come out with a decimal comma ("12.50" gives "12,5"). Blank numbers,
// star-filled overflow, impossible or all-zero dates, dates shorter than 8 bytes, an unknown
// logical and binary 'G' fields all give empty text. A number field that holds letters keeps its
// text, and 't' reads as Ja, 'N' as Nein.
INSTANTIATE_TEST_SUITE_P(
    Fields, DbfValues,
    testing::Values(ValueCase{"char_right_trimmed", {"C", 'C', 8}, QByteArray("  ab \0\0 ", 8), u"  ab"},
                    ValueCase{
                        "char_longer_than_255", {"C", 'C', 3, 1}, QByteArray(259, 'x'), kLongText.c_str()},
                    ValueCase{"number_blank", {"N", 'N', 5}, "     ", u""},
                    ValueCase{"number_overflow", {"N", 'N', 5, 2}, "*****", u""},
                    ValueCase{"number_whole", {"N", 'N', 6}, "  -042", u"-42"},
                    ValueCase{"number_decimals", {"N", 'N', 8, 2}, "   12.50", u"12,5"},
                    ValueCase{"float", {"F", 'F', 10, 3}, "    -0.125", u"-0,125"},
                    ValueCase{"number_not_a_number", {"N", 'N', 5}, "  abc", u"abc"},
                    ValueCase{"date", {"D", 'D', 8}, "20240229", u"29.02.2024"},
                    ValueCase{"date_invalid", {"D", 'D', 8}, "20231345", u""},
                    ValueCase{"date_zeros", {"D", 'D', 8}, "00000000", u""},
                    ValueCase{"date_too_short", {"D", 'D', 4}, "2024", u""},
                    ValueCase{"logical_true", {"L", 'L', 1}, "t", u"Ja"},
                    ValueCase{"logical_false", {"L", 'L', 1}, "N", u"Nein"},
                    ValueCase{"logical_unknown", {"L", 'L', 1}, "?", u""},
                    ValueCase{"general_is_binary", {"G", 'G', 10}, "         1", u""}),
    [](const testing::TestParamInfo<ValueCase> &i) { return std::string(i.param.name); });

// The table is 0x30 with 263 bytes between the descriptors and the rows. Worked through the rows:
// in row 1 the flags byte 0x02 sets KURZ's length bit, so KURZ's last byte 0x02 limits it to "ab".
// Row 2 has no bits set, so all six bytes "abcdef" show. In row 3, 0x03 also marks TITEL null and
// hides its bytes, and PLAIN's three blanks trim to nothing.
TEST(DbfValues, VisualFoxProNullAndVariableLength) {
    DbfBuilder table;
    table.version = 0x30;
    table.languageDriver = 0x03;
    table.backlink = 263;
    table.fields = {
        {"PLAIN", 'C', 3}, {"TITEL", 'C', 5, 0, 2}, {"KURZ", 'V', 6}, {"_NullFlags", '0', 1, 0, 1 | 4}};
    // Null bits: TITEL 0, the length bit of KURZ 1.
    table.rows = {QByteArray("abcDr.  ab\0\0\0\x02\x02", 15), QByteArray("xyzDr.  abcdef\0", 15),
                  QByteArray("   \xC4rz  abcd\0\x04\x03", 15)};
    FixtureDir dir;
    auto stream = OpenTable(dir.Write(QStringLiteral("vfp.dbf"), table.Bytes()));
    const StreamContent content = ReadContent(*stream);
    // The _NullFlags system field is not among the fields the import sees.
    EXPECT_EQ(content.fields, (QStringList{"PLAIN", "TITEL", "KURZ"}));
    EXPECT_EQ(content.records,
              (std::vector<QStringList>{{"abc", "Dr.", "ab"}, {"xyz", "Dr.", "abcdef"}, {"", "", "abcd"}}));
}

} // namespace
