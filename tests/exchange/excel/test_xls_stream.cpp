/*
 * Tests the XLS import stream and the number-format helpers it relies on. Fixture workbooks made
 * by a Python script are read both by TXLSStream and by a Python oracle, and the two results must
 * match. Small workbooks assembled in memory from BIFF records and wrapped in an OLE2 file
 * exercise single record kinds and each error path. The helpers in the anonymous namespace build
 * those records: U16, U32 and F64 give little-endian fields, Cell the common row and column
 * prefix, Workbook a globals part followed by one sheet, and Record one framed record.
 */
#include "excel/xls_number_format.h"
#include "excel/xls_stream.h"
#include "fixture_files.h"
#include "ole2_file.h"
#include "python_script.h"
#include "stream_reading.h"
#include "streams/import_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Opens aPath through the generic import-stream factory. With aHeader the "/HEADER=Y" option is
// appended to the file item, so the first row supplies the field names. Errors thrown by Open
// reach the caller unchanged.
std::unique_ptr<TImportStream> OpenXLS(const QString &aPath, bool aHeader) {
    auto stream = TImportStream::Create<TXLSStream>();
    stream->Open(FileItem(aPath) + (aHeader ? QStringLiteral("/HEADER=Y") : QString()));
    return stream;
}

// Runs the Python oracle on the same file and header flag. Its JSON reply is an object with a
// "fields" array of names and a "records" array of string arrays, and it is copied into
// StreamContent in the same order. Output that does not parse gives an empty object and so empty
// content.
StreamContent Oracle(const QString &aPath, bool aHeader) {
    const QJsonObject json =
        QJsonDocument::fromJson(RunPythonScript(QStringLiteral(VETAK_TEST_SOURCE_DIR "/excel/xls_oracle.py"),
                                                {aPath, aHeader ? "1" : "0"}))
            .object();
    StreamContent content;
    for (const QJsonValue &name : json.value("fields").toArray())
        content.fields << name.toString();
    for (const QJsonValue &row : json.value("records").toArray()) {
        QStringList record;
        for (const QJsonValue &value : row.toArray())
            record << value.toString();
        content.records.push_back(record);
    }
    return content;
}

QByteArray U16(quint16 aValue) {
    QByteArray bytes(2, 0);
    qToLittleEndian(aValue, bytes.data());
    return bytes;
}

QByteArray U32(quint32 aValue) {
    QByteArray bytes(4, 0);
    qToLittleEndian(aValue, bytes.data());
    return bytes;
}

// The double's bit pattern is copied into an integer before the byte swap, so the eight bytes are
// the IEEE value in little-endian order.
QByteArray F64(double aValue) {
    quint64 bits;
    std::memcpy(&bits, &aValue, 8);
    QByteArray bytes(8, 0);
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

// Prefix shared by the cell records: row, column, then the fixed value 15 in the third field,
// followed by the record's own body.
QByteArray Cell(int aRow, int aCol, const QByteArray &aRest) {
    return U16(aRow) + U16(aCol) + U16(15) + aRest;
}

// A workbook stream: globals (BOF of aVersion, aGlobals, BOUNDSHEET to the
// sheet, EOF) and one sheet of aCells.
QByteArray Workbook(quint16 aVersion, const QByteArray &aGlobals, const QByteArray &aCells) {
    // The BOF body holds the version and a type word, 0x0005 here for the globals and 0x0010 below
    // for the sheet. A 0x0600 BOF carries 12 padding bytes, an older one 4.
    const QByteArray bof = U16(aVersion) + U16(0x0005) + QByteArray(aVersion == 0x0600 ? 12 : 4, 0);
    QByteArray head;
    AppendBiffRecord(head, 0x0809, bof);
    head += aGlobals;
    // The sheet is named with the single character "S". The 0x0600 form has one more byte after
    // the length than the older form.
    const QByteArray name = aVersion == 0x0600 ? QByteArray("\x01\x00S", 3) : QByteArray("\x01S", 2);
    QByteArray tail;
    AppendBiffRecord(tail, 0x000A, {});
    // The sheet's offset must be known before its BOUNDSHEET record is written. It is the globals
    // so far, plus that record's 4-byte header and 6 fixed body bytes, plus the name and the
    // globals' EOF. For example, with 0x0500 and no aGlobals the BOF takes 4 + 8 = 12 bytes, so
    // the offset is 12 + 4 + 6 + 2 + 4 = 28, exactly where the sheet's BOF starts.
    const qsizetype sheetAt = head.size() + 4 + 6 + name.size() + tail.size();
    AppendBiffRecord(head, 0x0085, U32(static_cast<quint32>(sheetAt)) + QByteArray(2, 0) + name);
    head += tail;
    AppendBiffRecord(head, 0x0809, U16(aVersion) + U16(0x0010) + QByteArray(aVersion == 0x0600 ? 12 : 4, 0));
    head += aCells;
    AppendBiffRecord(head, 0x000A, {});
    return head;
}

// Returns one framed record, so the cases below can build a stream by concatenation.
QByteArray Record(quint16 aId, const QByteArray &aBody) {
    QByteArray out;
    AppendBiffRecord(out, aId, aBody);
    return out;
}

} // namespace

// For both date systems a fixture is generated and then opened with and without a header. The
// fields and every record must equal the oracle's. The record count is asserted first, so the
// per-record loop never indexes past the shorter list.
TEST(XLSStream, ReadsEveryCellAsTheOracleDoes) {
    FixtureDir dir;
    for (const char *mode : {"1900", "1904"}) {
        const QString path = dir.Path(QStringLiteral("fixture%1.xls").arg(mode));
        RunPythonScript(QStringLiteral(VETAK_TEST_SOURCE_DIR "/excel/make_xls_fixture.py"), {path, mode});
        for (bool header : {true, false}) {
            SCOPED_TRACE(std::string(mode) + (header ? " with header" : " without header"));
            auto stream = OpenXLS(path, header);
            const StreamContent expected = Oracle(path, header);
            const StreamContent actual = ReadContent(*stream);
            EXPECT_EQ(actual.fields, expected.fields);
            ASSERT_EQ(actual.records.size(), expected.records.size());
            for (size_t r = 0; r < expected.records.size(); ++r)
                EXPECT_EQ(actual.records[r], expected.records[r]) << "record " << r;
        }
    }
}

// Without a header the cursor starts on the first used row, at position 0. With a header that row
// becomes the field names, so the count drops by one and the first data row sits at position 1.
// Last lands on rows - 1, and one Next past it gives Eof with an empty line. From First, a Prev
// still reaches the header row at position 0, reading "Name" without setting Bof; only a second
// Prev sets Bof.
TEST(XLSStream, CursorCountsFromTheFirstUsedRow) {
    FixtureDir dir;
    const QString path = dir.Path(QStringLiteral("fixture.xls"));
    RunPythonScript(QStringLiteral(VETAK_TEST_SOURCE_DIR "/excel/make_xls_fixture.py"), {path});
    const int rows = static_cast<int>(Oracle(path, false).records.size());

    auto plain = OpenXLS(path, false);
    EXPECT_EQ(plain->RecordCount(), rows);
    EXPECT_EQ(plain->RecordPos(), 0);
    EXPECT_EQ(plain->GetField(0)->AsString(), QStringLiteral("Name"));

    auto stream = OpenXLS(path, true);
    EXPECT_EQ(stream->RecordCount(), rows - 1);
    EXPECT_EQ(stream->RecordPos(), 1);
    EXPECT_EQ(stream->GetField(1)->Fieldname(), QStringLiteral("Feld2"));
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("Jürgen Müßig"));
    stream->Last();
    EXPECT_EQ(stream->RecordPos(), rows - 1);
    EXPECT_FALSE(stream->Eof());
    stream->Next();
    EXPECT_TRUE(stream->Eof());
    EXPECT_TRUE(stream->EmptyLine());
    stream->First();
    stream->Prev();
    EXPECT_FALSE(stream->Bof());
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("Name"));
    stream->Prev();
    EXPECT_TRUE(stream->Bof());
}

// Before Open only RecordCount answers, and it answers -1. Each of the other cursor calls must
// throw EADEError with the missing-OPEN message, whose definition name is empty here.
TEST(XLSStream, EveryCursorOperationNeedsAnOpenWorkbook) {
    auto stream = TImportStream::Create<TXLSStream>();
    EXPECT_EQ(stream->RecordCount(), -1);
    const QString message =
        QStringLiteral("Fehler in der Importdefinition \"\": Fehlender Aufruf der Methode OPEN.");
    const std::vector<std::function<void()>> operations = {
        [&] { stream->First(); },     [&] { stream->Next(); }, [&] { stream->Prev(); },
        [&] { stream->Last(); },      [&] { stream->Bof(); },  [&] { stream->Eof(); },
        [&] { stream->RecordPos(); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const EADEError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// Each case writes its stream under streamName into the same crafted.xls, overwriting the previous
// case. Cases with an error only check that the message contains that text; the others compare
// every record read.
TEST(XLSStream, CraftedWorkbooks) {
    const QByteArray cp850 = Record(0x0042, U16(850));
    // A shared-string table whose one string is "Ort". The out-of-order case reads index 0 from
    // it, and the "index past the table" case asks for index 1, which lies beyond it.
    const QByteArray sst = Record(0x00FC, U32(2) + U32(1) + QByteArray("\x03\x00\x00Ort", 6));
    // The BIFF5 case expects its byte text to be read in the code page from the cp850 record and
    // its number record printed as "1067". It also expects two RK values: an integer shifted left
    // by two with flag 2, giving "80331", and the high half of 1.0 flagged 1 for division by 100,
    // giving "0,01". The formula case expects rows padded to three columns, the cell written twice
    // at row 2 to appear once as "Ort", and formula results as a string, a boolean and an error
    // text.
    struct Case {
        const char *name;
        // "Book" for 0x0500 workbooks and "Workbook" for 0x0600 ones. "Daten" is neither, which
        // the last case expects to be refused.
        const char *streamName;
        QByteArray stream;
        std::vector<QStringList> records; // empty when an error is expected
        // Text expected inside the exception message, or nullptr for cases that must open.
        const char *error;
    } cases[] = {
        {"BIFF5 texts in the workbook's code page",
         "Book",
         Workbook(0x0500, cp850,
                  Record(0x0204, Cell(0, 0, U16(6) + QByteArray("M\x81ller", 6))) +
                      Record(0x0203, Cell(0, 1, F64(1067))) +
                      Record(0x027E, Cell(1, 0, U32((80331u << 2) | 2))) +
                      Record(0x027E, Cell(1, 1, U32(0x3FF00000u | 1)))),
         {{"Müller", "1067"}, {"80331", "0,01"}},
         nullptr},
        {"formula results, multiple cells, cells out of order",
         "Workbook",
         Workbook(
             0x0600, sst,
             Record(0x00BD, U16(1) + U16(0) + U16(15) + U32((7u << 2) | 2) + U16(15) + U32((8u << 2) | 2) +
                                U16(15) + U32((9u << 2) | 2) + U16(2)) +
                 Record(0x0006,
                        Cell(0, 0, QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + QByteArray(6, 0))) +
                 Record(0x04BC, QByteArray(8, 0)) +
                 Record(0x0207, U16(3) + QByteArray("\x00"
                                                    "abc",
                                                    4)) +
                 Record(0x0006,
                        Cell(0, 1, QByteArray("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8) + QByteArray(6, 0))) +
                 Record(0x0205, Cell(0, 2, QByteArray("\x07\x01", 2))) + Record(0x00FD, Cell(2, 1, U32(0))) +
                 Record(0x00FD, Cell(2, 1, U32(0)))),
         {{"abc", "WAHR", "#DIV/0!"}, {"7", "8", "9"}, {"", "Ort", ""}},
         nullptr},
        {"encrypted",
         "Workbook",
         Workbook(0x0600, Record(0x002F, QByteArray(54, 0)), {}),
         {},
         "verschlüsselt"},
        {"shared string index past the table",
         "Workbook",
         Workbook(0x0600, sst, Record(0x00FD, Cell(0, 0, U32(1)))),
         {},
         "beschädigt"},
        {"string longer than its record",
         "Workbook",
         Workbook(0x0600, {},
                  Record(0x0204, Cell(0, 0,
                                      U16(500) + QByteArray("\x00"
                                                            "ab",
                                                            3)))),
         {},
         "beschädigt"},
        {"column beyond the format",
         "Workbook",
         Workbook(0x0600, {}, Record(0x0203, U16(0) + U16(300) + U16(15) + F64(1))),
         {},
         "beschädigt"},
        {"older format", "Book", Record(0x0809, U16(0x0400) + U16(5)), {}, "älteres Format"},
        {"no workbook stream", "Daten", Record(0x0809, U16(0x0600) + U16(5)), {}, "keine Excel-Arbeitsmappe"},
    };
    FixtureDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.Path(QStringLiteral("crafted.xls"));
        // Wraps the raw BIFF bytes as the named stream of an OLE2 file, so Open sees them as it
        // would a saved workbook.
        WriteOle2File(path, c.streamName, c.stream);
        if (c.error) {
            try {
                // The returned stream is discarded; only whether Open throws matters here.
                OpenXLS(path, false);
                ADD_FAILURE() << "no error";
            } catch (const EADEError &e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.what();
            }
            continue;
        }
        auto stream = OpenXLS(path, false);
        EXPECT_EQ(ReadContent(*stream).records, c.records);
    }
}

// A missing file, a semicolon-separated text file and an empty file must all fail inside Open. A
// failed Open must also leave the stream unopened, so RecordCount still gives -1 afterwards.
TEST(XLSStream, FilesThatAreNoWorkbook) {
    FixtureDir dir;
    const struct {
        QString path;
        const char *error;
    } cases[] = {
        {dir.Path(QStringLiteral("fehlt.xls")), "wurde nicht gefunden"},
        {dir.Write(QStringLiteral("text.xls"), "Name;Ort\r\nMüller;Köln\r\n"), "keine Excel-Arbeitsmappe"},
        {dir.Write(QStringLiteral("leer.xls"), {}), "keine Excel-Arbeitsmappe"},
    };
    for (const auto &c : cases) {
        auto stream = TImportStream::Create<TXLSStream>();
        try {
            stream->Open(FileItem(c.path));
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const EADEError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.what();
        }
        EXPECT_EQ(stream->RecordCount(), -1);
    }
}

TEST(XLSStream, RegisteredForXls) {
    // The extension is matched regardless of case, since the upper-case ".XLS" path resolves to
    // TXLSStream.
    EXPECT_STREQ(GetImportClass(QStringLiteral("/daten/Adressen.XLS"))->ClassName, TXLSStream::kClassName);
}

// A format counts as a date only through date or time codes outside quotes and brackets. A locale
// prefix such as "[$-407]" and elapsed hours "[h]" still count. A colour tag, a quoted "d", the
// empty format and a date code only in the second section do not. Built-in ids 14 and 22 are
// dates; 0 and 49 are not.
TEST(XLSNumberFormat, DateFormats) {
    const struct {
        const char *format;
        bool date;
    } cases[] = {
        {"dd/mm/yy", true},   {"yyyy-mm-dd", true}, {"m-y", true},    {"dd.mm.yyyy", true},
        {"M/D/YY", true},     {"h:mm", true},       {"[h]:mm", true}, {"[$-407]dd.mm.yyyy", true},
        {"General", false},   {"0.00", false},      {"@", false},     {"#,##0 \"Tage\"", false},
        {"[Red]0;-0", false}, {"\"d\"0", false},    {"", false},      {"0;dd.mm.yy", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsDateNumberFormat(QString::fromUtf8(c.format)), c.date) << c.format;
    EXPECT_TRUE(IsDateNumberFormat(BuiltInNumberFormat(14)));
    EXPECT_TRUE(IsDateNumberFormat(BuiltInNumberFormat(22)));
    EXPECT_FALSE(IsDateNumberFormat(BuiltInNumberFormat(0)));
    EXPECT_FALSE(IsDateNumberFormat(BuiltInNumberFormat(49)));
}

// Numbers print with a decimal comma, at most 15 significant digits and no exponent, so 1/3
// becomes "0,333333333333333". Dates print as dd.mm.yyyy, with the time added whenever the value
// has a fraction, so a fraction that rounds up to a whole day prints the next date at 00:00:00.
// The 1904 system is 1462 days ahead: 42369 + 1462 = 43831, and both give 01.01.2020. Serial 61 is
// 01.03.1900, so serial 60 stands for the nonexistent 29 February. A negative date serial falls
// back to plain number text.
TEST(XLSNumberFormat, CellTexts) {
    const struct {
        double value;
        bool date;
        bool is1904;
        const char *text;
    } cases[] = {
        {1067, false, false, "1067"},
        {491234567890.0, false, false, "491234567890"},
        {3.25, false, false, "3,25"},
        {1.0 / 3, false, false, "0,333333333333333"},
        {-4.5, false, false, "-4,5"},
        {43831, true, false, "01.01.2020"},
        {43831 + 0.5208333333, true, false, "01.01.2020 12:30:00"},
        {43831 + 0.9999999999, true, false, "02.01.2020 00:00:00"},
        {42369, true, true, "01.01.2020"},
        {1, true, false, "01.01.1900"},
        {61, true, false, "01.03.1900"},
        {-1, true, false, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.date ? DateCellText(c.value, c.is1904) : NumberCellText(c.value),
                  QString::fromUtf8(c.text))
            << c.value;
}
