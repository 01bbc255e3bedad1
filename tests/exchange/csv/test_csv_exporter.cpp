/*
 * Tests the export side: which exporter a file name selects, how export columns map to dataset
 * fields and hold values as text, the exact bytes the CSV exporter writes for each descriptor
 * option, the warnings it gives for values that would not read back, a round trip through the
 * import, and how opening and writing fail. The Export helper drives the order the exporter needs:
 * Open with a descriptor that carries the file name, Prepare with the dataset, optional column
 * changes, one WriteRecord per row, then Warnings and Close. After that the written file is read
 * back whole. Cases build their data with Addresses, whose columns come out as NAME, CITY and
 * COUNT.
 */
#include "csv/ade_csv_exporter.h"
#include "dataset_stub.h"
#include "disk_faults.h"
#include "excel/ade_xls_exporter.h"
#include "fixture_files.h"
#include "special_files.h"
#include "streams/export_format.h"
#include "streams/import_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A failed open is recorded as a test failure but does not stop the test. The caller then gets
// what readAll returns for the unopened file, so its own comparison fails too.
QByteArray ReadAll(const QString &aFilename) {
    QFile file(aFilename);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aFilename.toStdString();
    return file.readAll();
}

// The descriptor of the options with the file name put in ("/" doubled).
QString WithFile(const QString &aFilename, const QString &aOptions) {
    TDescriptorParser parser(aOptions);
    parser.SetFilename(aFilename);
    return parser.Descriptor();
}

// Three columns: a name, a city and a count held as text.
TDatasetStub Addresses(std::vector<std::vector<QVariant>> aRows) {
    // The first string of each column is its display name and the last is its field name. The
    // exporter names its columns and header after the last, as the header NAME;CITY;COUNT in the
    // cases below shows. Every value, the count included, is text, so zeros and leading zeros are
    // compared exactly as written.
    return TDatasetStub(
        {{QStringLiteral("Name"), 10, TDatasetFieldKind::Text, true, QStringLiteral("NAME")},
         {QStringLiteral("Ort"), 10, TDatasetFieldKind::Text, true, QStringLiteral("CITY")},
         {QStringLiteral("Anzahl"), 10, TDatasetFieldKind::Text, true, QStringLiteral("COUNT")}},
        std::move(aRows));
}

// Exports every row of the dataset; aSetUp may change the columns after
// Prepare. aWarnings, when given, receives what the exporter had to report.
QByteArray Export(const FixtureDir &aDir, const QString &aDescriptor, TDatasetStub &aData,
                  const std::function<void(TExportStream &)> &aSetUp = {}, QStringList *aWarnings = nullptr) {
    // Every call writes the same name, so a second export in the same FixtureDir replaces the
    // first. The round-trip test relies on this when it reopens export.csv.
    const QString filename = aDir.Path(QStringLiteral("export.csv"));
    std::unique_ptr<TExportStream> stream = CreateExportStream(filename);
    // CreateExportStream picks the exporter by the name alone. The file actually opened comes from
    // the descriptor, so both must name the same path.
    stream->Open(WithFile(filename, aDescriptor));
    stream->Prepare(&aData);
    // aSetUp runs after Prepare because Prepare rebuilds the column list from the dataset, as the
    // end of ColumnsFollowTheDatasetAndAreFoundByName shows. Aliases or flags set earlier would be
    // thrown away.
    if (aSetUp)
        aSetUp(*stream);
    // Writes from the dataset's current row to its end and leaves the dataset at Eof, so a dataset
    // reused afterwards must be moved back first.
    for (; !aData.Eof(); aData.Next())
        stream->WriteRecord(&aData);
    // The warnings are taken while the stream is still open, before Close.
    if (aWarnings)
        *aWarnings = stream->Warnings();
    stream->Close();
    // The file is read only after Close, so the comparison sees everything the exporter wrote.
    return ReadAll(filename);
}

// %1 is the count with its verb and %2 the verb for the rest of the sentence, singular or plural.
// One value gives arg("1 Wert enthält", "steht"); three give arg("3 Werte enthalten", "stehen").
const QString cUnquoted = QStringLiteral(
    "Warnung: %1 das Feldtrennzeichen oder einen Zeilenumbruch und %2 ohne Texterkennungszeichen in der "
    "Datei; beim Einlesen verschieben sich dort die Spalten.");
// %1 is the count of missing characters, %2 the charset name from the descriptor, %3 the matching
// verb and %4 the characters. A single character stands alone, as the euro does in the MS-DOS
// case. Several are listed after "z. B." in the order met, as "Ł ź Ő 😀 ł" in the Windows case.
const QString cUnencodable =
    QStringLiteral("Warnung: %1 im Zeichensatz \"%2\" und %3 als \"?\" geschrieben (%4).");

} // namespace

// Each name must give the same class through GetExportClass. When built through
// CreateExportStream, it must also give an object that is a CSV exporter exactly when the expected
// class is the CSV one. Names without a known extension fall to CSV, including the empty name and
// a bare folder mask. A .pdf is refused, both in a plain name and in a masked one.
TEST(ExportFormats, ChoosesTheExporterByExtension) {
    const TExportClass csv = ExportClassOf<TADECSVExporter>();
    const TExportClass xls = ExportClassOf<TADEXLSExporter>();
    struct TCase {
        const char *Filename;
        TExportClass Expected; // nullptr: not supported
    };
    const TCase cases[] = {
        {"Export.CSV", csv},
        {"/home/anna/liste.dat", csv},
        {"\"/home/anna/liste.txt\"", csv},
        {"", csv},                       // taken as "*.txt"
        {"/home/anna/ohne_endung", csv}, // "*." found by containment in the first mask
        {"*.c", csv},
        {"/home/anna/Kunden*.csv", csv}, // a file name holding "*" is no mask
        {"Kunden*.xlsx", xls},
        {"/home/anna/*", csv},
        {"Kunden*.pdf", nullptr},
        {"liste.xls", xls},
        {"liste.xlsx", xls},
        {"protokoll.pdf", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Filename);
        const QString filename = QString::fromUtf8(c.Filename);
        if (c.Expected) {
            EXPECT_EQ(GetExportClass(filename), c.Expected);
            std::unique_ptr<TExportStream> stream = CreateExportStream(filename);
            EXPECT_EQ(dynamic_cast<TADECSVExporter *>(stream.get()) != nullptr, c.Expected == csv);
        } else {
            // An unsupported name must make CreateExportStream throw EADEError with this message;
            // returning normally is reported as a failure.
            try {
                CreateExportStream(filename);
                ADD_FAILURE() << "no error";
            } catch (const EADEError &error) {
                EXPECT_EQ(error.Message(), QStringLiteral("Dieses Exportformat wird nicht unterstützt!"));
            }
        }
    }
    // The filter alternates a description and its mask, separated by "|". The first mask, "*.*",
    // is the one an extensionless name matches by containment.
    EXPECT_EQ(GetExportFilter(),
              QStringLiteral("Alle Dateien(*.*)|*.*|Textdateien (*.txt)|*.txt|DAT - Dateien (*.dat)|"
                             "*.dat|CSV - Dateien (*.csv)|*.csv|Excel - Dateien (*.xls)|*.xls|"
                             "Excel 2007 - Dateien (*.xlsx)|*.xlsx"));
    // The import side looks files up the same way.
    EXPECT_EQ(QString::fromUtf8(GetImportClass(QStringLiteral("Adressen.CSV"))->ClassName),
              QStringLiteral("TCVSTextStream"));
}

TEST(ExportFields, ColumnsFollowTheDatasetAndAreFoundByName) {
    FixtureDir dir;
    TDatasetStub data = Addresses({});
    std::unique_ptr<TExportStream> stream = CreateExportStream(QStringLiteral("x.csv"));
    // Prepare needs no open file, because the columns come from the dataset alone, in its order.
    stream->Prepare(&data);
    ASSERT_EQ(stream->FieldCount(), 3);
    // Fieldname and AliasLabel both start as the dataset's field name, and DataColumn is the index
    // of the dataset column.
    EXPECT_EQ(stream->GetField(1)->Fieldname(), QStringLiteral("CITY"));
    EXPECT_EQ(stream->GetField(1)->AliasLabel(), QStringLiteral("CITY"));
    EXPECT_EQ(stream->GetField(1)->DataColumn(), 1);
    // Lookups ignore case, so "city" and "Count" find CITY and COUNT. FieldByName throws for an
    // unknown name and puts that name in the message.
    EXPECT_TRUE(stream->FindField(QStringLiteral("city")));
    EXPECT_EQ(stream->FieldByName(QStringLiteral("Count")), stream->GetField(2));
    try {
        stream->FieldByName(QStringLiteral("PLZ"));
        ADD_FAILURE() << "no error";
    } catch (const EADEError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Das Feld 'PLZ' wurde nicht gefunden"));
    }
    // Indexes are checked: with three columns, index 3 throws rather than reading past the end.
    EXPECT_THROW(stream->GetField(3), EADEError);

    // Values kept as text, the text supplier only when assigned.
    TExportField *field = stream->GetField(0);
    // A float is stored as text with a comma as the decimal separator. So 1.5 reads back as "1,5",
    // both from AsString and from GetFieldText while no supplier is set.
    field->SetAsFloat(1.5);
    EXPECT_EQ(field->AsString(), QStringLiteral("1,5"));
    EXPECT_EQ(stream->GetFieldText(field), QStringLiteral("1,5"));
    // Once a supplier is set, GetFieldText returns the supplier's result instead of the stored
    // value. A null field gives an empty string.
    stream->SetOnGetText([](TExportField *aField) { return aField->Fieldname().toLower(); });
    EXPECT_EQ(stream->GetFieldText(field), QStringLiteral("name"));
    EXPECT_EQ(stream->GetFieldText(nullptr), QString());
    // Clearing the active record empties the values of its fields.
    stream->ActiveRecord()->Clear();
    EXPECT_EQ(field->AsString(), QString());
    // Type and size are fixed at ftString and 4096 whatever the dataset column says; the stub
    // declares size 10.
    EXPECT_EQ(stream->GetFieldType(QStringLiteral("NAME")), ftString);
    EXPECT_EQ(stream->GetFieldSize(QStringLiteral("NAME")), 4096);

    // Prepared anew, the columns are those of the new dataset only.
    TDatasetStub single({{QStringLiteral("Eins"), 10}}, {});
    // A second Prepare replaces the three columns instead of adding to them.
    stream->Prepare(&single);
    EXPECT_EQ(stream->FieldCount(), 1);
}

// A literal "?" in the data, as in "2?", is not counted as a missing character; in the MS-DOS case
// only the euro is counted.
TEST(CSVExporter, WritesBytesAsTheDescriptorAsksAndReportsWhatCannotReadBack) {
    struct TCase {
        const char *Name;
        const char *Descriptor;
        std::vector<std::vector<QVariant>> Rows;
        QByteArray Expected;
        QStringList Warnings;
    };
    const QString umlauts = QStringLiteral("Müller €");
    // The UTF-16 expectation passes its length, 50, because it holds zero bytes: 2 for the mark,
    // 17 characters × 2 for the header line and 7 × 2 for the row. In the no-qualifier case three
    // values are counted: one holds the delimiter ";" and two hold a line break (LF or CR). The
    // ",", tab and "|" in the third value are not counted. With no rows no header is written, so
    // HEADER=Y leaves a UTF-8 file with only its mark and a code-page file empty.
    const TCase cases[] = {
        {"UTF-8 with BOM, header names quoted like values, qualifier doubled",
         "HEADER=Y/FIELDCHAR=;/TEXTQUALIFIER=#34/CHARSET=UTF8",
         {{QStringLiteral("Sag \"Hallo\""), QStringLiteral("Köln;Süd\r\nPostfach"), QStringLiteral("0")}},
         QByteArray("\xEF\xBB\xBF\"NAME\";\"CITY\";\"COUNT\"\r\n\"Sag \"\"Hallo\"\"\";\"K\xC3\xB6ln;S\xC3\xBC"
                    "d\r\nPostfach\";\"0\"\r\n"),
         {}},
        {"apostrophe as qualifier, doubled inside",
         "FIELDCHAR=,/TEXTQUALIFIER='",
         {{QStringLiteral("O'Brien"), QStringLiteral("'s-Hertogenbosch"), QStringLiteral("\"")}},
         QByteArray("'O''Brien','''s-Hertogenbosch','\"'\r\n"),
         {}},
        {"UTF-16 little-endian with BOM",
         "HEADER=Y/FIELDCHAR=TAB/CHARSET=utf16",
         {{QStringLiteral("ü"), QStringLiteral("A"), QStringLiteral("1")}},
         QByteArray(
             "\xFF\xFEN\0A\0M\0E\0\t\0C\0I\0T\0Y\0\t\0C\0O\0U\0N\0T\0\r\0\n\0\xFC\0\t\0A\0\t\0001\0\r\0\n\0",
             50),
         {}},
        {"UTF-8 holds every character",
         "FIELDCHAR=,/CHARSET=UTF8",
         {{QStringLiteral("Ő"), QStringLiteral("ł"), QStringLiteral("😀")}},
         QByteArray("\xEF\xBB\xBF\xC5\x90,\xC5\x82,\xF0\x9F\x98\x80\r\n"),
         {}},
        {"MS-DOS writes code page 437 and counts the euro",
         "FIELDCHAR=,/CHARSET=MS-DOS",
         {{umlauts, QStringLiteral("Straße"), QStringLiteral("2?")}},
         QByteArray("M\x81ller ?,Stra\xE1"
                    "e,2?\r\n"),
         {cUnencodable.arg(QStringLiteral("1 Zeichen fehlt"), QStringLiteral("MS-DOS"),
                           QStringLiteral("wurde"), QStringLiteral("€"))}},
        {"Windows writes 1252 with the euro; an emoji is one character",
         "FIELDCHAR=,/CHARSET=Windows",
         {{umlauts, QStringLiteral("Łódź"), QStringLiteral("Őz 😀")},
          {umlauts, QStringLiteral("ł"), QString()}},
         QByteArray("M\xFCller \x80,?\xF3"
                    "d?,?z ?\r\nM\xFCller \x80,?,\r\n"),
         {cUnencodable.arg(QStringLiteral("5 Zeichen fehlen"), QStringLiteral("Windows"),
                           QStringLiteral("wurden"), QStringLiteral("z. B. Ł ź Ő 😀 ł"))}},
        {"no charset means 1252; no header without HEADER",
         "FIELDCHAR=|",
         {{QStringLiteral("ä"), QString(), QStringLiteral("3")}},
         QByteArray("\xE4||3\r\n"),
         {}},
        {"no qualifier: delimiter and line breaks in values counted, other separators not",
         "HEADER=Y/FIELDCHAR=;",
         {{QStringLiteral("Müller; Sohn"), QStringLiteral("Zeile\nZeile"), QStringLiteral("a,b\tc|d")},
          {QStringLiteral("x\ry"), QStringLiteral("Ort"), QStringLiteral("1")}},
         QByteArray("NAME;CITY;COUNT\r\nM\xFCller; Sohn;Zeile\nZeile;a,b\tc|d\r\nx\ry;Ort;1\r\n"),
         {cUnquoted.arg(QStringLiteral("3 Werte enthalten"), QStringLiteral("stehen"))}},
        {"RECORDCHAR=LF ends lines with LF alone",
         "HEADER=Y/RECORDCHAR=LF",
         {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
          {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}},
         QByteArray("NAME;CITY;COUNT\na;b;c\nd;e;f\n"),
         {}},
        {"RECORDCHAR=CR ends lines with CR LF",
         "RECORDCHAR=CR",
         {{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2")}},
         QByteArray("a;1;2\r\n"),
         {}},
        {"no rows: only the BOM", "HEADER=Y/CHARSET=UTF8", {}, QByteArray("\xEF\xBB\xBF"), {}},
        {"no rows, code page: empty", "HEADER=Y", {}, QByteArray(), {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new FixtureDir per case keeps one case's file from meeting the next.
        FixtureDir dir;
        TDatasetStub data = Addresses(c.Rows);
        QStringList warnings;
        // Comparing hex with spaces makes a mismatch show byte by byte.
        EXPECT_EQ(Export(dir, QString::fromUtf8(c.Descriptor), data, {}, &warnings).toHex(' ').toStdString(),
                  c.Expected.toHex(' ').toStdString());
        EXPECT_EQ(warnings, c.Warnings);
    }
}

// Header names go through the same checks as values. With "," as delimiter and no qualifier,
// "Name, Vorname" counts as one unquoted value. In the default charset, reported as Windows,
// "Łódź" loses two characters, Ł and ź, while ó is kept. The unquoted warning comes before the
// unencodable one.
TEST(CSVExporter, HeaderNamesAreCountedLikeValues) {
    FixtureDir dir;
    TDatasetStub data = Addresses({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
    QStringList warnings;
    const QByteArray written = Export(
        dir, QStringLiteral("HEADER=Y/FIELDCHAR=,"), data,
        [](TExportStream &aStream) {
            aStream.FieldByName(QStringLiteral("NAME"))->SetAliasLabel(QStringLiteral("Name, Vorname"));
            aStream.FieldByName(QStringLiteral("CITY"))->SetAliasLabel(QStringLiteral("Łódź"));
        },
        &warnings);
    EXPECT_EQ(written, QByteArray("Name, Vorname,?\xF3"
                                  "d?,COUNT\r\na,b,c\r\n"));
    EXPECT_EQ(warnings,
              QStringList({cUnquoted.arg(QStringLiteral("1 Wert enthält"), QStringLiteral("steht")),
                           cUnencodable.arg(QStringLiteral("2 Zeichen fehlen"), QStringLiteral("Windows"),
                                            QStringLiteral("wurden"), QStringLiteral("z. B. Ł ź"))}));
}

// SetExportZeroAsNull empties only the exact text "0"; "00" and "0,0" are written as they are. The
// emptied value is still written between qualifiers. The ignored CITY leaves both the header and
// every row, and the delimiter defaults to ";".
TEST(CSVExporter, ColumnsCanBeRenamedLeftOutAndWriteZeroAsEmpty) {
    FixtureDir dir;
    TDatasetStub data = Addresses({{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("0")},
                                   {QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("00")},
                                   {QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("0,0")}});
    const QByteArray written =
        Export(dir, QStringLiteral("HEADER=Y/TEXTQUALIFIER=#34"), data, [](TExportStream &aStream) {
            aStream.FieldByName(QStringLiteral("NAME"))->SetAliasLabel(QStringLiteral("Nachname"));
            aStream.FieldByName(QStringLiteral("CITY"))->SetIgnore(true);
            aStream.FieldByName(QStringLiteral("COUNT"))->SetExportZeroAsNull(true);
        });
    EXPECT_EQ(written,
              QByteArray("\"Nachname\";\"COUNT\"\r\n\"A\";\"\"\r\n\"B\";\"00\"\r\n\"C\";\"0,0\"\r\n"));
}

// For each charset, a file written with a ";" delimiter and a double-quote qualifier must read
// back through the import with the same descriptor. The header alias holding ";" becomes the field
// name. The delimiter, CR LF and LF inside values, an empty value and leading zeros all survive.
// No warnings are expected, since every value is quoted and every character fits code page 1252.
TEST(CSVExporter, ExportedFileReadsBackThroughTheImport) {
    FixtureDir dir;
    const std::vector<std::vector<QVariant>> rows = {
        {QStringLiteral("Müller; Sohn"), QStringLiteral("Großenhain"), QStringLiteral("12345")},
        {QStringLiteral("Öztürk"), QString(), QStringLiteral("-1")},
        {QStringLiteral("Postfach\r\n12 34"), QStringLiteral("Bad Homburg\nv. d. Höhe"),
         QStringLiteral("007")},
    };
    const QString nameLabel = QStringLiteral("Name; Firma");
    for (const char *charset : {"UTF8", "UTF16", "Windows"}) {
        SCOPED_TRACE(charset);
        TDatasetStub data = Addresses(rows);
        const QString descriptor =
            QStringLiteral("HEADER=Y/FIELDCHAR=;/TEXTQUALIFIER=#34/CHARSET=") + charset;
        QStringList warnings;
        Export(
            dir, descriptor, data,
            [&](TExportStream &aStream) {
                aStream.FieldByName(QStringLiteral("NAME"))->SetAliasLabel(nameLabel);
            },
            &warnings);
        EXPECT_EQ(warnings, QStringList());

        // Each charset overwrites the same export.csv in turn, so each pass reads only its own
        // file.
        const QString filename = dir.Path(QStringLiteral("export.csv"));
        std::unique_ptr<TImportStream> import = CreateImportStream(filename);
        import->Open(WithFile(filename, descriptor));
        ASSERT_EQ(import->FieldCount(), 3);
        EXPECT_EQ(import->GetField(0)->Fieldname(), nameLabel);
        EXPECT_EQ(import->GetField(1)->Fieldname(), QStringLiteral("CITY"));
        // Rows must come back in order, and then the import must be at Eof. A null QString in the
        // data compares equal to the empty value read back.
        for (const auto &row : rows) {
            ASSERT_FALSE(import->Eof());
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(import->GetField(i)->AsString(), row[size_t(i)].toString());
            import->Next();
        }
        EXPECT_TRUE(import->Eof());
        import->Close();
    }
}

TEST(CSVExporter, FileLifecycle) {
    FixtureDir dir;
    const QString filename =
        dir.Write(QStringLiteral("alt.csv"), QByteArray("alter Inhalt, viel länger als der neue"));
    TDatasetStub data = Addresses({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
    {
        // Freeing the exporter finishes its file; an existing file is replaced.
        std::unique_ptr<TExportStream> stream = CreateExportStream(filename);
        stream->Open(WithFile(filename, QString()));
        stream->Prepare(&data);
        stream->WriteRecord(&data);
    }
    // The old content is longer than the new, so this exact comparison also shows the file was
    // truncated rather than overwritten in place.
    EXPECT_EQ(ReadAll(filename), QByteArray("a;b;c\r\n"));

    std::unique_ptr<TExportStream> stream = CreateExportStream(filename);
    stream->Close(); // harmless when nothing is open
    const QString missing = dir.Path(QStringLiteral("fehlt/export.csv"));
    // Opening in a folder that does not exist throws with the path in the message and leaves no
    // file behind.
    try {
        stream->Open(WithFile(missing, QString()));
        ADD_FAILURE() << "no error";
    } catch (const EADEError &error) {
        EXPECT_TRUE(error.Message().startsWith(
            QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden").arg(missing)))
            << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_THROW(stream->Open(QStringLiteral("HEADER=Y")), EADEError); // no file named
    // Prepare still works on the unopened stream, but WriteRecord then throws. The Close after
    // these failures must not throw either.
    stream->Prepare(&data);
    EXPECT_THROW(stream->WriteRecord(&data), EADEError);
    stream->Close();
}

TEST(CSVExporter, AFullDiskNamesTheChosenFileAndTheReason) {
    // A small disk of its own where the tests may mount one; /dev/full,
    // which refuses every write, where not.
    FixtureDir dir;
    const QString disk = dir.Path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // 512 KiB is too small on purpose. Each of the 20000 rows takes 49 bytes in the default code
    // page: 40 x, ";", 4 bytes for Köln, ";", "1" and CR LF. That is 980000 bytes in all, nearly
    // twice what fits.
    const std::unique_ptr<DiskFault> small = DiskFault::SmallDisk(disk, 512 * 1024);
    // The bytes go to a path other than the chosen one. SetShownFilename makes the error name the
    // chosen file, which the message check below requires.
    const QString written = small->Mounted() ? disk + QStringLiteral("/.liste.csv.vetak-Ab12Cd.csv")
                                             : QStringLiteral("/dev/full");
    const QString chosen = dir.Path(QStringLiteral("liste.csv"));
    std::vector<std::vector<QVariant>> rows(20000, {QString(40, u'x'), QStringLiteral("Köln"), 1});
    TDatasetStub data = Addresses(rows);
    std::unique_ptr<TExportStream> stream = CreateExportStream(chosen);
    stream->SetShownFilename(chosen);
    stream->Open(WithFile(written, QString()));
    stream->Prepare(&data);
    // Both the writes and Close sit inside the try, because the failure may only surface when
    // buffered bytes reach the disk. Getting through without an exception counts as a failure.
    try {
        for (; !data.Eof(); data.Next())
            stream->WriteRecord(&data);
        stream->Close();
        ADD_FAILURE() << "the disk took it all";
    } catch (const EADEError &error) {
        EXPECT_EQ(
            error.Message(),
            QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: Auf dem Datenträger ist kein "
                           "Speicherplatz mehr frei.")
                .arg(chosen));
    }
}

// Every exporter writes a name of 240 bytes and refuses, naming the file and
// why, what the system does not take as a new file; a pipe is never opened,
// as opening one for writing waits for a reader.
TEST(ExportTargets, EveryExporterWritesALongNameAndTellsWhyAPathTakesNoFile) {
    FixtureDir dir;
    // A regular file, used below as if it were a folder.
    const QString file = dir.Write(QStringLiteral("P.sdb"), "Projekt");
    const char *const extensions[] = {"csv", "xls", "xlsx"};
    for (const char *extension : extensions) {
        const QString suffix = u'.' + QString::fromLatin1(extension);
        // A folder and a pipe exist under each extension, so every exporter meets them under a
        // name it accepts.
        ASSERT_TRUE(MakeSpecialFile(TSpecialFile::Folder, dir.Path(QStringLiteral("ordner") + suffix)));
        ASSERT_TRUE(MakeSpecialFile(TSpecialFile::Fifo, dir.Path(QStringLiteral("pipe") + suffix)));
    }
    // The listing includes hidden entries, so a leftover hidden working file would also show when
    // it is compared after each attempt.
    const QStringList before =
        QDir(dir.Path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // A name of aBytes bytes, umlauts as far as they go, with the extension.
    const auto name = [](qsizetype aBytes, const char *aExtension) {
        // stem leaves room for the dot and the extension; each ä takes two bytes in UTF-8, and an
        // odd stem gets one x. For 240 and "xlsx": 240 − 1 − 4 = 235, giving 117 ä (234 bytes),
        // one x and ".xlsx", 240 bytes in all. For 256 and "csv", 252 gives 126 ä.
        const qsizetype stem = aBytes - 1 - qsizetype(std::strlen(aExtension));
        return QString(stem / 2, u'ä') + QString(stem % 2, u'x') + u'.' + QString::fromLatin1(aExtension);
    };
    const auto in = [&](const QString &aName) {
        // aName is captured by value because the returned lambda outlives the call. The names end
        // in ".", so the extension is appended directly.
        return [&dir, aName](const char *aExt) { return dir.Path(aName + QString::fromLatin1(aExt)); };
    };
    struct Case {
        const char *name;
        std::function<QString(const char *)> path;
        QString reason; // empty: written
    };
    const Case cases[] = {
        {"240 bytes", [&](const char *aExt) { return dir.Path(name(240, aExt)); }, QString()},
        {"256 bytes", [&](const char *aExt) { return dir.Path(name(256, aExt)); },
         QStringLiteral("Der Dateiname ist 256 Byte lang; das Dateisystem lässt höchstens 255 Byte zu.")},
        {"through a file", in(QStringLiteral("P.sdb/netto.")),
         QStringLiteral("\"%1\" ist eine Datei und kein Ordner.").arg(file)},
        {"missing folder", in(QStringLiteral("fehlt/netto.")),
         QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(dir.Path(QStringLiteral("fehlt")))},
        {"a folder", in(QStringLiteral("ordner.")),
         QStringLiteral("Unter diesem Namen steht ein Ordner, keine Datei.")},
        {"a pipe", in(QStringLiteral("pipe.")),
         QStringLiteral("Unter diesem Namen steht eine benannte Pipe (FIFO), keine Datei.")},
    };
    TDatasetStub data = Addresses({{QStringLiteral("Müller"), QStringLiteral("Köln"), 1}});
    const HangGuard guard(60);
    for (const Case &c : cases)
        for (const char *extension : extensions) {
            SCOPED_TRACE(std::string(c.name) + " " + extension);
            const QString path = c.path(extension);
            std::unique_ptr<TExportStream> stream = CreateExportStream(path);
            try {
                stream->Open(WithFile(path, QString()));
                stream->Prepare(&data);
                // Each attempt writes the first row.
                data.MoveTo(0);
                stream->WriteRecord(&data);
                stream->Close();
                // Getting here means the file was written, which only a case with an empty reason
                // allows. The file is then removed so the listing matches again.
                EXPECT_TRUE(c.reason.isEmpty()) << "written";
                EXPECT_GT(QFileInfo(path).size(), 0);
                EXPECT_TRUE(QFile::remove(path));
            } catch (const EADEError &error) {
                // A refusal must name the path and the reason of the case. The 240-byte case has
                // an empty reason, so any refusal there fails this comparison.
                EXPECT_EQ(
                    error.Message(),
                    QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2").arg(path, c.reason));
            }
            // After every attempt, written or refused, the folder must list exactly what it listed
            // before.
            EXPECT_EQ(
                QDir(dir.Path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                before);
        }
}
