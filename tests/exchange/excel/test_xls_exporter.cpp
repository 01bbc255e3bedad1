/*
 * Tests the XLS and XLSX exporter end to end. Small datasets are exported and read back in up to
 * three ways: through a Python script that emits JSON, through FreeXL, and through the project's
 * own XLS import. The cells are compared as type and value pairs. Export runs OpenExporter (Open,
 * Prepare, then optional column changes), WriteAll and Close in that order. The failure tests call
 * these steps one by one, so they can check what a throw or a plain destruction leaves on disk.
 * The cases cover cell typing, escape-like texts, large content, header settings, format limits,
 * unwritable targets, a full disk, saving on destruction, number detection and registration.
 */
#include "dataset_stub.h"
#include "excel/ade_xls_exporter.h"
#include "excel/biff8_writer.h"
#include "excel/xls_stream.h"
#include "excel/xlsx_writer.h"
#include "fixture_files.h"
#include "python_script.h"
#include "stream_reading.h"
#include "streams/export_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <freexl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Numbers of non-text columns come as German texts, as the store gives them.
class TGermanDataset : public TDatasetStub {
public:
    using TDatasetStub::TDatasetStub;
    // A German locale reads "3,5" as 3.5. A text it cannot parse gives 0.
    double FieldAsFloat(int aField) const override {
        return QLocale(QLocale::German).toDouble(FieldAsString(aField));
    }
};

struct Cell {
    QString type;
    QString value;
    // The defaulted equality lets whole Rows values be compared with EXPECT_EQ.
    bool operator==(const Cell &) const = default;
};
using Rows = std::vector<std::vector<Cell>>;

// gtest finds this overload when it prints failing cells. The value is cut to 40 characters, so
// very long texts keep the messages short.
void PrintTo(const Cell &aCell, std::ostream *aOut) {
    *aOut << aCell.type.toStdString() << ":" << aCell.value.left(40).toStdString();
}

// The cells of the first sheet as xlrd (.xls) or openpyxl (.xlsx) reads them;
// numbers as their shortest decimal text.
Rows ReadBack(const QString &aPath) {
    // The script's output is a JSON array of rows, and each cell is a [type, value] pair. Output
    // that does not parse gives an empty array and so no rows.
    const QJsonArray json =
        QJsonDocument::fromJson(
            RunPythonScript(QStringLiteral(VETAK_TEST_SOURCE_DIR "/excel/read_workbook.py"), {aPath}))
            .array();
    Rows rows;
    for (const QJsonValue &row : json) {
        rows.emplace_back();
        for (const QJsonValue &cell : row.toArray()) {
            const QJsonArray pair = cell.toArray();
            const QJsonValue value = pair.at(1);
            // With 17 significant digits a double prints in a form that reads back to the same
            // value. For example, 3.5 prints as "3.5" and 2.0000001 prints as
            // "2.0000000999999998".
            rows.back().push_back({pair.at(0).toString(), value.isDouble()
                                                              ? QString::number(value.toDouble(), 'g', 17)
                                                              : value.toString()});
        }
        // Trailing empty cells are padding of the readers, not cells.
        while (!rows.back().empty() && rows.back().back().type == QLatin1String("empty"))
            rows.back().pop_back();
    }
    // Trailing empty rows are dropped too, so a workbook that holds nothing compares equal to
    // Rows{}.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

// The same cells through FreeXL: "number" or "text" and the value.
Rows ReadWithFreeXL(const QString &aPath) {
    // If the open fails, the result is one marker row instead of no rows. That way it can never
    // equal an expected empty workbook.
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(aPath).constData(), &handle) != FREEXL_OK)
        return {{{QStringLiteral("freexl_open failed"), {}}}};
    Rows rows;
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &rowCount, &colCount) == FREEXL_OK) {
        for (unsigned int r = 0; r < rowCount; ++r) {
            rows.emplace_back();
            for (unsigned short c = 0; c < colCount; ++c) {
                FreeXL_CellValue value;
                freexl_get_cell_value(handle, r, c, &value);
                switch (value.type) {
                case FREEXL_CELL_INT:
                    // Integer cells print as plain digits, which is the same text the 'g', 17 form
                    // gives for whole doubles.
                    rows.back().push_back({QStringLiteral("number"), QString::number(value.value.int_value)});
                    break;
                case FREEXL_CELL_DOUBLE:
                    rows.back().push_back(
                        {QStringLiteral("number"), QString::number(value.value.double_value, 'g', 17)});
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    rows.back().push_back(
                        {QStringLiteral("text"), QString::fromUtf8(value.value.text_value)});
                    break;
                // Any other type, blanks included, counts as empty and is trimmed when it ends a
                // row.
                default:
                    rows.back().push_back({QStringLiteral("empty"), QString()});
                }
            }
            while (!rows.back().empty() && rows.back().back().type == QLatin1String("empty"))
                rows.back().pop_back();
        }
    }
    // The handle is closed even when the worksheet cannot be selected or measured.
    freexl_close(handle);
    return rows;
}

Cell Text(const QString &aValue) {
    return {QStringLiteral("text"), aValue};
}
Cell Number(const char *aValue, bool aXlsx) {
    // The .xlsx reader adds the cell's number format after a colon. The .xls reader gives only
    // "number".
    return {aXlsx ? QStringLiteral("number:General") : QStringLiteral("number"), QString::fromUtf8(aValue)};
}
Cell Empty() {
    return {QStringLiteral("empty"), QString()};
}

// Opens an exporter on aPath, prepares it for aData and lets aSetUp adjust
// the columns; the caller writes and closes.
std::unique_ptr<TExportStream> OpenExporter(const QString &aPath, IExchangeDataset &aData,
                                            const std::function<void(TExportStream &)> &aSetUp = {}) {
    auto exporter = CreateExportStream(aPath);
    exporter->Open(FileItem(aPath));
    exporter->Prepare(&aData);
    if (aSetUp)
        aSetUp(*exporter);
    return exporter;
}

void WriteAll(TExportStream &aExporter, TDatasetStub &aData) {
    for (aData.MoveTo(0); !aData.Eof(); aData.Next())
        aExporter.WriteRecord(&aData);
}

void Export(const QString &aPath, TDatasetStub &aData,
            const std::function<void(TExportStream &)> &aSetUp = {}) {
    auto exporter = OpenExporter(aPath, aData, aSetUp);
    WriteAll(*exporter, aData);
    exporter->Close();
}

QByteArray FileBytes(const QString &aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FolderEntries(const QString &aPath) {
    return QDir(aPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each loop over these formats runs the same case once as .xls and once as .xlsx.
const char *const cFormats[] = {"xls", "xlsx"};

} // namespace

TEST(XLSExporter, CellTypeFollowsColumnKindAndText) {
    TGermanDataset data({{"Ganzzahl", 10, TDatasetFieldKind::Integer},
                         {"Gleitkomma", 10, TDatasetFieldKind::Float},
                         {"Text", 10, TDatasetFieldKind::Text}},
                        {{"42", "3,5", "123"},
                         {"0", "0,25", "Köln"},
                         {"-5", "", "€ 5"},
                         {"0815", "1.200", ""},
                         {"1 200", "+3", "0"},
                         {"3000000000", "2,0000001", ""}});
    FixtureDir dir;
    for (const char *suffix : cFormats) {
        SCOPED_TRACE(suffix);
        const bool xlsx = QLatin1String(suffix) == QLatin1String("xlsx");
        const QString path = dir.Path(QStringLiteral("typen.%1").arg(suffix));
        Export(path, data);
        // A number cell comes only from an Integer or Float column whose text passes the number
        // rule. So "0", "0815", "0,25", "1.200" and "+3" stay text, and the Text column's "123"
        // stays text as well. The empty Float cell stays an empty cell inside its row. Empty cells
        // at the end of a row are trimmed, which is why two rows are shorter.
        const Rows expected = {
            {Text("Ganzzahl"), Text("Gleitkomma"), Text("Text")},
            {Number("42", xlsx), Number("3.5", xlsx), Text("123")},
            {Text("0"), Text("0,25"), Text("Köln")},
            {Text("-5"), Empty(), Text("€ 5")},
            {Text("0815"), Text("1.200")},
            {Text("1 200"), Text("+3"), Text("0")},
            {Number("3000000000", xlsx), Number("2.0000000999999998", xlsx)},
        };
        EXPECT_EQ(ReadBack(path), expected);
        if (!xlsx) {
            Rows plain = expected;
            for (auto &row : plain)
                for (Cell &cell : row)
                    cell.type = cell.type.section(u':', 0, 0);
            EXPECT_EQ(ReadWithFreeXL(path), plain);
            EXPECT_TRUE(FileBytes(path).startsWith("\xD0\xCF\x11\xE0"));
        } else {
            EXPECT_TRUE(FileBytes(path).startsWith("PK"));
        }
    }
}

// Texts that look like Excel's "_xHHHH_" form of a character beside the
// characters written in it: each reads back as written, and each pair
// distinct. Lone surrogate halves only in .xlsx: a .xls reader decodes its
// strings strictly.
TEST(XLSExporter, TextsLikeExcelsEscapesReadBackAsWritten) {
    // A single high surrogate with no low half after it.
    const QString lone = QString(QChar(0xD800));
    const QStringList texts = {"a\rb",          "a_x000D_b", "a\x01b",      "a_x0001_b",      "_x005F_",
                               "_x005F_x000D_", "_x00_",     "_x000d_",     "_X000D_",        "_xabcd_",
                               "_xABCD",        "__x0041_",  "_x0041\r",    "_x0041\x1F",     "_x0041_\r",
                               "_x12G4_",       "_",         "x_",          "\t\nTab & <LF>", "😀 _x0041_ 😀",
                               "_x0041" + lone, lone + "b",  "\uFFFF\uFFFE"};
    FixtureDir dir;
    for (const char *suffix : cFormats) {
        SCOPED_TRACE(suffix);
        const bool xlsx = QLatin1String(suffix) == QLatin1String("xlsx");
        const QString path = dir.Path(QStringLiteral("escapes.%1").arg(suffix));
        std::vector<std::vector<QVariant>> written;
        for (const QString &text : texts)
            if (xlsx || !text.contains(lone))
                written.push_back({text});
        TDatasetStub data({{"Text"}}, written);
        Export(path, data);
        const Rows read = ReadBack(path);
        // The extra row is the header.
        ASSERT_EQ(read.size(), written.size() + 1);
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(read[i + 1], std::vector<Cell>{Text(written[i][0].toString())}) << i;
    }
}

TEST(XLSExporter, ManyAndLongTextsReadBackWhole) {
    std::vector<std::vector<QVariant>> rows;
    // Every seventh row has an empty Name, so that row reads back with one cell (checked below).
    for (int i = 0; i < 5000; ++i)
        rows.push_back(
            {QStringLiteral("Straße Nr. %1 in Grünwald €").arg(i), i % 7 == 0 ? QString() : "Müller"});
    // A 10000-character text with a € in the middle of the ä characters.
    rows.push_back({QString(10000, u'ä').replace(5000, 1, u'€'), QStringLiteral("Ende")});
    TDatasetStub data({{"Adresse"}, {"Name"}}, rows);
    FixtureDir dir;
    for (const char *suffix : cFormats) {
        SCOPED_TRACE(suffix);
        const QString path = dir.Path(QStringLiteral("lang.%1").arg(suffix));
        Export(path, data);
        const Rows read = ReadBack(path);
        ASSERT_EQ(read.size(), rows.size() + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(read[i + 1].at(0).value, rows[i][0].toString()) << i;
            ASSERT_EQ(read[i + 1].size(), rows[i][1].toString().isEmpty() ? 1u : 2u) << i;
        }
        if (QLatin1String(suffix) != QLatin1String("xls"))
            continue;
        // FreeXL 1.0.6 refuses any workbook with a string over three records
        // (xlwt's too), so it reads the file without the long string.
        std::vector<std::vector<QVariant>> shortRows(rows.begin(), rows.end() - 1);
        TDatasetStub shortData({{"Adresse"}, {"Name"}}, shortRows);
        const QString shortPath = dir.Path(QStringLiteral("kurz.xls"));
        Export(shortPath, shortData);
        EXPECT_EQ(ReadWithFreeXL(shortPath), ReadBack(shortPath));
        // And through our own import, which reads the shared strings over
        // their CONTINUE records.
        auto stream = TImportStream::Create<TXLSStream>();
        // With HEADER=Y the first row is taken as the header, so the records are only the data
        // rows.
        stream->Open(FileItem(path) + QStringLiteral("/HEADER=Y"));
        const StreamContent content = ReadContent(*stream);
        ASSERT_EQ(content.records.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(content.records[i], (QStringList{rows[i][0].toString(), rows[i][1].toString()})) << i;
    }
}

// A sheet of some megabytes goes into the file in several pieces; texts that
// repeat across them and cells cut at their borders read back whole.
TEST(XLSExporter, LargeXlsxSheetReadsBackWhole) {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({QStringLiteral("Zeile %1: Müller & Söhne <GmbH> 😀 ").arg(i).repeated(1 + i % 40),
                        QString::number(i)});
    TDatasetStub data({{"Text"}, {"Nummer"}}, rows);
    FixtureDir dir;
    const QString path = dir.Path(QStringLiteral("gross.xlsx"));
    Export(path, data);
    // This makes sure the sheet is large enough for the case the test means to cover.
    ASSERT_GT(QFileInfo(path).size(), 100000);
    const Rows read = ReadBack(path);
    ASSERT_EQ(read.size(), rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(read[i + 1], (std::vector<Cell>{Text(rows[i][0].toString()), Text(rows[i][1].toString())}))
            << i;
}

TEST(XLSExporter, HeaderLabelsAndColumns) {
    TDatasetStub data({{"Name", 10, TDatasetFieldKind::Text, true, "NAME"},
                       {"Intern", 10, TDatasetFieldKind::Text},
                       {"Ort", 10, TDatasetFieldKind::Text},
                       {"PLZ", 10, TDatasetFieldKind::Text}},
                      {{"Müller", "x", "Köln", "50667"}});
    FixtureDir dir;
    for (const char *suffix : cFormats) {
        SCOPED_TRACE(suffix);
        const QString path = dir.Path(QStringLiteral("spalten.%1").arg(suffix));
        Export(path, data, [](TExportStream &aExporter) {
            aExporter.GetField(1)->SetIgnore(true);
            aExporter.GetField(2)->SetAliasLabel(QStringLiteral("Stadt"));
            aExporter.GetField(0)->SetDataColumn(-1); // a column without a dataset column
        });
        // An ignored field leaves no column behind. A field without a data column keeps its
        // position, but both its header and its cells stay empty.
        EXPECT_EQ(ReadBack(path),
                  (Rows{{Empty(), Text("Stadt"), Text("PLZ")}, {Empty(), Text("Köln"), Text("50667")}}));
    }
}

TEST(XLSExporter, NoRowsGiveAnEmptyWorkbook) {
    TDatasetStub data({{"Name"}}, {});
    FixtureDir dir;
    for (const char *suffix : cFormats) {
        const QString path = dir.Path(QStringLiteral("leer.%1").arg(suffix));
        Export(path, data);
        // With no data rows not even the header row is written.
        EXPECT_EQ(ReadBack(path), Rows{}) << suffix;
    }
    EXPECT_EQ(ReadWithFreeXL(dir.Path(QStringLiteral("leer.xls"))), Rows{});
}

TEST(XLSExporter, FailuresLeaveTheEarlierFile) {
    // 65,536 data rows plus the header row go one row over the limit. The other datasets go one
    // over as well: 257 columns, 16,385 columns, and 32,768 characters in a cell.
    std::vector<std::vector<QVariant>> many(65536, {QStringLiteral("x")});
    TDatasetStub tooManyRows({{"A"}}, many);
    std::vector<TStubField> wide(257, TStubField{"Spalte"});
    TDatasetStub tooManyColumns(wide, {std::vector<QVariant>(257, QStringLiteral("x"))});
    TDatasetStub tooLong({{"A"}}, {{QString(32768, u'x')}});
    std::vector<TStubField> wider(16385, TStubField{"Spalte"});
    TDatasetStub tooWideForXlsx(wider, {std::vector<QVariant>(16385, QStringLiteral("x"))});
    const struct {
        const char *name;
        const char *suffix;
        TDatasetStub *data;
        const char *error;
    } cases[] = {
        {"65,536 rows after the header", "xls", &tooManyRows, "fasst höchstens 65.536 Zeilen"},
        {"257 columns", "xls", &tooManyColumns, "fasst höchstens 256 Spalten"},
        {"16,385 columns", "xlsx", &tooWideForXlsx, "fasst höchstens 16.384 Spalten"},
        {"a cell of 32,768 characters", "xls", &tooLong, "32.767 Zeichen"},
        {"a cell of 32,768 characters", "xlsx", &tooLong, "32.767 Zeichen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.suffix);
        FixtureDir dir;
        const QString path = dir.Write(QStringLiteral("alt.%1").arg(c.suffix), "frühere Datei");
        auto exporter = OpenExporter(path, *c.data);
        try {
            WriteAll(*exporter, *c.data);
            ADD_FAILURE() << "no error";
        } catch (const EADEError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.what();
        }
        // Closed or only destroyed: nothing is saved after the failure.
        if (&c != &cases[0]) {
            EXPECT_THROW(exporter->Close(), EADEError);
        }
        EXPECT_NO_THROW(exporter.reset());
        EXPECT_EQ(FileBytes(path), QByteArray("frühere Datei"));
        // The old file keeps its bytes, and no other file is left in the folder.
        EXPECT_EQ(FolderEntries(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()});
    }
}

TEST(XLSExporter, TargetsThatCannotBeWritten) {
    FixtureDir dir;
    QDir(dir.Path(QString())).mkdir(QStringLiteral("ordner.xls"));
    const QString readOnly = dir.Write(QStringLiteral("schreibgeschützt.xlsx"), "alt");
    // With only the owner's read permission, the file cannot be opened for writing except by root.
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    struct Case {
        const char *name;
        QString descriptor;
        const char *error;
    };
    std::vector<Case> cases = {
        {"no file", QStringLiteral("FILE="), "Es ist keine Exportdatei angegeben!"},
        {"missing folder", FileItem(dir.Path(QStringLiteral("fehlt/a.xls"))), "kann nicht erstellt werden"},
        {"a folder", FileItem(dir.Path(QStringLiteral("ordner.xls"))), "kann nicht erstellt werden"},
    };
    // root may write a read-only file; the case means nothing then.
    if (geteuid() != 0)
        cases.push_back({"read-only file", FileItem(readOnly), "kann nicht erstellt werden"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto exporter = TExportStream::Create<TADEXLSExporter>();
        try {
            exporter->Open(c.descriptor);
            ADD_FAILURE() << "no error";
        } catch (const EADEError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.what();
        }
        // Close after a failed Open must not throw.
        EXPECT_NO_THROW(exporter->Close());
    }
    // The failed attempt leaves the read-only file unchanged.
    EXPECT_EQ(FileBytes(readOnly), QByteArray("alt"));
}

TEST(XLSExporter, AFullDiskNamesTheChosenFileAndTheReasonInGerman) {
    // /dev/full takes no byte and says why, as a disk that has filled up.
    const struct {
        const char *name;
        std::function<std::unique_ptr<TWorkbookWriter>()> writer;
    } cases[] = {
        {"xls", [] { return std::make_unique<TBiff8Writer>("/dev/full", "/daten/liste.xls"); }},
        {"xlsx", [] { return std::make_unique<TXLSXWriter>("/dev/full", "/daten/liste.xlsx"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TWorkbookWriter> writer = c.writer();
        for (int row = 0; row < 2000; ++row)
            writer->WriteText(row, 0, QStringLiteral("Müller %1").arg(row));
        try {
            // On Linux every write to /dev/full fails with ENOSPC. The message must name the
            // second path and give the German text for that reason.
            writer->Save();
            ADD_FAILURE() << "no error";
        } catch (const EADEError &e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Die Excel-Datei \"/daten/liste.%1\" kann nicht geschrieben werden: Auf dem "
                               "Datenträger ist kein Speicherplatz mehr frei.")
                    .arg(QString::fromLatin1(c.name)));
        }
    }
}

TEST(XLSExporter, DestructionSavesAndReplaces) {
    TDatasetStub data({{"Name"}}, {{"Müller"}});
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("alt.xls"), "alt");
    {
        auto exporter = OpenExporter(path, data);
        WriteAll(*exporter, data);
        EXPECT_EQ(FileBytes(path), QByteArray("alt")); // nothing is written before Close
    }
    // Only the destructor ran, and it saved the workbook over the old file.
    EXPECT_EQ(ReadBack(path), (Rows{{Text("Name")}, {Text("Müller")}}));
    // No temporary file is left beside the replaced one.
    EXPECT_EQ(FolderEntries(dir.Path(QString())), QStringList{"alt.xls"});
}

TEST(XLSExporter, NumberTexts) {
    const struct {
        const char *text;
        bool number;
    } cases[] = {
        {"42", true},
        {"3,5", true},
        {",5", true},
        {"1E5", true},
        {"12,", true},
        {"0", false},
        {"0815", false},
        {"0,25", false},
        {"-5", false},
        {"+5", false},
        {"1 200", false},
        {"1.200", false},
        {"3.5", false},
        {"1E", false},
        {"", false},
        {"12a", false},
        {",", false},
        {"1E+5", false},
        {"99999999999999999999", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TADEXLSExporter::IsNumberText(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(XLSExporter, RegisteredForXlsAndXlsx) {
    // The upper-case "B.XLSX" must resolve too, so the lookup must not depend on the case of the
    // suffix.
    for (const char *name : {"a.xls", "B.XLSX"})
        EXPECT_STREQ(GetExportClass(QString::fromUtf8(name))->ClassName, TADEXLSExporter::kClassName);
}
