/*
 * Tests how a project exports its address rows: each mode's rows and columns, charsets, progress
 * and cancel callbacks, refusal of empty field maps, the mapping form, older file layouts, and
 * streams that write on a thread of their own. ExportFileTest runs ExportData into a CSV file with
 * one fixed descriptor and reads it back through the CSV import stream. Most checks therefore
 * compare values, not bytes. TRecordingStream takes the place of a file stream: it records every
 * value in several readings, notes the threads it ran on, and can throw at a chosen row.
 * ExportTest builds the results project before each test.
 */
#include "results_project.h"
#include "window_import.h"

#include "import/vt_import_fields.h"
#include "messages/ade_message_data.h"
#include "messages/ade_message_server.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/exchange_dataset.h"
#include "streams/export_format.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

using EF = uDedubDatabase::TExportField;
using uDedubDatabase::TExportFields;

namespace {

// Values read back from an export file through the CSV import stream.
struct ReadBack {
    // Field names in file order; every row of rows holds its values in the same order.
    QStringList header;
    QList<QStringList> rows;

    // The named columns of every row joined with "|".
    QStringList Columns(const QStringList &aNames) const {
        QStringList result;
        for (const QStringList &row : rows) {
            QStringList values;
            for (const QString &name : aNames)
                values << row.value(int(header.indexOf(name)), QStringLiteral("<none>"));
            result << values.join(u'|');
        }
        return result;
    }
};

class ExportFileTest : public ResultsProjectTest {
protected:
    QString ExportFile() const { return fDir.filePath(QStringLiteral("export.csv")); }

    // ";" between fields, values in double quotes, a header line.
    QString Descriptor(const QString &aCharset) const {
        TDescriptorParser parser;
        parser.SetFilename(ExportFile());
        parser.SetFieldDelimiter(u';');
        parser.SetTextQualifier(u'"');
        parser.SetHasHeader(true);
        parser.SetCharset(aCharset);
        return parser.Descriptor();
    }

    // Runs the export into a new file and returns its bytes.
    QByteArray Export(TExportMode aMode, TExportFields aFields = {}, int aImportID = -1,
                      int aExportImport = -1, const QString &aCharset = QStringLiteral("UTF8"),
                      const TADEIdleNotify &aIdle = {}, int aIdleCounter = 617) {
        // Each call makes a new stream on the same file, so only the latest export is read back.
        std::unique_ptr<TExportStream> stream = CreateExportStream(ExportFile());
        stream->Open(Descriptor(aCharset));
        // ExportData gets the stream after Open, and the file is read only after Close. The result
        // and the counter stay in fields for the checks.
        fResult = fProject.ExportData(stream.get(), aImportID, fCounter, aMode, aFields, aExportImport, aIdle,
                                      aIdleCounter);
        stream->Close();
        return FileBytes();
    }

    QByteArray FileBytes() const {
        QFile file(ExportFile());
        // A missing file fails the test, and readAll then gives empty bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    ReadBack Reimport(const QString &aCharset = QStringLiteral("UTF8")) const {
        std::unique_ptr<TImportStream> stream = CreateImportStream(ExportFile());
        stream->Open(Descriptor(aCharset));
        ReadBack result;
        for (int i = 0; i < stream->FieldCount(); ++i)
            result.header << stream->GetField(i)->Fieldname();
        // Next is called only after a row is read, and the loop stops when Eof is true.
        for (; !stream->Eof(); stream->Next()) {
            QStringList row;
            for (int i = 0; i < stream->FieldCount(); ++i)
                row << stream->GetField(i)->AsString();
            result.rows << row;
        }
        return result;
    }

    bool fResult = false;
    // Starts at a value no export produces. The empty-selection test shows the counter is left as
    // it was when no row is written.
    int fCounter = -7;
};

// Writes down every value as each reading of the dataset gives it, and the
// threads it is called on; fails at a chosen row.
class TRecordingStream : public TExportStream {
public:
    bool anyThread = false;
    // The number of rows already recorded at which WriteRecord throws. The default of -1 never
    // equals a size, so the stream never fails by default.
    int failAt = -1;
    QStringList rows;
    std::set<std::thread::id> threads;

    void DoOpen(const QString &) override {}
    // Hands the dataset to the base class, after which each field's DataColumn names the dataset
    // column that WriteRecord reads.
    void Prepare(IExchangeDataset *aDataset) override { PrepareDatasetColumns(aDataset); }
    void WriteRecord(IExchangeDataset *aData) override {
        threads.insert(std::this_thread::get_id());
        // The check comes before recording, so after a failure rows holds exactly failAt entries.
        if (rows.size() == failAt)
            throw EADEError(QStringLiteral("Der Datenträger ist voll."));
        QStringList values;
        for (int i = 0; i < FieldCount(); ++i) {
            const TExportField *field = GetField(i);
            if (field->Ignore())
                continue;
            const int c = field->DataColumn();
            QString buffer;
            // Gives "label=kind:text/string/largeint/float" for one column. For example,
            // "_VT_GEOLATITUDE_=1:52,503/52,503/52/52.503" shows the text reading with a decimal
            // comma, the integer reading truncated, and the float printed by arg with a dot. A
            // difference between two ways of handing rows over then shows up in any reading.
            values << QStringLiteral("%1=%2:%3/%4/%5/%6")
                          .arg(aData->FieldDisplayLabel(c))
                          .arg(int(aData->FieldKind(c)))
                          .arg(aData->FieldText(c, buffer).toString(), aData->FieldAsString(c))
                          .arg(aData->FieldAsLargeInt(c))
                          .arg(aData->FieldAsFloat(c));
        }
        rows << values.join(u'|');
    }
    void Close() override {}
    // The answer decides whether the export may call WriteRecord away from its own thread, as the
    // threaded tests below expect.
    bool WritesOnAnyThread() const override { return anyThread; }
};

class ExportTest : public ExportFileTest {
protected:
    void SetUp() override {
        ExportFileTest::SetUp();
        // Runs after the base SetUp has checked that the temporary folder exists.
        CreateResultsProject();
    }

    // Moves the plain addresses (ids above 100) far apart and far from the
    // groups, in their order, so that their rows are read in many ranges of
    // ids, some of them empty. The project is closed.
    void SpreadPlainAddresses() {
        // Id 101 becomes 101*20+1000000 = 1002020, and 102 becomes 1002040. Order is kept, the
        // gaps are 20, and all lie far above the group ids 1 to 12.
        RunFileScript(
            ProjectFile(),
            QStringLiteral("UPDATE TABLE01 SET _VT_ID_ = _VT_ID_ * 20 + 1000000 WHERE _VT_ID_ > 100"));
    }
};

TEST_F(ExportTest, NetListLeavesOutMembersAndHeadsOfGroupsWithANegativePoolMember) {
    const QByteArray bytes = Export(TExportMode::emAllWithoutDublicates);
    EXPECT_TRUE(fResult);
    // Four rows: head 1 and the single addresses 6, 7 and 8.
    EXPECT_EQ(fCounter, 4);
    // Heads 1 (members all in pool A) and the single addresses 6, 7, 8 of pool
    // A; aliases from the source names (the zip code from its label), the head
    // id left out, names and values quoted, qualifiers inside a value doubled,
    // CR LF, a UTF-8 BOM.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "\"Vorname\";\"Name\";\"Ort\";\"Kundennummer\";\"Bemerkung\";\"Postleitzahl\";\"Strasse\"\r\n"
        "\"Hans\";\"M\xC3\xBCller\";\"Berlin\";\"1001\";\"\";\"10115\";\"Hauptstr. 1\"\r\n"
        "\"J\xC3\xB6rg\";\"Wei\xC3\x9F\";\"M\xC3\xBCnchen\";\"0\";\"Preis 5 \xE2\x82\xAC "
        "\"\"netto\"\"\";\"80331\";"
        "\"Am Hang 3\"\r\n"
        "\"Anna\";\"Berg\";\"Hamburg\";\"1007\";\"\";\"20095\";\"Seeweg 9\"\r\n"
        "\"Paul\";\"Klein\";\"Bremen\";\"1008\";\"\";\"28195\";\"Markt 2\"\r\n";
    // The whole file is compared byte for byte, so BOM, quoting, separators and line ends are all
    // checked.
    EXPECT_EQ(bytes, expected);
}

TEST_F(ExportTest, EveryModeSelectsItsRowsAndColumns) {
    struct Case {
        TExportMode mode;
        const char *header; // after the mapped columns
        QStringList rows;   // Interne_ID and the statement's own columns, in file order
    };
    const QStringList own{QStringLiteral("Interne_ID"),      QStringLiteral("ID"),
                          QStringLiteral("Interne_Kopf_ID"), QStringLiteral("KOPFDUBLETTE"),
                          QStringLiteral("KOPFTABELLE"),     QStringLiteral("KOPFPRIO"),
                          QStringLiteral("GRUPPE")};
    const Case cases[] = {
        {TExportMode::emAll,
         "ID;Interne_Kopf_ID;KOPFDUBLETTE;KOPFTABELLE;KOPFPRIO",
         {"1|1|||||<none>", "2|2|1|K1|Kunden|1|<none>", "3|3|1|K1|Kunden|1|<none>", "4|4|||||<none>",
          "5|5|11|B2|Altbestand|1|<none>", "6|6|||||<none>", "7|7|||||<none>", "8|8|||||<none>",
          "9|9|1|K1|Kunden|1|<none>", "10|10|4|K4|Kunden|1|<none>", "11|11|||||<none>", "12|12|||||<none>"}},
        {TExportMode::emAllWithoutDublicates,
         "",
         {"1|<none>|<none>|<none>|<none>|<none>|<none>", "6|<none>|<none>|<none>|<none>|<none>|<none>",
          "7|<none>|<none>|<none>|<none>|<none>|<none>", "8|<none>|<none>|<none>|<none>|<none>|<none>"}},
        {TExportMode::emDublicatesOnly,
         "ID;Interne_Kopf_ID;KOPFDUBLETTE;KOPFTABELLE;KOPFPRIO",
         {"2|2|1|K1|Kunden|1|<none>", "3|3|1|K1|Kunden|1|<none>", "5|5|11|B2|Altbestand|1|<none>",
          "9|9|1|K1|Kunden|1|<none>", "10|10|4|K4|Kunden|1|<none>"}},
        // Groups in order of their head id, the lowest priority first, the head
        // before a member of the same priority.
        {TExportMode::emDubAndHeadOnly,
         "ID;Interne_Kopf_ID;KOPFDUBLETTE;KOPFTABELLE;KOPFPRIO;GRUPPE",
         {"1|1|||||1", "3|3|1|K1|Kunden|1|1", "2|2|1|K1|Kunden|1|1", "9|9|1|K1|Kunden|1|1", "4|4|||||4",
          "10|10|4|K4|Kunden|1|4", "11|11|||||11", "5|5|11|B2|Altbestand|1|11"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Only the internal id is added to the mapped columns, so the header differs between modes
        // only in the statement's own columns.
        Export(c.mode, EF::efInternalID);
        EXPECT_TRUE(fResult);
        const ReadBack back = Reimport();
        QString expectedHeader =
            QStringLiteral("Interne_ID;Vorname;Name;Ort;Kundennummer;Bemerkung;Postleitzahl;Strasse");
        // The net list mode writes no statement columns, so its header ends after the mapped ones.
        if (*c.header)
            expectedHeader += u';' + QString::fromUtf8(c.header);
        EXPECT_EQ(back.header.join(u';'), expectedHeader);
        // Rows in the order of the address table; groups in the order of their heads.
        EXPECT_EQ(back.Columns(own), c.rows);
        // The counter equals the rows written: 12 for emAll, 4 for the net list, 5 members, and 8
        // rows of group output.
        EXPECT_EQ(fCounter, c.rows.size());
    }
}

TEST_F(ExportTest, CharsetsWriteTheirByteOrderMarksAndCodePages) {
    struct Case {
        const char *charset;
        QByteArray start;
        QList<QByteArray> inside;
        const char *logged; // the newest line of the message log
    };
    const char *const noWarning = "Ermittle zu exportierende Adressen";
    const Case cases[] = {
        {"UTF8",
         "\xEF\xBB\xBF\"Vorname\";",
         {"\"M\xC3\xBCller\"", "5 \xE2\x82\xAC \"\"netto\"\""},
         noWarning},
        {"UTF16",
         QByteArray("\xFF\xFE\"\0V\0o\0", 8),
         {QByteArray("\xFC\0", 2), QByteArray("\xAC\x20", 2)},
         noWarning},
        // 437: "ü" is 0x81 and "ö" 0x94; it has no euro sign, which is said.
        {"MS-DOS",
         "\"Vorname\";",
         {"\"M\x81ller\"", "\"J\x94rg\"", "5 ? \"\"netto\"\""},
         "Warnung: 1 Zeichen fehlt im Zeichensatz \"MS-DOS\" und wurde als \"?\" geschrieben "
         "(\xE2\x82\xAC)."},
        // 1252: "ü" is 0xFC and "€" 0x80.
        {"Windows", "\"Vorname\";", {"\"M\xFCller\"", "5 \x80 \"\"netto\"\""}, noWarning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charset);
        const QByteArray bytes =
            Export(TExportMode::emAllWithoutDublicates, {}, -1, -1, QString::fromLatin1(c.charset));
        // The two Unicode charsets begin with a byte order mark. The two code pages begin directly
        // with the quoted header.
        EXPECT_TRUE(bytes.startsWith(c.start));
        // GetItem(0) is the newest log line. Only the MS-DOS case logs the missing character; the
        // others leave the export's start message newest.
        EXPECT_EQ(GetMessageServer()->GetItem(0)->Caption(), QString::fromUtf8(c.logged));
        for (const QByteArray &part : c.inside)
            EXPECT_TRUE(bytes.contains(part)) << part.toHex().toStdString();
        // Reading back with the same charset still gives the four net-list rows.
        EXPECT_EQ(Reimport(QString::fromLatin1(c.charset)).rows.size(), 4);
    }
}

TEST_F(ExportTest, AReimportOfTheExportGivesTheSameValues) {
    // emAll with every optional field, so each stored value goes through the file once.
    Export(TExportMode::emAll, EF::efInternalID | EF::efGEO | EF::efHasDub | EF::efAge | EF::efEthno);
    EXPECT_TRUE(fResult);
    const ReadBack back = Reimport();
    EXPECT_EQ(back.header.join(u';'),
              QStringLiteral(
                  "Interne_ID;Vorname;Name;Ort;Kundennummer;Bemerkung;Postleitzahl;Strasse;Longtitude;"
                  "Latitude;IstKopfdublette;Geburtsjahr;Ethno;ID;Interne_Kopf_ID;KOPFDUBLETTE;KOPFTABELLE;"
                  "KOPFPRIO"));
    QStringList rows;
    for (QStringList row : back.rows) {
        // Keeps the thirteen columns from Interne_ID to Ethno.
        row.erase(row.begin() + 13, row.end()); // the head's information is checked elsewhere
        rows << row.join(u'|');
    }
    rows.sort();
    // The query builds the same columns from the table. REPLACE turns the stored decimal dot into
    // the comma the export writes, and IFNULL gives empty text where the export writes an empty
    // value.
    QStringList stored = Rows(QStringLiteral(
        "SELECT _VT_ID_, _VT_FIRSTNAME_, _VT_LASTNAME_, _VT_LOCATION1_, KUNDENNR, IFNULL(BEMERKUNG, ''), "
        "_VT_ZIPCODE_, _VT_STREET1_, IFNULL(REPLACE(_VT_GEOLONGTITUDE_, '.', ','), ''), "
        "IFNULL(REPLACE(_VT_GEOLATITUDE_, '.', ','), ''), IFNULL(_VT_HASDUPLICATES_, ''), "
        "IFNULL(_VT_INTAVGBYear_, ''), IFNULL(_VT_INTETHNO_, '') FROM TABLE01"));
    // The export doubles the quotes inside values (see the net list test),
    // and the reimport reads them back as single quotes.
    for (QString &row : stored)
        row.replace(QStringLiteral("<null>"), QString());
    // Both lists are sorted, because only the values are compared here, not the row order.
    stored.sort();
    EXPECT_EQ(rows, stored);
    EXPECT_TRUE(
        stored.contains(QStringLiteral("1|Hans|Müller|Berlin|1001||10115|Hauptstr. 1|13,5|52,25|1|1960|DE")));
}

TEST_F(ExportTest, OneImportOnlyInEveryModeAndAnEmptySelectionWritesNothing) {
    for (TExportMode mode :
         {TExportMode::emAll, TExportMode::emDublicatesOnly, TExportMode::emDubAndHeadOnly}) {
        SCOPED_TRACE(int(mode));
        // Import 2 is both the selection and the field map, so the header uses import 2's source
        // names.
        Export(mode, EF::efInternalID, 2, 2);
        const ReadBack back = Reimport();
        // The columns and source names of import 2.
        EXPECT_TRUE(
            back.header.join(u';').startsWith(QStringLiteral("Interne_ID;NACHNAME;VORNAME;STADT;ID;")));
        for (const QString &id : back.Columns({QStringLiteral("Interne_ID")}))
            EXPECT_TRUE(id == u"10" || id == u"11" || id == u"12") << id.toStdString();
    }
    // Import 2 lies in pool B, so its net list is empty.
    fCounter = 42;
    const QByteArray bytes = Export(TExportMode::emAllWithoutDublicates, {}, 2, 2);
    EXPECT_TRUE(fResult);
    EXPECT_EQ(fCounter, 42);
    // Only the byte order mark: no header is written when no row is selected.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF"));
}

TEST_F(ExportTest, ProgressEvery617RowsAndOnceAtTheEnd) {
    struct Case {
        int added; // addresses besides the twelve of the groups
        std::vector<int> calls;
    };
    // 1488 plus the 12 group rows is 1500: calls at 617, 1234 and a last one at 1500. 1222 plus 12
    // is 1234: no extra last call, since the last step already equals the total. With no addresses
    // added, only the end call at 12 is made.
    const Case cases[] = {{1488, {617, 1234, 1500}}, {1222, {617, 1234}}, {0, {12}}};
    for (const bool spread : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 spread %2").arg(c.added).arg(spread).toStdString());
            CloseProject();
            // Each case starts from the twelve group rows. The file is changed directly, so the
            // project is closed first.
            RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM TABLE01 WHERE _VT_ID_ > 100"));
            if (c.added)
                AddPlainAddresses(c.added);
            if (spread)
                SpreadPlainAddresses();
            OpenProject();
            std::vector<int> calls;
            Export(TExportMode::emAll, {}, -1, -1, QStringLiteral("UTF8"),
                   [&](void *aSender, int aPos, int aMax, void *aData) {
                       EXPECT_EQ(aSender, &fProject);
                       EXPECT_EQ(aMax, -1);
                       EXPECT_EQ(aData, nullptr);
                       calls.push_back(aPos);
                       return true;
                   });
            EXPECT_TRUE(fResult);
            EXPECT_EQ(calls, c.calls);
            // The counter ends at the last position reported.
            EXPECT_EQ(fCounter, c.calls.back());
            // An end time is set only by a finished export; the cancel test expects none.
            EXPECT_TRUE(fProject.EndTime().isValid());
        }
}

TEST_F(ExportTest, ACancelStopsAfterWholeRowsAndSaysSo) {
    struct Case {
        const char *name;
        bool byFlag; // set Canceled instead of answering false
        int expected;
    };
    for (const bool spread : {false, true})
        for (const Case &c : {Case{"answer", false, 1234}, Case{"flag", true, 617}}) {
            SCOPED_TRACE(QStringLiteral("%1 spread %2").arg(QLatin1String(c.name)).arg(spread).toStdString());
            CloseProject();
            RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM TABLE01 WHERE _VT_ID_ > 100"));
            AddPlainAddresses(1488);
            if (spread)
                SpreadPlainAddresses();
            OpenProject();
            Export(TExportMode::emAll, {}, -1, -1, QStringLiteral("UTF8"),
                   [&](void *, int aPos, int, void *) {
                       if (c.byFlag) {
                           fProject.SetCanceled(true);
                           return true;
                       }
                       return aPos < 1234;
                   });
            EXPECT_FALSE(fResult);
            EXPECT_EQ(fCounter, c.expected);
            EXPECT_FALSE(fProject.EndTime().isValid());
            // A header and exactly the rows counted, each whole.
            const QByteArray bytes = FileBytes();
            // One line end for the header plus one for each whole row. A trailing line end shows
            // that no row was cut off.
            EXPECT_EQ(bytes.count("\r\n"), c.expected + 1);
            EXPECT_TRUE(bytes.endsWith("\r\n"));
            // The count in the message uses a thousands dot, so 1234 reads "1.234".
            EXPECT_EQ(GetMessageServer()->GetItem(0)->Caption(),
                      QStringLiteral("Export abgebrochen, %1 Adressen geschrieben")
                          .arg(c.expected == 1234 ? "1.234" : "617"));
        }
}

TEST_F(ExportTest, AnEmptyFieldMapIsRefusedBeforeAnythingIsWritten) {
    EXPECT_TRUE(fProject.HasExportFields(-1));
    EXPECT_TRUE(fProject.HasExportFields(2));
    // An import id that does not exist has no field map.
    EXPECT_FALSE(fProject.HasExportFields(3)); // no such import
    RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM FIELDS WHERE FLDIMPORTID = 2"));
    // Deleting import 2's field rows empties only its map; "all imports" still finds mapped
    // fields.
    EXPECT_FALSE(fProject.HasExportFields(2));
    EXPECT_TRUE(fProject.HasExportFields(-1));

    std::unique_ptr<TExportStream> stream = CreateExportStream(ExportFile());
    stream->Open(Descriptor(QStringLiteral("UTF8")));
    int counter = 5;
    try {
        // The refusal comes before anything is written: the counter keeps 5, the stream gets no
        // fields, and the file holds only the byte order mark.
        fProject.ExportData(stream.get(), 2, counter, TExportMode::emAll, {}, 2, {}, 617);
        ADD_FAILURE() << "no error";
    } catch (const EADEError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Keine Exportfelder angegeben!"));
    }
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(stream->FieldCount(), 0);
    stream->Close();
    EXPECT_EQ(FileBytes(), QByteArray("\xEF\xBB\xBF"));

    // The mapping form logs the refusal and answers false.
    EXPECT_FALSE(
        fProject.ExportData(TvtImportFields(), stream.get(), counter, {}, TExportMode::emAll, {}, 617));
    EXPECT_EQ(GetMessageServer()->GetItem(0)->Caption(), QStringLiteral("Keine Exportfelder angegeben!"));
}

TEST_F(ExportTest, TheMappingFormWritesTheMappedColumnsOfTheChosenImports) {
    std::unique_ptr<TExportStream> stream = CreateExportStream(ExportFile());
    stream->Open(Descriptor(QStringLiteral("UTF8")));
    TvtImportFields mapping;
    mapping.AddField(1, QStringLiteral("_VT_LASTNAME_"), QStringLiteral("NAME"), QStringLiteral("Nachname"));
    // A mapping row without a target column is left out of the file. Where no alias is given, the
    // source name becomes the header, as with "ORT".
    mapping.AddField(2, QStringLiteral("IGNORE"), QStringLiteral("NOTIZ"), QString()); // no column
    mapping.AddField(3, QStringLiteral("_VT_LOCATION1_"), QStringLiteral("ORT"), QString());
    int counter = 0;
    EXPECT_TRUE(
        fProject.ExportData(mapping, stream.get(), counter, {2, 1}, TExportMode::emDublicatesOnly, {}, 617));
    stream->Close();
    EXPECT_EQ(counter, 5);
    const ReadBack back = Reimport();
    // Nothing is ignored: the head id is written too.
    EXPECT_EQ(back.header.join(u';'),
              QStringLiteral("Nachname;ORT;ID;_VT_DUBHEADID_;KOPFDUBLETTE;KOPFTABELLE;KOPFPRIO"));
    // The head id keeps its column name here because this form leaves no statement column out.
    EXPECT_EQ(
        back.Columns({QStringLiteral("ID"), QStringLiteral("Nachname"), QStringLiteral("_VT_DUBHEADID_")}),
        QStringList({"2|Mueller|1", "3|Müller|1", "5|Wolf|11", "9|Muller|1", "10|Schmitt|4"}));

    // Only the members of import 2.
    stream = CreateExportStream(ExportFile());
    stream->Open(Descriptor(QStringLiteral("UTF8")));
    EXPECT_TRUE(
        fProject.ExportData(mapping, stream.get(), counter, {2}, TExportMode::emDublicatesOnly, {}, 617));
    stream->Close();
    // Member 10 is the only member that belongs to import 2.
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(Reimport().Columns({QStringLiteral("Nachname"), QStringLiteral("KOPFDUBLETTE")}),
              QStringList({"Schmitt|K4"}));
}

TEST_F(ExportTest, TheFirstExportCreatesTheIndexOnTheHeadId) {
    // Counts the indexes of TABLE01 whose first column is the head id.
    const QString indexes = QStringLiteral(
        "SELECT COUNT(*) FROM pragma_index_list('TABLE01') AS il JOIN pragma_index_info(il.name) AS ii "
        "WHERE ii.seqno = 0 AND ii.name = '_VT_DUBHEADID_'");
    EXPECT_EQ(Scalar(indexes), QStringLiteral("0"));
    Export(TExportMode::emAllWithoutDublicates);
    EXPECT_EQ(Scalar(indexes), QStringLiteral("1"));
    Export(TExportMode::emAll);
    // A second export finds the index and does not add another.
    EXPECT_EQ(Scalar(indexes), QStringLiteral("1"));
}

TEST_F(ExportTest, AnUnknownModeIsRefused) {
    // A mode value outside the four used above is rejected with an exception.
    EXPECT_THROW(Export(static_cast<TExportMode>(4)), EADEError);
}

// A project of the first version whose title and ethnic columns an older
// upgrade declared INTEGER: its field map has no import ids.
TEST_F(ExportFileTest, OldProjectsExportTheirFieldMapAndTexts) {
    RunFileScript(ProjectFile(), FixtureScript(QStringLiteral("version_0.sql")));
    // INTEGER affinity keeps the non-numeric values 'Dr.' and 'DE' as text. The FIELDS row has no
    // import id, as in the first version.
    RunFileScript(
        ProjectFile(),
        QStringLiteral("ALTER TABLE TABLE01 ADD _VT_TITLE_ INTEGER NULL; "
                       "ALTER TABLE TABLE01 ADD _VT_INTETHNO_ INTEGER NULL; "
                       "UPDATE TABLE01 SET _VT_TITLE_ = 'Dr.', _VT_INTETHNO_ = 'DE' WHERE _VT_ID_ = 1; "
                       "INSERT INTO FIELDS(FLDPROJECTID, FLDTABLENAME, FLDNAME, FLDMAPTO) "
                       "VALUES (-1, 'TABLE01', '_VT_TITLE_', 'Titel');"));
    OpenProject();
    // A row written before the text as imported was kept.
    RunFileScript(ProjectFile(), QStringLiteral("UPDATE TABLE01 SET _VT_IMPTITLE_ = NULL WHERE _VT_ID_ = 1"));
    EXPECT_TRUE(fProject.HasExportFields(-1));
    EXPECT_FALSE(fProject.HasExportFields(5)); // no such import
    const QStringList columns{QStringLiteral("Name"), QStringLiteral("Titel"), QStringLiteral("Ethno")};
    // "All imports" (-1) and the only import (1) must give the same columns.
    for (const int import : {-1, 1}) {
        SCOPED_TRACE(import);
        Export(TExportMode::emAll, EF::efEthno, import, import);
        EXPECT_TRUE(fResult);
        EXPECT_EQ(Reimport().Columns(columns), (QStringList{"Alt|Dr.|DE", "Neu||"}));
    }

    // A new import: "all imports" keeps the old columns beside the new ones.
    const QString file = fDir.filePath(QStringLiteral("neu.csv"));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Nr;Vorname\r\n9;Eva\r\n");
    csv.close();
    TvtImportFields mapping;
    mapping.AddField(1, QStringLiteral("_VT_IMPORTKEY_"), QStringLiteral("Nr"), QString());
    mapping.AddField(2, QStringLiteral("_VT_FIRSTNAME_"), QStringLiteral("Vorname"), QString());
    // Appends the new file through the same import path the window uses, mapping "Nr" to the
    // import key and "Vorname" to the first name.
    ImportAsTheWindowDoes(fProject, file,
                          QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/CHARSET=UTF8")
                              .arg(TDescriptorParser::EscapeValue(file)),
                          mapping, imAppend);
    Export(TExportMode::emAll, {}, -1, -1);
    // Old rows keep name and title with an empty "Nr". The new row fills only the columns of its
    // own import.
    EXPECT_EQ(Reimport().Columns({QStringLiteral("Name"), QStringLiteral("Titel"), QStringLiteral("Nr"),
                                  QStringLiteral("Vorname")}),
              (QStringList{"Alt|Dr.||Otto", "Neu|||Ute", "||9|Eva"}));
}

// Older projects keep memo texts and single-precision numbers of database
// sources in BLOB columns: they export with their values, as stored.
TEST_F(ExportFileTest, OldProjectsExportTheirBlobColumns) {
    RunFileScript(ProjectFile(), FixtureScript(QStringLiteral("version_0.sql")));
    // Row 1 gets a text with CR LF and the number 2.5 in BLOB columns; row 2 gets the text '1.5'.
    RunFileScript(
        ProjectFile(),
        QStringLiteral("ALTER TABLE TABLE01 ADD NOTIZ BLOB NULL; ALTER TABLE TABLE01 ADD WERT BLOB NULL; "
                       "UPDATE TABLE01 SET NOTIZ = 'Rückruf\r\nerbeten', WERT = 2.5 WHERE _VT_ID_ = 1; "
                       "UPDATE TABLE01 SET WERT = '1.5' WHERE _VT_ID_ = 2; "
                       "INSERT INTO FIELDS(FLDPROJECTID, FLDTABLENAME, FLDNAME, FLDMAPTO) VALUES "
                       "(-1, 'TABLE01', 'NOTIZ', 'Notiz'), (-1, 'TABLE01', 'WERT', 'Wert');"));
    OpenProject();
    Export(TExportMode::emAll, {}, -1, -1);
    EXPECT_TRUE(fResult);
    EXPECT_EQ(Reimport().Columns({QStringLiteral("Name"), QStringLiteral("Notiz"), QStringLiteral("Wert")}),
              (QStringList{"Alt|Rückruf\r\nerbeten|2,5", "Neu||1.5"}));
}

} // namespace

// A stream that writes on a thread of its own gets its rows in batches
// copied from the query: every value reads as it reads from the query, NULL,
// numbers and texts alike, across several batches.
TEST_F(ExportTest, AStreamOnItsOwnThreadReadsTheValuesOfTheQuery) {
    CloseProject();
    // 4500 addresses plus the 12 group rows.
    AddPlainAddresses(4500);
    OpenProject();
    // Only every third id gets values, so NULL and filled rows alternate. For id 3: latitude 52.5
    // + 3/1000.0 = 52.503, and year 1950 + 3 = 1953.
    fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_GEOLATITUDE_ = 52.5 + _VT_ID_ / 1000.0, "
                                    "_VT_INTAVGBYear_ = 1950 + _VT_ID_ % 50, _VT_INTETHNO_ = 'DE' "
                                    "WHERE _VT_ID_ % 3 = 0"));
    const TExportFields fields = EF::efInternalID | EF::efGEO | EF::efHasDub | EF::efAge | EF::efEthno;
    std::map<bool, QStringList> rows;
    for (const bool anyThread : {false, true}) {
        SCOPED_TRACE(anyThread);
        std::unique_ptr<TExportStream> stream = TExportStream::Create<TRecordingStream>();
        // Create returns the base type; the cast reaches the recorder's fields.
        auto &recorder = static_cast<TRecordingStream &>(*stream);
        recorder.anyThread = anyThread;
        EXPECT_TRUE(fProject.ExportData(stream.get(), -1, fCounter, TExportMode::emAll, fields, -1, {}, 617));
        EXPECT_EQ(fCounter, recorder.rows.size());
        // The direct run writes on the test's thread; the threaded run never does.
        EXPECT_EQ(recorder.threads.count(std::this_thread::get_id()), anyThread ? 0u : 1u);
        rows[anyThread] = recorder.rows;
    }
    ASSERT_GT(rows[true].size(), 4500);
    // Both ways of handing rows over give identical recordings, value by value.
    EXPECT_EQ(rows[true], rows[false]);
    // Each kind of value and NULL is among them.
    const QString third = rows[true][2];
    for (const char *value : {"_VT_GEOLATITUDE_=1:52,503/52,503/52/52.503", "_VT_GEOLONGTITUDE_=1://0/0",
                              "_VT_INTAVGBYear_=0:1953/1953/1953/1953", "_VT_STREET1_=2:Hauptstraße 1/",
                              "KOPFTABELLE=2:Kunden/", "BEMERKUNG=2://0/0"})
        EXPECT_TRUE(third.contains(QString::fromUtf8(value))) << value;
}

// A stream on its own thread gets the rows of the one query, in its order,
// however far apart their ids: in every mode, for one import, and with
// changes not yet committed.
TEST_F(ExportTest, AStreamOnItsOwnThreadGetsTheRowsOfTheQueryWhereverTheIdsLie) {
    const TExportFields fields = EF::efInternalID | EF::efHasDub;
    auto record = [&](bool aAnyThread, TExportMode aMode, int aExportImport) {
        std::unique_ptr<TExportStream> stream = TExportStream::Create<TRecordingStream>();
        auto &recorder = static_cast<TRecordingStream &>(*stream);
        recorder.anyThread = aAnyThread;
        EXPECT_TRUE(fProject.ExportData(stream.get(), -1, fCounter, aMode, fields, aExportImport, {}, 617));
        EXPECT_EQ(fCounter, recorder.rows.size());
        return recorder.rows;
    };
    const struct {
        TExportMode mode;
        int exportImport;
        bool pending;
    } cases[] = {{TExportMode::emAll, -1, false},
                 {TExportMode::emAllWithoutDublicates, -1, false},
                 {TExportMode::emDublicatesOnly, -1, false},
                 {TExportMode::emDubAndHeadOnly, -1, false},
                 {TExportMode::emAll, 1, false},
                 {TExportMode::emAll, -1, true}};
    // Ids one after the other over several ranges, or far apart.
    for (const bool spread : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("mode %1 import %2 pending %3 spread %4")
                             .arg(int(c.mode))
                             .arg(c.exportImport)
                             .arg(c.pending)
                             .arg(spread)
                             .toStdString());
            // The file is rebuilt only at the first case of each spread value; the later cases
            // reuse it.
            if (&c == &cases[0]) {
                CloseProject();
                RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM TABLE01 WHERE _VT_ID_ > 100"));
                // 17000 plain addresses with adjacent ids, or 3000 spread far apart.
                AddPlainAddresses(spread ? 3000 : 17000);
                if (spread)
                    SpreadPlainAddresses();
                OpenProject();
            }
            if (c.pending) {
                // An update is left uncommitted on the project's connection while both exports
                // run.
                fProject.StartTransaction();
                fProject.Execute(
                    QStringLiteral("UPDATE TABLE01 SET _VT_LASTNAME_ = 'Neu' WHERE _VT_ID_ % 7 = 0"));
            }
            const QStringList threaded = record(true, c.mode, c.exportImport);
            const QStringList direct = record(false, c.mode, c.exportImport);
            if (c.pending)
                fProject.Rollback();
            EXPECT_FALSE(threaded.isEmpty());
            EXPECT_EQ(threaded, direct);
            // "Neu" appears only in the pending case, so the export reads the uncommitted changes.
            EXPECT_EQ(threaded.filter(QStringLiteral("=2:Neu/")).isEmpty(), !c.pending);
        }
}

// A stream failing on its own thread fails the export with its message:
// in the first batch, found at the next handing over or at the end, and in
// a later one.
TEST_F(ExportTest, AFailureOfAStreamOnItsOwnThreadReachesTheCaller) {
    CloseProject();
    AddPlainAddresses(4500);
    OpenProject();
    // The failing row lies in the first batch, near its start, later on, and near the end of the
    // 4512 rows.
    for (const int failAt : {0, 100, 2100, 4510}) {
        SCOPED_TRACE(failAt);
        std::unique_ptr<TExportStream> stream = TExportStream::Create<TRecordingStream>();
        auto &recorder = static_cast<TRecordingStream &>(*stream);
        recorder.anyThread = true;
        recorder.failAt = failAt;
        try {
            fProject.ExportData(stream.get(), -1, fCounter, TExportMode::emAll, {}, -1, {}, 617);
            ADD_FAILURE() << "no error";
        } catch (const EADEError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Der Datenträger ist voll."));
        }
        // Nothing is recorded after the failing row, even on the stream's own thread.
        EXPECT_EQ(recorder.rows.size(), failAt);
    }
}
