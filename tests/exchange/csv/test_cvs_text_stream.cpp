// The CSV and text stream: the record state machine, field names, charsets,
// counting, option guessing, refused files, errors and cancelling.
#include "csv/cvs_text_stream.h"
#include "fixture_files.h"
#include "stream_reading.h"
#include "streams/import_format.h"
#include "streams/mem_table.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The path given here is never written: it only creates the import stream, and each test reads the
// file named in the descriptor it later passes to Open or AnalyzeFile. Several tests cast the
// result to TCVSTextStream and stop if it is another stream.
std::unique_ptr<TImportStream> NewStream() {
    return CreateImportStream(QStringLiteral("daten.csv"));
}

// Builds the option string for Open. It is FileItem of the path, followed by "/" and the options
// only when there are any: Descriptor(p, "HEADER=Y") gives FileItem(p) + "/HEADER=Y", and
// Descriptor(p, "") gives FileItem(p) alone. CsvAnalyze builds its expected proposal the same way.
QString Descriptor(const QString &aPath, const char *aOptions) {
    QString d = FileItem(aPath);
    if (*aOptions)
        d += u'/' + QString::fromLatin1(aOptions);
    return d;
}

// One file read from start to end: its bytes, the options after the file item, the field names and
// records expected, and the reading notes. Notes default to empty, so every case that leaves them
// out also checks that reading raised no note.
struct CsvCase {
    const char *name;
    QByteArray bytes;
    const char *options;
    QStringList fields;
    std::vector<QStringList> records;
    QStringList notes = {};
};

class CsvRecords : public testing::TestWithParam<CsvCase> {};

// Opens the file, reads every record through ReadContent, then checks names, values and notes.
// RecordCount is asked after reading and must equal the number of records, so with HEADER=Y the
// line of names is not counted.
TEST_P(CsvRecords, FieldsAndRecords) {
    const CsvCase &c = GetParam();
    FixtureDir dir;
    auto stream = NewStream();
    // A fresh FixtureDir per case, so the file name "f.csv" never clashes between cases.
    stream->Open(Descriptor(dir.Write(QStringLiteral("f.csv"), c.bytes), c.options));
    const StreamContent content = ReadContent(*stream);
    EXPECT_EQ(content.fields, c.fields);
    EXPECT_EQ(content.records, c.records);
    EXPECT_EQ(stream->ReadingNotes(), c.notes);
    EXPECT_EQ(stream->RecordCount(), int(c.records.size()));
}

// The names given when the first line holds values: "Feld" with the position from 1, as many as
// the first line has values.
const QStringList kFeld2 = {"Feld1", "Feld2"};
// The qualifier given by character code; the cases using it show it is the double quote.
const char *const kQuote = "TEXTQUALIFIER=#34";

// UTF-8 bytes of a UTF-16 literal, so cases can write umlauts and other scripts without spelling
// out bytes.
QByteArray Utf8(const char16_t *aText) {
    return QString::fromUtf16(aText).toUtf8();
}

// As a spreadsheet writes it: only values holding ";", a line break or a
// quote are quoted, and a quote inside them is doubled.
const QByteArray kSpreadsheet =
    Utf8(u"Firma;Straße;Ort\r\n"
         u"\"Müller; Söhne GmbH\";Hauptstr. 1;Köln\r\n"
         u"\"Bäckerei \"\"Brot & Mehr\"\"\r\nFiliale Süd\";\"Am Markt 2\";Bonn\r\n"
         u"Weiß;;\"\"\"Zur Post\"\"\"\r\n");

// UTF-16 without byte-order mark, as a program writes it that leaves the
// mark out.
QByteArray Utf16(const char16_t *aText, bool aBigEndian) {
    QByteArray bytes;
    // Walks the UTF-16 units up to the terminating zero unit, which is not written, and adds no
    // mark. A letter outside the basic plane is already two surrogate units in the literal and
    // comes out as four bytes.
    for (const char16_t *c = aText; *c; ++c) {
        const char low = char(*c & 0xFF);
        const char high = char(*c >> 8);
        // High byte first for big-endian. For example "ф" (U+0444) becomes 44 04 in little-endian
        // and 04 44 in big-endian.
        bytes += aBigEndian ? high : low;
        bytes += aBigEndian ? low : high;
    }
    return bytes;
}

// Mostly not Latin: zero bytes only in line ends and delimiters, and in
// "一" (U+4E00) on the other side.
const char16_t *const kCyrillic =
    u"Фамилия;Имя;Город\r\nИванов;Пётр;Москва\r\nСмирнова;Анна;Санкт-Петербург\r\n";
// "一" in 王一郎 (U+4E00) has a zero low byte, so here zeros also stand on the side opposite those of
// line ends and delimiters. 😀 is a surrogate pair inside a value and must come back as one
// character of that value.
const char16_t *const kCjk = u"姓名;城市\r\n王一郎;北京\r\n李娜😀;上海\r\n";
const QStringList kCyrillicFields = {"Фамилия", "Имя", "Город"};
const std::vector<QStringList> kCyrillicRecords = {{"Иванов", "Пётр", "Москва"},
                                                   {"Смирнова", "Анна", "Санкт-Петербург"}};
const std::vector<QStringList> kCjkRecords = {{"王一郎", "北京"}, {"李娜😀", "上海"}};

// The CJK cases name the charsets Windows and UTF8 and are still expected as UTF-16, so here a
// chosen one-byte charset gives way to UTF-16 recognised without a mark. The one-line case has no
// line end and no header, so it gets the names Feld1 and Feld2.
INSTANTIATE_TEST_SUITE_P(
    Utf16WithoutMark, CsvRecords,
    testing::Values(
        CsvCase{"cyrillic_le", Utf16(kCyrillic, false), "HEADER=Y", kCyrillicFields, kCyrillicRecords},
        CsvCase{"cyrillic_be", Utf16(kCyrillic, true), "HEADER=Y", kCyrillicFields, kCyrillicRecords},
        CsvCase{"cjk_le", Utf16(kCjk, false), "HEADER=Y/CHARSET=Windows", {"姓名", "城市"}, kCjkRecords},
        CsvCase{"cjk_be", Utf16(kCjk, true), "HEADER=Y/CHARSET=UTF8", {"姓名", "城市"}, kCjkRecords},
        CsvCase{"one_line_without_line_end", Utf16(u"Иванов;Пётр", false), "", kFeld2, {{"Иванов", "Пётр"}}}),
    [](const testing::TestParamInfo<CsvCase> &i) { return std::string(i.param.name); });

// The cases fix these rules: a qualifier opens a value only at the value's start, not after a
// blank. A doubled qualifier inside a quoted value is one character. A qualifier that stands
// neither before a delimiter nor at a line end stays in the value and is counted in a note. Values
// are trimmed, and tabs and control bytes are dropped unless the tab is the delimiter. Records
// with another number of values are cut or filled; the note names up to five file lines, then "…".
// The cap case holds 65,534 "x" plus one doubled quote, which is 65,535 characters, just at the
// cap.
INSTANTIATE_TEST_SUITE_P(
    Quirks, CsvRecords,
    testing::Values(
        CsvCase{"header_and_quoted_delimiter",
                "Name;Ort\r\nMeier;K\xF6ln\r\n\"Schulz; Hans\";Bonn\r\n",
                "HEADER=Y/TEXTQUALIFIER=#34/CHARSET=Windows",
                {"Name", "Ort"},
                {{"Meier", "K\u00F6ln"}, {"Schulz; Hans", "Bonn"}}},
        CsvCase{"doubled_quote_inside_a_value_is_one", "\"a\"\"b\";x\n", kQuote, kFeld2, {{"a\"b", "x"}}},
        CsvCase{"quotes_inside_unquoted_values_stay",
                "Firma \"Nord\" GmbH;O\"Neil;5\" Diskette;3\"\n",
                kQuote,
                {"Feld1", "Feld2", "Feld3", "Feld4"},
                {{"Firma \"Nord\" GmbH", "O\"Neil", "5\" Diskette", "3\""}}},
        CsvCase{"apostrophe_qualifier", "O'Brien;'a;b'\n", "TEXTQUALIFIER='", kFeld2, {{"O'Brien", "a;b"}}},
        CsvCase{"double_quotes_are_characters_with_the_apostrophe_qualifier",
                "'Gasthof \"Zur Post\"';\"a;b\";'x\"\"y'\n",
                "TEXTQUALIFIER='",
                {"Feld1", "Feld2", "Feld3", "Feld4"},
                {{"Gasthof \"Zur Post\"", "\"a", "b\"", "x\"\"y"}}},
        CsvCase{"quoted_line_break_stays_in_value",
                "\"Zeile1\r\nZeile2\";x\r\ny;z\r\n",
                kQuote,
                kFeld2,
                {{"Zeile1\r\nZeile2", "x"}, {"y", "z"}}},
        CsvCase{"qualifier_closes_at_end_of_data", "x;'abc'", "TEXTQUALIFIER='", kFeld2, {{"x", "abc"}}},
        CsvCase{"no_qualifier_quotes_are_characters",
                "\"a;b\";c\n",
                "",
                {"Feld1", "Feld2", "Feld3"},
                {{"\"a", "b\"", "c"}}},
        CsvCase{"tab_and_controls_dropped",
                "a\tb;c\x01"
                "d\n",
                "",
                kFeld2,
                {{"ab", "cd"}}},
        CsvCase{"tab_as_field_delimiter", "a\tb\n", "FIELDCHAR=TAB", kFeld2, {{"a", "b"}}},
        CsvCase{"comma_delimiter_and_trim", "  a  , b \n", "FIELDCHAR=,", kFeld2, {{"a", "b"}}},
        CsvCase{"feld_names_without_header",
                "a;b;c\n1;2;3\n",
                "",
                {"Feld1", "Feld2", "Feld3"},
                {{"a", "b", "c"}, {"1", "2", "3"}}},
        CsvCase{"empty_header_column_named_by_position",
                "A;B;;D\n1;2;3;4\n",
                "HEADER=Y",
                {"A", "B", "Feld3", "D"},
                {{"1", "2", "3", "4"}}},
        CsvCase{
            "surplus_dropped_short_filled_and_told",
            "a;b\n1;2;3\n4\n\n5;6\n",
            "",
            kFeld2,
            {{"a", "b"}, {"1", "2"}, {"4", ""}, {"", ""}, {"5", "6"}},
            {"2 Datensätze haben eine andere Anzahl von Werten als die 2 Felder (Zeilen 2, 3): überzählige "
             "Werte werden nicht übernommen, fehlende Felder bleiben leer."}},
        CsvCase{
            "irregular_records_named_by_file_line",
            "a;b\r\n\"x\r\ny\";1;2\r\nc;d\r\n" + QByteArray("e\n").repeated(6),
            kQuote,
            kFeld2,
            {{"a", "b"},
             {"x\r\ny", "1"},
             {"c", "d"},
             {"e", ""},
             {"e", ""},
             {"e", ""},
             {"e", ""},
             {"e", ""},
             {"e", ""}},
            {"7 Datensätze haben eine andere Anzahl von Werten als die 2 Felder (Zeilen 2, 5, 6, 7, 8, …): "
             "überzählige Werte werden nicht übernommen, fehlende Felder bleiben leer."}},
        CsvCase{"spreadsheet_minimal_quoting",
                kSpreadsheet,
                "HEADER=Y/TEXTQUALIFIER=#34/CHARSET=UTF8",
                {"Firma", "Straße", "Ort"},
                {{"Müller; Söhne GmbH", "Hauptstr. 1", "Köln"},
                 {"Bäckerei \"Brot & Mehr\"\r\nFiliale Süd", "Am Markt 2", "Bonn"},
                 {"Weiß", "", "\"Zur Post\""}}},
        CsvCase{"doubled_quotes_before_a_delimiter",
                "1;\"Gasthof \"\"Zur Post\"\"; Inh. Maier\";Hauptstr. 1;80331\n",
                kQuote,
                {"Feld1", "Feld2", "Feld3", "Feld4"},
                {{"1", "Gasthof \"Zur Post\"; Inh. Maier", "Hauptstr. 1", "80331"}}},
        CsvCase{"doubled_quote_before_the_closing_one",
                "\"Gasthof \"\"Zur Post\"\"\";\"\"\"Zur Linde\"\" OHG\"\r\n\"5\"\" Diskette\";\"\"\"\"\r\n",
                kQuote,
                kFeld2,
                {{"Gasthof \"Zur Post\"", "\"Zur Linde\" OHG"}, {"5\" Diskette", "\""}}},
        CsvCase{"doubled_quotes_before_a_line_end",
                "\"Brot \"\"Mehr\"\"\r\nS\xFC"
                "d\";x\r\ny;z\r\n",
                "TEXTQUALIFIER=#34/CHARSET=Windows",
                kFeld2,
                {{"Brot \"Mehr\"\r\nSüd", "x"}, {"y", "z"}}},
        CsvCase{"doubled_apostrophe_is_one",
                "'O''Brien';'''s'\n",
                "TEXTQUALIFIER='",
                kFeld2,
                {{"O'Brien", "'s"}}},
        CsvCase{"quoted_value_at_the_cap",
                "\"" + QByteArray(65534, 'x') + "\"\"\";b\n",
                kQuote,
                kFeld2,
                {{QString(65534, u'x') + u'"', "b"}}},
        CsvCase{"quote_after_a_blank_opens_nothing",
                "a; \"b;c\"\n",
                kQuote,
                {"Feld1", "Feld2", "Feld3"},
                {{"a", "\"b", "c\""}}},
        CsvCase{"no_stray_qualifier_at_value_ends",
                "Rohr 3/4\";\"Zoll 12\"\"\";\"\"\r\n\"a\"|\"b\"\r\n",
                "TEXTQUALIFIER=#34/RECORDCHAR=#124",
                {"Feld1", "Feld2", "Feld3"},
                {{"Rohr 3/4\"", "Zoll 12\"", ""}, {"a", "", ""}, {"b", "", ""}},
                {"2 Datensätze haben eine andere Anzahl von Werten als die 3 Felder (Zeile 2): überzählige "
                 "Werte werden nicht übernommen, fehlende Felder bleiben leer."}},
        CsvCase{
            "stray_opening_quote_merges_records",
            Utf8(u"Nr;Name;Ort\r\n\"1;Meier;Bonn\r\n\"2\";\"Schulz\";\"Köln\"\r\n\"3\";\"Wagner\";"
                 u"\"Jena\"\r\n"),
            "HEADER=Y/TEXTQUALIFIER=#34/CHARSET=UTF8",
            {"Nr", "Name", "Ort"},
            {{"1;Meier;Bonn\r\n\"2", "Schulz", "Köln"}, {"3", "Wagner", "Jena"}},
            {"1 Texterkennungszeichen innerhalb eines Werts in Texterkennungszeichen steht weder vor einem "
             "Trennzeichen noch am Zeilenende (Zeilen 2–3): Es wurde als Teil des Werts gelesen, der "
             "dadurch weitere Werte oder Datensätze enthalten kann. Bitte prüfen Sie die "
             "Texterkennungszeichen."}},
        CsvCase{
            "blank_after_closing_quote_merges_values",
            "\"a\" ;b\n\"c\";d\n",
            kQuote,
            {"Feld1", "Feld2"},
            {{"a\" ;b\n\"c", "d"}},
            {"2 Texterkennungszeichen innerhalb von Werten in Texterkennungszeichen stehen weder vor einem "
             "Trennzeichen noch am Zeilenende (Zeilen 1–2): Sie wurden als Teil der Werte gelesen, "
             "die dadurch weitere Werte oder Datensätze enthalten können. Bitte prüfen Sie die "
             "Texterkennungszeichen."}},
        CsvCase{
            "stray_qualifiers_inside_one_line_values",
            QByteArray("\"x\"y\";'O'Brien'\n").repeated(6),
            kQuote,
            kFeld2,
            std::vector<QStringList>(6, {"x\"y", "'O'Brien'"}),
            {"6 Texterkennungszeichen innerhalb von Werten in Texterkennungszeichen stehen weder vor einem "
             "Trennzeichen noch am Zeilenende (Zeilen 1, 2, 3, 4, 5, …): Sie wurden als Teil der Werte "
             "gelesen, die dadurch weitere Werte oder Datensätze enthalten können. Bitte prüfen Sie die "
             "Texterkennungszeichen."}},
        CsvCase{
            "stray_qualifiers_of_one_line_name_it_once",
            "Nr;Firma;Ort\n1;'Meier 'Hans' und 'Eva' GmbH';Bonn\n",
            "TEXTQUALIFIER='",
            {"Feld1", "Feld2", "Feld3"},
            {{"Nr", "Firma", "Ort"}, {"1", "Meier 'Hans' und 'Eva' GmbH", "Bonn"}},
            {"4 Texterkennungszeichen innerhalb von Werten in Texterkennungszeichen stehen weder vor einem "
             "Trennzeichen noch am Zeilenende (Zeile 2): Sie wurden als Teil der Werte gelesen, die dadurch "
             "weitere Werte oder Datensätze enthalten können. Bitte prüfen Sie die Texterkennungszeichen."}},
        CsvCase{
            "undoubled_apostrophe_in_a_quoted_value",
            "'O'Brien';x\n",
            "TEXTQUALIFIER='",
            kFeld2,
            {{"O'Brien", "x"}},
            {"1 Texterkennungszeichen innerhalb eines Werts in Texterkennungszeichen steht weder vor einem "
             "Trennzeichen noch am Zeilenende (Zeile 1): Es wurde als Teil des Werts gelesen, der "
             "dadurch weitere Werte oder Datensätze enthalten kann. Bitte prüfen Sie die "
             "Texterkennungszeichen."}},
        CsvCase{"last_record_without_line_end", "a;b\n1;2", "", kFeld2, {{"a", "b"}, {"1", "2"}}},
        CsvCase{
            "line_end_at_end_gives_no_extra_record", "a;b\r\n1;2\r\n", "", kFeld2, {{"a", "b"}, {"1", "2"}}},
        CsvCase{"empty_line_in_the_middle", "a;b\n\n1;2\n", "", kFeld2, {{"a", "b"}, {"", ""}, {"1", "2"}}},
        CsvCase{"cr_lf_and_crlf_ends", "a\rb\nc\r\nd", "", {"Feld1"}, {{"a"}, {"b"}, {"c"}, {"d"}}},
        CsvCase{"own_record_delimiter", "a;b|c;d|", "RECORDCHAR=#124", kFeld2, {{"a", "b"}, {"c", "d"}}},
        CsvCase{"header_only", "A;B\r\n", "HEADER=Y", {"A", "B"}, {}}),
    [](const testing::TestParamInfo<CsvCase> &i) { return std::string(i.param.name); });

// A UTF-8 list appended to by a program that writes Windows-1252: those
// bytes are read as their Windows-1252 characters, and the lines are told.
const char *const kNotUTF8 =
    " Bytes, die kein UTF-8 sind (%1): sie wurden als Zeichen in Windows-1252 gelesen. "
    "Bitte prüfen Sie dort die Umlaute und Sonderzeichen.";

// Builds the expected note for bytes that are not UTF-8: the count phrase, then kNotUTF8 with the
// lines put in for %1. NotUTF8Note("1 Zeile enthält", "Zeile 1") gives "1 Zeile enthält Bytes, die
// kein UTF-8 sind (Zeile 1): …", because kNotUTF8 begins with the blank that joins the two parts.
QStringList NotUTF8Note(const char *aLines, const char *aWhere) {
    return {QString::fromUtf8(aLines) + QString::fromUtf8(kNotUTF8).arg(QString::fromUtf8(aWhere))};
}

INSTANTIATE_TEST_SUITE_P(
    MixedEncodings, CsvRecords,
    testing::Values(
        CsvCase{
            "windows_1252_lines_in_utf8",
            Utf8(u"Name;Ort\r\nMüller;Lüdinghausen\r\n") +
                "M\xFCller;L\xFC"
                "dinghausen\r\n" +
                Utf8(u"Weiß;Köln\r\n") + "Wei\xDF;K\xF6ln \x80\r\n",
            "HEADER=Y/CHARSET=UTF8",
            {"Name", "Ort"},
            {{"Müller", "Lüdinghausen"}, {"Müller", "Lüdinghausen"}, {"Weiß", "Köln"}, {"Weiß", "Köln €"}},
            NotUTF8Note("2 Zeilen enthalten", "Zeilen 3, 5")},
        CsvCase{"in_a_value_across_lines",
                "\"Br\xFC"
                "cke\r\nS\xFC"
                "d\";x\r\ny;z\r\n",
                "TEXTQUALIFIER=#34/CHARSET=UTF8",
                kFeld2,
                {{"Brücke\r\nSüd", "x"}, {"y", "z"}},
                NotUTF8Note("2 Zeilen enthalten", "Zeilen 1, 2")},
        CsvCase{"first_lines_named", QByteArray("K\xF6ln;x\n").repeated(7), "CHARSET=UTF8", kFeld2,
                std::vector<QStringList>(7, {"Köln", "x"}),
                NotUTF8Note("7 Zeilen enthalten", "Zeilen 1, 2, 3, 4, 5, …")},
        CsvCase{"line_across_a_block_end",
                QByteArray(65000, 'a') + ";" + QByteArray(530, 'b') + "\xFC" + QByteArray(100, 'c') +
                    "\nd;e\n",
                "CHARSET=UTF8",
                kFeld2,
                {{QString(65000, u'a'), QString(530, u'b') + u'ü' + QString(100, u'c')}, {"d", "e"}},
                NotUTF8Note("1 Zeile enthält", "Zeile 1")},
        CsvCase{"own_record_delimiter_line_once",
                "M\xFCller|K\xF6ln|\nBonn|",
                "RECORDCHAR=#124/CHARSET=UTF8",
                {"Feld1"},
                {{"Müller"}, {"Köln"}, {""}, {"Bonn"}},
                NotUTF8Note("1 Zeile enthält", "Zeile 1")},
        CsvCase{
            "clean_utf8_has_no_note", Utf8(u"Müller;Köln\n"), "CHARSET=UTF8", kFeld2, {{"Müller", "Köln"}}}),
    [](const testing::TestParamInfo<CsvCase> &i) { return std::string(i.param.name); });

// One file and its first value: the bytes, the charset option or none, and the text expected in
// field 0 of the first record.
struct CharsetCase {
    const char *name;
    QByteArray bytes;
    const char *charset;
    QString first;
};

class CsvCharsets : public testing::TestWithParam<CharsetCase> {};

TEST_P(CsvCharsets, FirstValue) {
    const CharsetCase &c = GetParam();
    FixtureDir dir;
    auto stream = NewStream();
    // The file name "c.txt" is not ".csv"; the stream still reads it, as it was created by
    // NewStream.
    stream->Open(Descriptor(dir.Write(QStringLiteral("c.txt"), c.bytes), c.charset));
    // Stops before GetField when the file gives no record at all.
    ASSERT_FALSE(stream->Eof());
    EXPECT_EQ(stream->GetField(0)->AsString(), c.first);
}

// With no charset, valid UTF-8 is read as UTF-8 and anything else as Windows-1252. MS-DOS reads as
// code page 850, and UTF16 without a mark reads as little-endian. A UTF-8 mark beats the charset
// Windows, and UTF-16 without a mark is read as UTF-16 even under Windows.
INSTANTIATE_TEST_SUITE_P(
    Encodings, CsvCharsets,
    testing::Values(
        CharsetCase{"utf8_declared", "M\xC3\xBCller;x\n", "CHARSET=UTF8", QStringLiteral("Müller")},
        CharsetCase{"utf8_read_as_windows", "M\xC3\xBCller;x\n", "CHARSET=Windows",
                    QStringLiteral("MÃ¼ller")},
        CharsetCase{"empty_charset_valid_utf8", "M\xC3\xBCller;x\n", "", QStringLiteral("Müller")},
        CharsetCase{"empty_charset_otherwise_1252", "M\xFCller \x80;x\n", "", QStringLiteral("Müller €")},
        CharsetCase{"windows_is_1252", "\x80 \x9A;x\n", "CHARSET=windows", QStringLiteral("€ š")},
        CharsetCase{"ms_dos_is_850", "M\x81ller \x9E;x\n", "CHARSET=MS-DOS", QStringLiteral("Müller ×")},
        CharsetCase{"utf16_without_mark_is_le", QByteArray("M\0\xFC\0;\0", 6), "CHARSET=UTF16",
                    QStringLiteral("Mü")},
        CharsetCase{"utf8_mark_wins", "\xEF\xBB\xBFM\xC3\xBCller;x\n", "CHARSET=Windows",
                    QStringLiteral("Müller")},
        CharsetCase{"utf16be_mark", QByteArray("\xFE\xFF\0M\0\xFC\0;", 8), "", QStringLiteral("Mü")},
        CharsetCase{"utf16le_without_mark_whatever_charset", QByteArray("M\0\xFC\0;\0x\0\n\0", 10),
                    "CHARSET=Windows", QStringLiteral("Mü")},
        CharsetCase{"utf16be_without_mark", QByteArray("\0M\0\xFC\0;\0x", 8), "", QStringLiteral("Mü")}),
    [](const testing::TestParamInfo<CharsetCase> &i) { return std::string(i.param.name); });

// A file that cannot be imported, the message expected for it, and where in the stream's life that
// message must be raised.
struct RefusedCase {
    const char *name;
    QByteArray bytes;
    const char *options;
    const char16_t *message; // %1: the file
    bool opens;              // the fault lies past the first record
    bool previewed;          // the preview reaches the fault
    const char16_t *guessed; // what guessing the options raises; none when it works
};

// Each message keeps %1 for the file path; the test fills it with arg(path) before comparing.
const char16_t *const kEmpty = u"Die Datei \"%1\" ist leer und kann nicht importiert werden.";
const char16_t *const kBlank = u"Die Datei \"%1\" enthält keine Adressen: sie besteht nur aus leeren Zeilen.";
const char16_t *const kTooWide =
    u"Die Datei \"%1\" hat in der ersten Zeile mehr als 16.384 Spalten und kann nicht importiert werden: so "
    u"viele Spalten hat keine Adressliste. Bitte prüfen Sie das Feldtrennzeichen.";
const char16_t *const kUnclosedInLine2 =
    u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in Zeile 2 "
    u"beginnt, wird bis zum Ende der Datei nicht geschlossen. Bitte prüfen Sie das Texterkennungszeichen.";
// The zero-byte refusal that names no line. The cases with a zero after many lines expect a longer
// form that adds the line number.
const char16_t *const kNoText =
    u"Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes) und kann nicht importiert werden.";

// Binary data that UTF-16 recognised without mark must not take for text.
QByteArray SmallNumbers() {
    // Holds 300 little-endian counts from 0 to 299. The high byte is zero for the first 256, so
    // every second byte is zero, as in Latin UTF-16LE, and the counts 10 and 13 give 0A 00 and 0D
    // 00, which read as LF and CR units.
    QByteArray bytes;
    for (int n = 0; n < 300; ++n)
        bytes += QByteArray(1, char(n & 0xFF)) + QByteArray(1, char(n >> 8));
    return bytes;
}

QByteArray RandomBytes() {
    QByteArray bytes;
    // A fixed seed and a linear congruential step give the same 4,096 bytes on every run.
    quint32 state = 12345;
    for (int n = 0; n < 4096; ++n) {
        state = state * 1103515245u + 12345u;
        // Byte n is zero whenever n is a multiple of 37, which gives 111 zeros (0, 37, …, 4,070);
        // every other byte is the top byte of the state.
        bytes += char(n % 37 == 0 ? 0 : state >> 24);
    }
    return bytes;
}

class CsvRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(CsvRefused, NothingIsReadAndTheFileIsNamed) {
    const RefusedCase &c = GetParam();
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("r.csv"), c.bytes);
    const QString descriptor = Descriptor(path, c.options);
    const QString message = QString::fromUtf16(c.message).arg(path);
    auto stream = NewStream();
    // The fault lies beyond the first record, so Open must succeed, and counting and reading must
    // each raise the same message.
    if (c.opens) {
        stream->Open(descriptor);
        EXPECT_EQ(RaisedMessage([&] { stream->RecordCount(); }), message) << "counting";
        EXPECT_EQ(RaisedMessage([&] { ReadContent(*stream); }), message) << "reading";
    } else {
        // Here Open itself raises, and the stream must be left at its end rather than half open.
        EXPECT_EQ(RaisedMessage([&] { stream->Open(descriptor); }), message);
        EXPECT_TRUE(stream->Eof());
    }
    if (c.previewed) {
        // The preview of 100 records is checked only for cases whose fault it reaches.
        EXPECT_EQ(RaisedMessage([&] { stream->PreviewData(descriptor, 100); }), message) << "preview";
    }
    // A null guessed means AnalyzeFile must raise nothing; "kein Fehler" is then the expected text
    // from RaisedMessage.
    EXPECT_EQ(RaisedMessage([&] { stream->AnalyzeFile(path); }),
              c.guessed ? QString::fromUtf16(c.guessed).arg(path) : QStringLiteral("kein Fehler"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvRefused,
    testing::Values(
        RefusedCase{"empty_file", "", "", kEmpty, false, true, kEmpty},
        RefusedCase{"mark_only", "\xEF\xBB\xBF", "", kEmpty, false, true, kEmpty},
        RefusedCase{"more_columns_than_a_worksheet", QByteArray(5'000'000, ';') + "\r\na;b\r\n", "", kTooWide,
                    false, true, nullptr},
        RefusedCase{"only_line_ends", QByteArray("\r\n").repeated(500), "", kBlank, false, true, nullptr},
        RefusedCase{"blanks_and_delimiters", "\xEF\xBB\xBF \r\n;;\r\n\t ; \"\"\n\n", kQuote, kBlank, false,
                    true, nullptr},
        // Values that are all empty do not hide a fault of the reading after them.
        RefusedCase{"quote_unclosed_after_empty_values", "\"\";\"\"\r\n\"", kQuote, kUnclosedInLine2, false,
                    true, nullptr},
        RefusedCase{"quote_unclosed_after_blank_lines", "\r\n;\r\n\"\n", kQuote,
                    u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in "
                    u"Zeile 3 beginnt, wird bis zum Ende der Datei nicht geschlossen. Bitte prüfen Sie das "
                    u"Texterkennungszeichen.",
                    false, true, nullptr},
        RefusedCase{"quoted_blanks_past_the_value_cap", ";\n\"" + QByteArray(70000, ' '), kQuote,
                    u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in "
                    u"Zeile 2 beginnt, ist länger als 65.535 Zeichen. Bitte prüfen Sie das "
                    u"Texterkennungszeichen.",
                    false, true, nullptr},
        RefusedCase{"zero_byte_after_blank_lines", QByteArray("\n").repeated(70000) + QByteArray("\0\n", 2),
                    "",
                    u"Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes in Zeile 70001) und kann "
                    u"nicht importiert werden.",
                    false, true, kNoText},
        RefusedCase{"binary_file", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20), "", kNoText,
                    false, true, kNoText},
        RefusedCase{"zero_byte_in_utf8", QByteArray("a\0b;x\nc;d\n", 10), "CHARSET=UTF8", kNoText, false,
                    true, kNoText},
        RefusedCase{"zero_byte_in_windows_text", QByteArray("Name;Ort\r\nM\xFCller;K\xF6ln\0\r\n", 23), "",
                    kNoText, false, true, kNoText},
        RefusedCase{"zero_byte_after_a_line_feed",
                    QByteArray("Name;Ort\n\0M\xFCller;K\xF6ln\nSchulz;Bonn\n", 34), "", kNoText, false, true,
                    kNoText},
        RefusedCase{"small_numbers_of_16_bits", SmallNumbers(), "", kNoText, false, true, kNoText},
        RefusedCase{"random_bytes", RandomBytes(), "", kNoText, false, true, kNoText},
        RefusedCase{"elf_header",
                    QByteArray("\x7F"
                               "ELF\2\1\1\0\0\0\0\0\0\0\0\0\2\0>\0\1\0\0\0\n\0;\0",
                               28),
                    "", kNoText, false, true, kNoText},
        RefusedCase{
            "zero_byte_past_the_first_block", QByteArray("a;b\n").repeated(20000) + QByteArray("c\0;d\n", 5),
            "",
            u"Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes in Zeile 20001) und kann nicht "
            u"importiert werden.",
            true, false, kNoText},
        RefusedCase{
            "stray_quote_to_the_end", "Name;Ort\n\"Zur Linde\" Gasthaus;Berlin\nA;B\n", kQuote,
            u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in Zeile 2 "
            u"beginnt, wird bis zum Ende der Datei nicht geschlossen. Bitte prüfen Sie das "
            u"Texterkennungszeichen.",
            true, true, nullptr},
        RefusedCase{
            "stray_quote_past_the_value_cap",
            "\"Zur Linde\" Gasthaus;Berlin\n" + QByteArray("Gasthof;K\xF6ln\n").repeated(10000),
            "TEXTQUALIFIER=#34/CHARSET=Windows",
            u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in Zeile 1 "
            u"beginnt, ist länger als 65.535 Zeichen. Bitte prüfen Sie das Texterkennungszeichen.",
            false, true, nullptr},
        RefusedCase{
            "quoted_value_past_the_cap_closed_later", "a;b\n\"" + QByteArray(65536, 'x') + "\";b\n", kQuote,
            u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in Zeile 2 "
            u"beginnt, ist länger als 65.535 Zeichen. Bitte prüfen Sie das Texterkennungszeichen.",
            true, true, nullptr}),
    [](const testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

// As many columns as a worksheet holds, most of them empty, are read.
TEST(CsvStream, AsManyColumnsAsAWorksheetHolds) {
    FixtureDir dir;
    auto stream = NewStream();
    // kMaxColumns − 2 delimiters after "Name", plus the one before "Ort", make kMaxColumns − 1
    // delimiters and so kMaxColumns values. That is exactly the limit, which must be read, not
    // refused. The line is written twice, as header and as one record.
    const QByteArray line = "Name" + QByteArray(TCVSTextStream::kMaxColumns - 2, ';') + ";Ort\r\n";
    stream->Open(Descriptor(dir.Write(QStringLiteral("f.csv"), line + line), "HEADER=Y"));
    ASSERT_EQ(stream->FieldCount(), TCVSTextStream::kMaxColumns);
    // The last index, kMaxColumns − 1, must carry the header's last name, so no column was lost or
    // added.
    EXPECT_EQ(stream->GetField(TCVSTextStream::kMaxColumns - 1)->Fieldname(), QStringLiteral("Ort"));
    EXPECT_EQ(ReadContent(*stream).records.size(), 1u);
}

// Blank lines or empty values before the first values are no blank file.
TEST(CsvStream, BlankLinesBeforeTheValuesAreRead) {
    struct Case {
        QByteArray bytes;
        const char *options;
        QStringList last; // the first line names the fields
    };
    // In the first case the first line is empty and names a single field, so only "Müller" of the
    // last line is kept. In the second, "\"\";\"\"" names two fields and both values remain.
    const Case cases[] = {
        {"\r\n;\r\nM\xFCller;K\xF6ln\r\n", "", {QStringLiteral("Müller")}},
        {"\"\";\"\"\r\n\r\nM\xFCller;\"K\xF6ln\"\r\n",
         kQuote,
         {QStringLiteral("Müller"), QStringLiteral("Köln")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        FixtureDir dir;
        auto stream = NewStream();
        stream->Open(Descriptor(dir.Write(QStringLiteral("f.csv"), c.bytes), c.options));
        // Only the last record is compared. The blank lines and empty values before it must be
        // read as records, not taken for a blank file.
        EXPECT_EQ(ReadContent(*stream).records.back(), c.last);
    }
}

TEST(CsvStream, ValueLongerThanTheBufferIsCut) {
    FixtureDir dir;
    QByteArray bytes = "kurz;" + QByteArray(70000, 'x') + "\n" + QByteArray(200000, ';') + "\nende;y\n";
    auto stream = NewStream();
    stream->Open(Descriptor(dir.Write(QStringLiteral("long.csv"), bytes), ""));
    // ErrorFieldSize is only on the concrete stream, hence the cast.
    auto *csv = dynamic_cast<TCVSTextStream *>(stream.get());
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(stream->GetField(1)->AsString().size(), TCVSTextStream::kMaxValueLength);
    EXPECT_TRUE(csv->ErrorFieldSize());
    EXPECT_EQ(stream->ReadingNotes(), QStringList{"Werte mit mehr als 65.535 Zeichen wurden gekürzt."});
    // Records of any length are counted without complaint.
    EXPECT_EQ(stream->RecordCount(), 3);
    stream->Next();
    stream->Next();
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("ende"));
}

TEST(CsvStream, CountingKeepsPositionAndCaches) {
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("k.csv"), "Name\r\nA\r\nB\r\nC\r\nD\r\n");
    auto stream = NewStream();
    stream->Open(Descriptor(path, "HEADER=Y"));
    // After the header the current record is A; one Next makes it B.
    stream->Next();
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("B"));
    // Four records, A to D, with the header not counted. With RecordPos 1 out of 4, Percent is 25.
    EXPECT_EQ(stream->RecordCount(), 4);
    EXPECT_EQ(stream->Percent(), 25);
    EXPECT_EQ(stream->RecordPos(), 1);
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("B")) << "counting moved the current record";
    stream->Next();
    // C shows that counting read the file without moving the stream's own read position.
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("C")) << "counting moved the read position";

    // A second count uses the cached number.
    dir.Write(QStringLiteral("k.csv"), "Name\r\nA\r\n");
    // The file now holds one record, yet the count stays 4, taken from the cached number.
    EXPECT_EQ(stream->RecordCount(), 4);
    // From C, Next reaches D and the next Next the end; at Eof Percent is 100.
    stream->Next();
    stream->Next();
    EXPECT_TRUE(stream->Eof());
    EXPECT_EQ(stream->Percent(), 100);
}

TEST(CsvStream, ThreeLinesWithHeaderCountTwo) {
    FixtureDir dir;
    auto stream = NewStream();
    stream->Open(Descriptor(dir.Write(QStringLiteral("3.csv"), "A;B\n1;2\n3;4\n"), "HEADER=Y"));
    EXPECT_EQ(stream->RecordCount(), 2);
    // Close drops the cached count: RecordCount becomes -1 and Percent 0 until the stream is
    // opened again.
    stream->Close();
    EXPECT_EQ(stream->RecordCount(), -1);
    EXPECT_EQ(stream->Percent(), 0);
}

TEST(CsvStream, FirstRewindsAfterTheEnd) {
    FixtureDir dir;
    auto stream = NewStream();
    stream->Open(Descriptor(dir.Write(QStringLiteral("r.csv"), "a\nb\n"), ""));
    ReadContent(*stream);
    ASSERT_TRUE(stream->Eof());
    // Reading to the end and then First goes back to the first record ("a", as there is no header)
    // and sets RecordPos to 0.
    stream->First();
    EXPECT_FALSE(stream->Eof());
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("a"));
    EXPECT_EQ(stream->RecordPos(), 0);
}

TEST(CsvStream, Errors) {
    FixtureDir dir;
    auto stream = NewStream();
    try {
        // On a stream never opened, Next raises EADEError naming the class and the missing call of
        // Open. First raises too, and the closed stream reports Eof but not Bof.
        stream->Next();
        FAIL() << "Next on a closed stream";
    } catch (const EADEError &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Fehler in der Importdefinition \"TCVSTextStream\": Fehlender Aufruf der Methode OPEN."));
    }
    EXPECT_THROW(stream->First(), EADEError);
    EXPECT_TRUE(stream->Eof());
    EXPECT_FALSE(stream->Bof());

    const QString good = Descriptor(dir.Write(QStringLiteral("g.csv"), "a\n"), "");
    stream->Open(good);
    // Member pointers let one check run for both Prev and Last. Neither is supported, and both
    // raise the same message, which names Prev.
    for (auto op : {&TImportStream::Prev, &TImportStream::Last}) {
        try {
            ((*stream).*op)();
            FAIL() << "Prev/Last must fail";
        } catch (const EADEError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Methode Prev wird vom Text-Import nicht unterstuetzt!"));
        }
    }

    // A file that cannot be opened: the stream is closed and keeps its
    // previous descriptor.
    EXPECT_THROW(stream->Open(Descriptor(dir.Path(QStringLiteral("fehlt.csv")), "")), EADEError);
    // After the failed Open the stream reports Eof and RecordCount -1, and Descriptor still
    // returns the good descriptor. Next then raises a message naming the missing file.
    EXPECT_TRUE(stream->Eof());
    EXPECT_EQ(stream->RecordCount(), -1);
    EXPECT_EQ(stream->Descriptor(), good);
    try {
        stream->Next();
        FAIL();
    } catch (const EADEError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("fehlt.csv"))) << e.what();
    }
}

TEST(CsvStream, CancelThroughTheProgressCallback) {
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("p.csv"), "a\nb\nc\n");
    auto stream = NewStream();
    stream->Open(Descriptor(path, ""));
    // The callback returns true on calls 1 and 2 and false on call 3, which cancels counting with
    // ECancelException. That is why calls must end at exactly 3.
    int calls = 0;
    stream->SetIdleProgress([&](TExportImportStream *sender, const QString &msg, int pos, int max) {
        EXPECT_EQ(sender, stream.get());
        EXPECT_EQ(msg, QStringLiteral("Berechne Anzahl Datensätze..."));
        EXPECT_EQ(max, 100);
        EXPECT_GE(pos, 0);
        return ++calls < 3;
    });
    try {
        stream->RecordCount();
        FAIL() << "no cancel";
    } catch (const ECancelException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Abbruch durch Anwender!"));
        EXPECT_STREQ(e.what(), "Abbruch durch Anwender!");
    }
    EXPECT_EQ(calls, 3);
    // The cancelled count must leave the current record on "a".
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("a")) << "a cancelled count leaves the record";

    QString seen;
    // Returning false at once cancels AnalyzeFile at its first report, which must carry
    // "Untersuche Datei..." and position 100.
    stream->SetIdleProgress([&](TExportImportStream *, const QString &msg, int pos, int) {
        seen = msg;
        EXPECT_EQ(pos, 100);
        return false;
    });
    EXPECT_THROW(stream->AnalyzeFile(path), ECancelException);
    EXPECT_EQ(seen, QStringLiteral("Untersuche Datei..."));

    // Without a callback the count runs through and gives 3, so the cancelled run cached nothing.
    stream->SetIdleProgress(nullptr);
    EXPECT_EQ(stream->RecordCount(), 3) << "a cancelled count is not cached";
}

struct AnalyzeCase {
    const char *name;
    QByteArray bytes;
    const char *descriptor; // what AnalyzeFile proposes, after FILE=
};

class CsvAnalyze : public testing::TestWithParam<AnalyzeCase> {};

// AnalyzeFile proposes options, and Descriptor then returns FileItem plus those options. The whole
// string is compared, so the order FIELDCHAR, TEXTQUALIFIER, RECORDCHAR, CHARSET is part of what
// is checked.
TEST_P(CsvAnalyze, ProposesOptions) {
    const AnalyzeCase &c = GetParam();
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("a.csv"), c.bytes);
    auto stream = NewStream();
    stream->AnalyzeFile(path);
    EXPECT_EQ(stream->Descriptor(), Descriptor(path, c.descriptor));
}

QByteArray Umlauts(int aCount) {
    QByteArray bytes;
    // Adds aCount lines of "Müller;Köln" in UTF-8, each with two two-byte sequences and ending in
    // LF.
    for (int i = 0; i < aCount; ++i)
        bytes += "M\xC3\xBCller;K\xC3\xB6ln\n";
    return bytes;
}

// Every proposal here carries TEXTQUALIFIER=#34, even for files without quotes. RECORDCHAR is #13
// for CR LF and also for Umlauts(1) with its single LF; it is #10 for the lists with several LF
// lines. With no delimiter found, "|" (#124) is proposed. Many valid UTF-8 sequences keep UTF8
// despite one invalid byte, while umlauts of one byte keep Windows. UTF-16 with or without a mark
// gives UTF16.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvAnalyze,
    testing::Values(AnalyzeCase{"crlf_semicolon", "a;b\r\nc;d\r\n",
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=Windows"},
                    AnalyzeCase{"lf_tab_no_quotes", "a\tb\nc\td\ne\tf\n",
                                "FIELDCHAR=#9/TEXTQUALIFIER=#34/RECORDCHAR=#10/CHARSET=Windows"},
                    AnalyzeCase{"nothing_gives_bar", "abc\r\n",
                                "FIELDCHAR=#124/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=Windows"},
                    AnalyzeCase{"utf8_mark_reports_utf8",
                                "\xEF\xBB\xBF"
                                "a,b\r\n",
                                "FIELDCHAR=#44/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=UTF8"},
                    AnalyzeCase{"utf16_mark",
                                QByteArray("\xFF\xFE"
                                           "a\0|\0b\0\r\0\n\0",
                                           12),
                                "FIELDCHAR=#124/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=UTF16"},
                    AnalyzeCase{"many_umlauts_mean_utf8", Umlauts(25),
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#10/CHARSET=UTF8"},
                    AnalyzeCase{"few_umlauts_valid_utf8", Umlauts(1),
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=UTF8"},
                    AnalyzeCase{"many_lead_bytes_in_invalid_utf8", Umlauts(25) + "\xFC\n",
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#10/CHARSET=UTF8"},
                    AnalyzeCase{"spreadsheet_utf8_without_mark", kSpreadsheet,
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=UTF8"},
                    AnalyzeCase{"utf16_without_mark", QByteArray("a\0;\0b\0\r\0\n\0", 10),
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=UTF16"},
                    AnalyzeCase{"utf16be_cyrillic_without_mark", Utf16(kCyrillic, true),
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#13/CHARSET=UTF16"},
                    AnalyzeCase{"windows_umlauts_stay_windows",
                                "M\xFCller;K\xF6ln\nSch\xE4"
                                "fer;L\xFC"
                                "beck\n",
                                "FIELDCHAR=#59/TEXTQUALIFIER=#34/RECORDCHAR=#10/CHARSET=Windows"}),
    [](const testing::TestParamInfo<AnalyzeCase> &i) { return std::string(i.param.name); });

// A qualifier of 0 means none may be proposed.
struct QualifierCase {
    const char *name;
    QByteArray bytes;
    char16_t qualifier;
};

class CsvQualifierGuess : public testing::TestWithParam<QualifierCase> {};

// On a stream last opened without qualifier: the double quote is proposed
// when one value begins with it, however rare quotes are.
TEST_P(CsvQualifierGuess, WhenAValueBeginsWithTheQuote) {
    const QualifierCase &c = GetParam();
    FixtureDir dir;
    auto stream = NewStream();
    // The first Open has no qualifier, so the proposal is made on a stream whose last options had
    // none; AnalyzeFile then looks at another file.
    stream->Open(Descriptor(dir.Write(QStringLiteral("ohne.csv"), "a;b\n"), ""));
    stream->AnalyzeFile(dir.Write(QStringLiteral("g.csv"), c.bytes));
    auto *csv = dynamic_cast<TCVSTextStream *>(stream.get());
    ASSERT_NE(csv, nullptr);
    // The cases set when a single quoted value is enough for the double quote, and when quotes
    // inside values or after another delimiter lead to none.
    EXPECT_EQ(csv->TextQualifier(), QChar(c.qualifier));
}

// 40 lines of "A;B" or "x;y" come before the one quoted value, so one quote in a longer file is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvQualifierGuess,
    testing::Values(QualifierCase{"one_quoted_value_after_a_delimiter",
                                  "Firma;Ort\n" + QByteArray("A;B\n").repeated(40) +
                                      "\"M\xFCller; S\xF6hne\";K\xF6ln\n",
                                  u'"'},
                    QualifierCase{"one_quoted_value_at_a_line_start",
                                  QByteArray("x;y\r\n").repeated(40) + "\"a\";b\r\n", u'"'},
                    QualifierCase{"quotes_inside_values_only", "Firma \"Nord\" GmbH;x\n", 0},
                    QualifierCase{"quote_after_another_delimiter", "a,b;\"c\"\n", 0},
                    QualifierCase{"no_quotes", "a;b\n", 0}),
    [](const testing::TestParamInfo<QualifierCase> &i) { return std::string(i.param.name); });

TEST(CsvStream, AnalyzeLeavesAnOpenStreamAlone) {
    FixtureDir dir;
    auto stream = NewStream();
    const QString open = Descriptor(dir.Write(QStringLiteral("o.csv"), "a;b\nc;d\n"), "");
    stream->Open(open);
    // AnalyzeFile on another file, with commas, must not move or reopen the stream already open,
    // so its record stays "a".
    stream->AnalyzeFile(dir.Write(QStringLiteral("other.csv"), "x,y\n"));
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("a"));
    // The reader goes on with the next line (parsed with the proposed options).
    stream->Next();
    // "c;d" read with the proposed options gives "c" or "c;d" depending on the delimiter, so only
    // the first character is checked.
    EXPECT_TRUE(stream->GetField(0)->AsString().startsWith(u'c'));
}

} // namespace
