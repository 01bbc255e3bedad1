/*
 * Runs the project's ImportData end to end, mostly on CSV files written into the test directory.
 * It checks how raw fields are stored next to the cleaned, split and coded values derived from
 * them, how priorities, empty lines and extra columns are handled, and how override and append
 * modes change TABLE01 and IMPORTS. The ImportTest fixture writes each CSV under a new numbered
 * name, opens a stream on it and sends every import through one helper that keeps the import ID
 * and read counter. Further tests cover cancelling, mapping checks made before any write, failures
 * inside and outside a transaction, a stream reporting its own field types, and the rule for
 * adapting the idle interval.
 */
#include "import/import_idle_interval.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "project_test_support.h"
#include "statements/sqlite3_resultset.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>

#include <vector>

#include <gtest/gtest.h>

namespace {

// A small German address list with one quirk per row; the columns are
// numbered 1 to 18 in this order.
const char *const kHeader =
    "Kundennr;Firma1;Firma2;Firma3;Anrede;Vorname;Nachname;Strasse;Hausnr;PLZ;Ort;Land;LVW;Vorwahl;"
    "Telefon;EMail;Prio;Bemerkung";
// Seven records; the fourth is empty, so it is counted as read but not stored, and six rows reach
// TABLE01.
const char *const kRows[] = {
    // German street with its number, country and phone parts in own fields.
    "-0001;Müller GmbH;Zweigwerk;;Herr;Hans;Müller;Hauptstraße 12a;;10115;Berlin;Deutschland;49;30;1234567;"
    "Hans. Mueller @ Example.DE;3;- Stammkunde",
    // Markers, a street named after a date, no country, the prefix inside the number.
    "0002;K.A.;;;Frau;. n/a;Schmidt;Straße des 17. Juni 12;;10623;Berlin;;;;+49 30 7654321;@example.de;0;",
    // French number-first street, "0033" prefix, a rejected e-mail, a priority that is no number.
    "0003;;;;M.;Jean;Dupont;12, rue de la Paix;;75002;Paris;France;;;0033 1 23456789;a@b.cd;abc;",
    // Every field empty: an empty line.
    ";;;;;;;;;;;;;;;;;",
    // A country without a code: no split.
    "0005;;;;;Urs;Meier;Bahnhofstrasse 5;;8001;Zürich;Schweiz;;;;;-1;",
    // Leading junk, a third company field, a mapped house number, a short phone.
    "0006;- Meier KG.;;Filiale Nord;;;;Lindenallee 7;9;20095;Hamburg;D;;1;23;kontakt@meier-kg.de.;;",
    // A country whose addresses are not split.
    "0007;;;;;;Smith;10 Downing Street;;SW1A 2AA;London;GBR;;;;;2;",
};

// An additional column name outside the _VT_ fields, fed from the Bemerkung column.
const QString kExtra = QStringLiteral("IMP202612121357000000011");

// Company 2 before company 1: the joined company starts with it.
void MapAll(TvtImportFields &aFields) {
    // Pairs of field number and target; _vt_prio_ is given in lower case and its values still land
    // in _VT_PRIO_, so target names match without regard to case.
    const std::pair<int, const char *> map[] = {
        {1, "_VT_IMPORTKEY_"},       {3, "_VT_COMPANY2_"},     {2, "_VT_COMPANY1_"},
        {4, "_VT_COMPANY3_"},        {5, "_VT_SEXCODE_"},      {6, "_VT_FIRSTNAME_"},
        {7, "_VT_LASTNAME_"},        {8, "_VT_STREET1_"},      {9, "_VT_HNO_"},
        {10, "_VT_ZIPCODE_"},        {11, "_VT_LOCATION1_"},   {12, "_VT_COUNTRY_"},
        {13, "_VT_IMPCOUNTRYCODE_"}, {14, "_VT_IMPAREACODE_"}, {15, "_VT_IMPPHONENUMBER_"},
        {16, "_VT_IMPEMAIL_"},       {17, "_vt_prio_"},
    };
    for (const auto &[no, target] : map)
        aFields.AddField(no, QLatin1String(target), QString(), QString());
    // Field 18 also carries a source name and label, unlike the fixed fields above.
    aFields.AddField(18, kExtra, QStringLiteral("Bemerkung"), QStringLiteral("Bemerkung"));
}

// Mappings without source names or labels: field number and target.
TvtImportFields Mapping(std::initializer_list<std::pair<int, const char *>> aTargets) {
    TvtImportFields fields;
    for (const auto &[no, target] : aTargets)
        fields.AddField(no, QString::fromUtf8(target), QString(), QString());
    return fields;
}

class ImportTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        OpenProject();
    }

    // Writes the lines as a UTF-8 CSV file (";", CR LF) and opens the CSV stream on it.
    std::unique_ptr<TImportStream> OpenCsv(const QStringList &aLines) {
        // Each call writes a new file, adressen1.csv, adressen2.csv and so on, so a stream opened
        // earlier in a test keeps its own file.
        const QString path = fDir.filePath(QStringLiteral("adressen%1.csv").arg(++fFiles));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((aLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        file.close();
        std::unique_ptr<TImportStream> stream = CreateImportStream(path);
        // #59 and #34 select semicolon and double quote as field separator and text qualifier, and
        // HEADER=Y makes the first line the field names.
        stream->Open(QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                         .arg(TDescriptorParser::EscapeValue(path)));
        return stream;
    }

    std::unique_ptr<TImportStream> OpenAddressList() {
        QStringList lines{QString::fromUtf8(kHeader)};
        for (const char *row : kRows)
            lines << QString::fromUtf8(row);
        return OpenCsv(lines);
    }

    // Every import writes the same fImportID and fCounter, so each holds the values of the latest
    // call.
    bool Import(TImportStream &aStream, const TvtImportFields &aFields, TImportMode aMode, int aPrio = 5,
                const TADEIdleNotify &aIdle = {}, int aIdleCounter = 617) {
        return fProject.ImportData(QStringLiteral("Kunden"), QStringLiteral("FILE: adressen.csv"), fImportID,
                                   aFields, aStream, aMode, aPrio, QStringLiteral("A"), fCounter, aIdle,
                                   aIdleCounter);
    }

    // A first import of two addresses with the extra column, committed.
    void ImportTwoAddresses() {
        // Imported with priority 1 and committed, so later checks can tell these rows by _VT_PRIO_
        // 1 and _VT_IMPORTID_ 1.
        TvtImportFields fields = Mapping({{1, "_VT_IMPORTKEY_"}, {2, "_VT_LASTNAME_"}});
        fields.AddField(3, kExtra, QStringLiteral("Bemerkung"), QString());
        auto stream = OpenCsv(
            {QStringLiteral("Nr;Name;Bemerkung"), QStringLiteral("1;Alt;x"), QStringLiteral("2;Bestand;y")});
        fProject.StartTransaction();
        ASSERT_TRUE(Import(*stream, fields, imOverride, 1));
        fProject.Commit();
    }

    // TABLE01's column names in declaration order, used to see which columns an import added or
    // dropped.
    QStringList Columns() const {
        return Rows(QStringLiteral("SELECT name FROM pragma_table_info('TABLE01')"));
    }

    // The first row of a query on the project's own connection, which sees what
    // its open transaction wrote.
    QString OwnRow(const QString &aSQL) {
        auto result = fProject.Connection().RunQuery(aSQL);
        // A failed query and an empty result both give the text <no row>, which callers compare
        // against.
        if (!result || result->Eof())
            return QStringLiteral("<no row>");
        QStringList values;
        for (int i = 0; i < result->FieldCount(); ++i)
            values << result->GetField(i).AsString();
        // Values are joined with '|', so results compare like the rows of Rows().
        return values.join(u'|');
    }

    int fImportID = 0;
    int fCounter = 0;
    int fFiles = 0;
};

TEST_F(ImportTest, AddressListRowByRow) {
    TvtImportFields fields;
    MapAll(fields);
    auto stream = OpenAddressList();
    ASSERT_TRUE(Import(*stream, fields, imOverride));

    EXPECT_EQ(fCounter, 7); // the empty line counts as read
    // Raw _VT_IMP..._ columns stand beside the derived ones: for example, Hauptstraße 12a is split
    // into street Hauptstraße and number 12a, while _VT_IMPSTREET1_ keeps the text as read.
    const QStringList rows = Rows(
        QStringLiteral(
            "SELECT _VT_IMPORTKEY_, _VT_COMPANY_, _VT_COMPANY1_, _VT_IMPCOMPANY1_, _VT_COMPANY3_, "
            "_VT_IMPCOMPANY3_, _VT_FIRSTNAME_, _VT_IMPFIRSTNAME_, _VT_STREET1_, _VT_HNO_, _VT_IMPSTREET1_, "
            "_VT_IMPHNO_, _VT_COUNTRY_, _VT_INTCOUNTRY_, _VT_INTPHONE_, _VT_INTEMAIL_, _VT_PRIO_, %1, "
            "_VT_TABLEID_, _VT_IMPORTID_ = (SELECT MAX(IMPID) FROM IMPORTS) FROM TABLE01 ORDER BY _VT_ID_")
            .arg(kExtra));
    // Row 1: company 2 comes first in the joined company, the e-mail loses its spaces, and 30 with
    // 1234567 becomes 0301234567 followed by 0049 from Deutschland; Schweiz has no code, so row
    // 0005 is not split, and GBR keeps 10 Downing Street whole.
    const QStringList expected = {
        QStringLiteral(
            "-0001|Zweigwerk Müller GmbH|Müller GmbH|Müller GmbH|<null>||Hans|Hans|Hauptstraße|12a|"
            "Hauptstraße 12a||Deutschland|DEU|0301234567 0049|Hans.Mueller@Example.DE|3|- Stammkunde|A|1"),
        QStringLiteral(
            "0002|K.A.|<null>|K.A.|<null>||<null>|. n/a|Straße des 17. Juni|12|Straße des 17. Juni 12|"
            "|||0307654321 0049||5|<null>|A|1"),
        QStringLiteral("0003||<null>||<null>||Jean|Jean|rue de la Paix|12|12, rue de la Paix||France|FRA|"
                       "0123456789 0033||2|<null>|A|1"),
        QStringLiteral(
            "0005||<null>||<null>||Urs|Urs|Bahnhofstrasse 5||Bahnhofstrasse 5||Schweiz||||5|<null>|A|1"),
        QStringLiteral(
            "0006|- Meier KG. Filiale Nord|Meier KG.|- Meier KG.|Filiale Nord|Filiale Nord|<null>||"
            "Lindenallee 7|9|Lindenallee 7|9|D|DEU||kontakt@meier-kg.de|2|<null>|A|1"),
        QStringLiteral(
            "0007||<null>||<null>||<null>||10 Downing Street||10 Downing Street||GBR|GBR|||2|<null>|A|1"),
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;

    // A mapped priority: the import itself has none.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT IMPID = %1, IMPPROJECTID, IMPTABLENAME, IMPIMPORTNAME, IMPFILENAME, "
                            "IMPPRIO, IMPTABLEID, IMPRECORDCOUNT, IMPCANCELED, IMPIMPORTDATE > 40000 "
                            "FROM IMPORTS")
                 .arg(fImportID)),
        QStringList{QStringLiteral("1|0|TABLE01|Kunden|FILE: adressen.csv|-1|A|6|0|1")});
    // The counts cover the six stored rows plus the empty line: EmptyHNo is 5 because only row
    // 0006 filled the mapped Hausnr column, and EmptyCompanies 3 are rows 0003, 0005 and 0007.
    const QString json = QStringLiteral(
        "{\"EmptyLines\":\"1\",\"EmptyCompanies\":\"3\",\"EmptySexcodes\":\"3\",\"EmptyFirstnames\":\"2\","
        "\"EmptyLastnames\":\"1\",\"EmptyStreets1\":\"0\",\"EmptyHNo\":\"5\",\"EmptyZipCodes\":\"0\","
        "\"EmptyLocations1\":\"0\",\"EmptyCountries\":\"1\"}");
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT WSDTYPE, WSDNAME, WSDSTEP, WSDRECORDID = %1, WSDCOUNT, WSDSTEPSDETAILS "
                            "FROM WORKINGSTEPSDONE")
                 .arg(fImportID)),
        QStringList{QStringLiteral("IMPORTOVERVIEW|Importübersicht|0|1|6|") + json});
    ASSERT_NE(fProject.ImportInfo(), nullptr);
    // Stored rows count 6, while fCounter also counted the empty line and reached 7.
    EXPECT_EQ(fProject.ImportInfo()->RecordCount(), 6);
    EXPECT_EQ(fProject.RecordsImported(), 6);
    EXPECT_EQ(fProject.ImportInfo()->AsJSON(), json);
    // The extra column takes the type of its source field.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT type FROM pragma_table_info('TABLE01') WHERE name = '%1'").arg(kExtra)),
        QStringLiteral("NVARCHAR(255)"));
}

TEST_F(ImportTest, EMailAndPhoneKeepTheirTextAndFeedTheComparisonCleaned) {
    TvtImportFields fields = Mapping(
        {{1, "_VT_IMPAREACODE_"}, {2, "_VT_IMPPHONENUMBER_"}, {3, "_VT_IMPEMAIL_"}, {4, "_VT_COUNTRY_"}});
    // A number without its country is German at an address in Germany or
    // without a country, and stays without one abroad.
    auto stream = OpenCsv({QStringLiteral("Vorwahl;Telefon;EMail;Land"),
                           QStringLiteral("-0721;5555 12;_info@firma.de;"), QStringLiteral(";n/a;k.A.;"),
                           QStringLiteral(";+49 30 1234;.x@y-z.de;A"), QStringLiteral("030;1234567;;A"),
                           QStringLiteral("030;1234567;;D")});
    ASSERT_TRUE(Import(*stream, fields, imOverride));
    // Raw columns keep the text as read; _VT_INTPHONE_ drops the area code's minus, and the row
    // with A gets no 0049 while the row with D does; e-mails lose a leading _ or ., and k.A. gives
    // an empty value.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT _VT_IMPAREACODE_, _VT_IMPPHONENUMBER_, _VT_IMPEMAIL_, _VT_INTPHONE_, "
                            "_VT_INTEMAIL_ FROM TABLE01 ORDER BY _VT_ID_")),
        (QStringList{QStringLiteral("-0721|5555 12|_info@firma.de|0721555512 0049|info@firma.de"),
                     QStringLiteral("<null>|n/a|k.A.||"),
                     QStringLiteral("<null>|+49 30 1234|.x@y-z.de|0301234 0049|x@y-z.de"),
                     QStringLiteral("030|1234567|<null>|0301234567|"),
                     QStringLiteral("030|1234567|<null>|0301234567 0049|")}));
}

TEST_F(ImportTest, PriorityOfTheImport) {
    // Unmapped priority: every row and the import carry the import's priority;
    // 0 stands for 2. Without a street nothing is split or coded.
    for (const int prio : {0, 4}) {
        TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}, {2, "_VT_COUNTRY_"}});
        auto stream = OpenCsv({QStringLiteral("Name;Land"), QStringLiteral("Schulz;D")});
        // Each pass uses imOverride, so the second pass's queries see only its own row and its own
        // IMPORTS row.
        ASSERT_TRUE(Import(*stream, fields, imOverride, prio));
        const QString expected = QString::number(prio == 0 ? 2 : prio);
        EXPECT_EQ(Rows(QStringLiteral("SELECT _VT_PRIO_, _VT_INTCOUNTRY_, _VT_HNO_ FROM TABLE01")),
                  QStringList{expected + QStringLiteral("|<null>|")});
        EXPECT_EQ(Scalar(QStringLiteral("SELECT IMPPRIO FROM IMPORTS")), expected);
    }
}

TEST_F(ImportTest, OnlyEmptyLinesStillCompletes) {
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}, {2, "_VT_LOCATION1_"}});
    // Fields holding only a space or a tab count as empty, so both lines are empty: read (2), none
    // stored, and the import still completes with a record count of 0.
    auto stream = OpenCsv({QStringLiteral("Name;Ort"), QStringLiteral(" ; "), QStringLiteral(";\t")});
    ASSERT_TRUE(Import(*stream, fields, imOverride));
    EXPECT_EQ(fCounter, 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPRECORDCOUNT, IMPCANCELED FROM IMPORTS")), QStringList{"0|0"});
    // left(18) compares only the start of the details JSON, which holds the EmptyLines count.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT WSDSTEPSDETAILS FROM WORKINGSTEPSDONE")).left(18),
              QStringLiteral("{\"EmptyLines\":\"2\","));
}

TEST_F(ImportTest, StreamWithoutRecordsChangesNothing) {
    ImportTwoAddresses();
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
    auto stream = OpenCsv({QStringLiteral("Name")});
    // A header without records: ImportData returns false and leaves no ImportInfo, and the two
    // earlier rows and their IMPORTS row stay even though imOverride was asked for.
    EXPECT_FALSE(Import(*stream, fields, imOverride));
    EXPECT_EQ(fProject.ImportInfo(), nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM IMPORTS")), QStringLiteral("1"));
}

TEST_F(ImportTest, AppendAddsOnlyMissingColumns) {
    ImportTwoAddresses();
    const QStringList before = Columns();
    ASSERT_TRUE(before.contains(kExtra));

    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
    // Given in lower case, kExtra is still recognised as the existing column, so no second column
    // is added for it.
    fields.AddField(2, kExtra.toLower(), QStringLiteral("Bemerkung"), QString()); // exists already
    fields.AddField(3, QStringLiteral("IMP202612121400000000002"), QStringLiteral("Umsatz"), QString());
    // IGNORE as target skips field 4, and no column is created for it.
    fields.AddField(4, QStringLiteral("IGNORE"), QString(), QString());
    auto stream = OpenCsv({QStringLiteral("Name;Bemerkung;Umsatz;Egal"), QStringLiteral("Neu;z;12,5;q")});
    fProject.StartTransaction();
    ASSERT_TRUE(Import(*stream, fields, imAppend, 3));
    fProject.Commit();

    // The one new column is appended after the existing ones.
    EXPECT_EQ(Columns(), before + QStringList{QStringLiteral("IMP202612121400000000002")});
    // Earlier rows get NULL in the new column; the new row keeps 12,5 as text and carries priority
    // 3 and import ID 2.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT _VT_LASTNAME_, %1, IMP202612121400000000002, _VT_PRIO_, _VT_IMPORTID_ "
                            "FROM TABLE01 ORDER BY _VT_ID_")
                 .arg(kExtra)),
        (QStringList{"Alt|x|<null>|1|1", "Bestand|y|<null>|1|1", "Neu|z|12,5|3|2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPID, IMPPRIO, IMPRECORDCOUNT FROM IMPORTS ORDER BY IMPID")),
              (QStringList{"1|1|2", "2|3|1"}));
}

// Raw texts of attributes not mapped, and the country's code without a
// street, are NULL in every record, also where an older table gives the
// column a default.
TEST_F(ImportTest, ColumnsNoRecordFillsStayNullWhateverTheirDefault) {
    // The project is closed so TABLE01 can be created beforehand from the fixed columns, two of
    // them given DEFAULT 'x'; the import then appends to that table.
    CloseProject();
    QStringList columns = TDedupDatabase::Table01FixedColumns();
    for (QString &column : columns)
        if (column.startsWith(QLatin1String("_VT_IMPTITLE_")) ||
            column.startsWith(QLatin1String("_VT_INTCOUNTRY_")))
            column += QStringLiteral(" DEFAULT 'x'");
    RunFileScript(ProjectFile(), QStringLiteral("CREATE TABLE TABLE01(") + columns.join(u", ") + u')');
    OpenProject();
    auto stream = OpenCsv({QStringLiteral("Name;Land"), QStringLiteral("Neu;Deutschland")});
    fProject.StartTransaction();
    ASSERT_TRUE(Import(*stream, Mapping({{1, "_VT_LASTNAME_"}, {2, "_VT_COUNTRY_"}}), imAppend));
    fProject.Commit();
    // _VT_IMPTITLE_ and _VT_INTCOUNTRY_ read NULL although their columns default to 'x', so the
    // stored NULL cannot come from the default.
    EXPECT_EQ(Rows(QStringLiteral("SELECT _VT_LASTNAME_, _VT_IMPLASTNAME_, _VT_IMPCOUNTRY_, _VT_IMPTITLE_, "
                                  "_VT_INTCOUNTRY_, _VT_IMPCOMPANY2_, _VT_IMPSTREET1_ FROM TABLE01")),
              QStringList{"Neu|Neu|Deutschland|<null>|<null>|<null>|<null>"});
}

TEST_F(ImportTest, OverrideReplacesEarlierImports) {
    ImportTwoAddresses();
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
    auto stream = OpenCsv({QStringLiteral("Name"), QStringLiteral("Neu")});
    ASSERT_TRUE(Import(*stream, fields, imOverride));
    // Override drops kExtra, which only the earlier import created, together with the earlier rows
    // and their IMPORTS row.
    EXPECT_FALSE(Columns().contains(kExtra));
    EXPECT_EQ(Rows(QStringLiteral("SELECT _VT_LASTNAME_, _VT_IMPORTID_ FROM TABLE01")), QStringList{"Neu|2"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPID FROM IMPORTS")), QStringList{"2"});
    // One line of the message log tells the user, its caption updated when done.
    TADEMessageServer *log = GetMessageServer();
    ASSERT_NE(log, nullptr);
    // The first log item carries the final caption.
    EXPECT_EQ(log->GetItem(0)->Caption(), QStringLiteral("Vorherige Importe wurden entfernt"));
}

// Inside the caller's transaction the earlier imports are gone only once it
// commits: the log line tells what became of them, never "removed" for
// imports a rollback kept.
TEST_F(ImportTest, TheLogTellsWhatBecameOfEarlierImports) {
    struct Case {
        const char *name;
        bool transaction;
        // A column the source lost after its mapping was made.
        bool lostColumn;
        const char *told;
        QStringList names;
    };
    // The third case maps field 2, which the one-column file lacks, so the import throws and the
    // rollback keeps Alt and Bestand.
    const Case cases[] = {
        {"without a transaction", false, false, "Vorherige Importe wurden entfernt", {"Neu"}},
        {"committed", true, false, "Vorherige Importe wurden entfernt", {"Neu"}},
        {"failed and rolled back", true, true, "Vorherige Importe bleiben erhalten", {"Alt", "Bestand"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With imOverride, ImportTwoAddresses resets the table to Alt and Bestand at the start of
        // each case.
        ImportTwoAddresses();
        auto stream = OpenCsv({QStringLiteral("Name"), QStringLiteral("Neu")});
        TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
        if (c.lostColumn)
            fields.AddField(2, QStringLiteral("_VT_FIRSTNAME_"), QStringLiteral("Vorname"), QString());
        if (c.transaction)
            fProject.StartTransaction();
        if (c.lostColumn) {
            EXPECT_THROW(Import(*stream, fields, imOverride), EADEError);
            fProject.Rollback();
        } else {
            ASSERT_TRUE(Import(*stream, fields, imOverride));
            if (c.transaction)
                fProject.Commit();
        }
        EXPECT_EQ(Rows(QStringLiteral("SELECT _VT_LASTNAME_ FROM TABLE01 ORDER BY _VT_ID_")), c.names);
        TADEMessageServer *log = GetMessageServer();
        ASSERT_NE(log, nullptr);
        QString told;
        // Takes the first caption that starts with Vorherige Importe, and the loop stops as soon
        // as one is found.
        for (int i = 0; i < log->Count() && told.isEmpty(); ++i)
            if (log->GetItem(i)->Caption().startsWith(QStringLiteral("Vorherige Importe")))
                told = log->GetItem(i)->Caption();
        EXPECT_EQ(told, QString::fromUtf8(c.told));
    }
}

TEST_F(ImportTest, CancelByCallbackThenRollbackLeavesProjectAsItWas) {
    ImportTwoAddresses();
    const QStringList table = Rows(QStringLiteral("SELECT * FROM TABLE01"));
    const QStringList imports = Rows(QStringLiteral("SELECT * FROM IMPORTS"));
    const QStringList columns = Columns();

    for (const TImportMode mode : {imOverride, imAppend}) {
        TvtImportFields fields;
        MapAll(fields);
        auto stream = OpenAddressList();
        QList<int> calls;
        // The callback must be called with the project as sender and -1 as maximum; it returns
        // false once the position reaches 2, which cancels the import.
        const TADEIdleNotify idle = [&](void *aSender, int aPos, int aMax, void *) {
            EXPECT_EQ(aSender, &fProject);
            EXPECT_EQ(aMax, -1);
            calls << aPos;
            return aPos < 2;
        };
        fProject.StartTransaction();
        // With 1 as idle counter the callback is called after each record: true at 1, false at 2,
        // then once more with the final count 2.
        EXPECT_EQ(ThrownMessage<ECancelException>([&] { Import(*stream, fields, mode, 5, idle, 1); }),
                  QStringLiteral("Abbruch durch Anwender!"));
        // Before the rollback the import is recorded as cancelled, without a working step.
        EXPECT_EQ(calls, (QList<int>{1, 2, 2})); // the last call reports the final count
        EXPECT_TRUE(fProject.Canceled());
        // Read on the project's own connection before the rollback: two records kept, IMPCANCELED
        // 1, and two rows in TABLE01 for this import.
        EXPECT_EQ(
            OwnRow(QStringLiteral("SELECT IMPRECORDCOUNT, IMPCANCELED, (SELECT COUNT(*) FROM TABLE01 WHERE "
                                  "_VT_IMPORTID_ = IMPID) FROM IMPORTS WHERE IMPID = %1")
                       .arg(fImportID)),
            QStringLiteral("2|1|2"));
        // The one WORKINGSTEPSDONE row is that of ImportTwoAddresses; the cancelled import added
        // none.
        EXPECT_EQ(OwnRow(QStringLiteral("SELECT COUNT(*) FROM WORKINGSTEPSDONE")), QStringLiteral("1"));
        fProject.Rollback();
        // The rollback restores table, imports and columns exactly, in both modes.
        EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM TABLE01")), table);
        EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM IMPORTS")), imports);
        EXPECT_EQ(Columns(), columns);
    }
}

TEST_F(ImportTest, CancelThroughTheFlag) {
    TvtImportFields fields;
    MapAll(fields);
    auto stream = OpenAddressList();
    // The callback always returns true but sets the project's cancel flag at record 3; Import then
    // returns false instead of throwing.
    const TADEIdleNotify idle = [&](void *, int aPos, int, void *) {
        if (aPos == 3)
            fProject.SetCanceled(true);
        return true;
    };
    EXPECT_FALSE(Import(*stream, fields, imOverride, 5, idle, 1));
    EXPECT_TRUE(fProject.Canceled());
    EXPECT_EQ(fCounter, 3);
    // Without a transaction the three records read stay, with IMPCANCELED 1 and no working step.
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPRECORDCOUNT, IMPCANCELED FROM IMPORTS")), QStringList{"3|1"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM WORKINGSTEPSDONE")), QStringLiteral("0"));
}

TEST_F(ImportTest, MappingCheckedBeforeAnythingIsWritten) {
    ImportTwoAddresses();
    const QStringList table = Rows(QStringLiteral("SELECT * FROM TABLE01"));
    // Internal names are refused in any case, as _vt_company_ shows; names that would break out of
    // a quoted identifier or start with a digit are refused as invalid; and a target mapped twice
    // is refused.
    struct Case {
        const char *target;
        const char *message;
    } const cases[] = {
        {"_VT_ID_", "Das Zielfeld \"_VT_ID_\" ist ein internes Feld und kann nicht importiert werden!"},
        {"_vt_company_",
         "Das Zielfeld \"_vt_company_\" ist ein internes Feld und kann nicht importiert werden!"},
        {"_VT_IMPCOMPANY1_",
         "Das Zielfeld \"_VT_IMPCOMPANY1_\" ist ein internes Feld und kann nicht importiert werden!"},
        {"_VT_INTPHONE_",
         "Das Zielfeld \"_VT_INTPHONE_\" ist ein internes Feld und kann nicht importiert werden!"},
        {"a] TEXT, [b", "Das Zielfeld \"a] TEXT, [b\" ist kein gültiger Spaltenname!"},
        {"x\"); DROP TABLE IMPORTS; --",
         "Das Zielfeld \"x\"); DROP TABLE IMPORTS; --\" ist kein gültiger Spaltenname!"},
        {"1ABC", "Das Zielfeld \"1ABC\" ist kein gültiger Spaltenname!"},
        {"_VT_LASTNAME_", "Das Zielfeld \"_VT_LASTNAME_\" ist mehrfach zugeordnet!"},
    };
    for (const Case &c : cases) {
        // Each bad target is tried in both modes, and each must give the same message.
        for (const TImportMode mode : {imOverride, imAppend}) {
            TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
            fields.AddField(2, QString::fromUtf8(c.target), QString(), QString());
            auto stream = OpenCsv({QStringLiteral("A;B"), QStringLiteral("1;2")});
            EXPECT_EQ(ThrownMessage<EADEError>([&] { Import(*stream, fields, mode); }),
                      QString::fromUtf8(c.message));
        }
    }
    // Field number 0 and the IGNORE target leave no field mapped.
    TvtImportFields none = Mapping({{0, "_VT_LASTNAME_"}, {1, "IGNORE"}});
    auto stream = OpenCsv({QStringLiteral("A"), QStringLiteral("1")});
    EXPECT_EQ(ThrownMessage<EADEError>([&] { Import(*stream, none, imOverride); }),
              QStringLiteral("Es wurde kein Feld für den Import zugeordnet!"));
    // None of the refused imports changed TABLE01 or added an IMPORTS row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM TABLE01")), table);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM IMPORTS")), QStringLiteral("1"));
}

// A reserved word is accepted as an additional column; reading it back needs it quoted.
TEST_F(ImportTest, KeywordAsAdditionalColumn) {
    TvtImportFields fields;
    fields.AddField(1, QStringLiteral("ORDER"), QStringLiteral("Order"), QString());
    auto stream = OpenCsv({QStringLiteral("Order"), QStringLiteral("k.a.")});
    ASSERT_TRUE(Import(*stream, fields, imOverride));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ORDER\" FROM TABLE01")), QStringLiteral("k.a."));
}

TEST_F(ImportTest, WriteErrorReachesTheCallerOverAFailedFinish) {
    ImportTwoAddresses();
    CloseProject();
    // The layer reports the kind of failure: a type mismatch for the row, a
    // constraint for finishing the IMPORTS row.
    RunFileScript(
        ProjectFile(),
        QStringLiteral("CREATE TABLE KEYS(ID INTEGER PRIMARY KEY);"
                       "CREATE TRIGGER boom BEFORE INSERT ON TABLE01 WHEN NEW._VT_LASTNAME_ = 'Kaputt' "
                       "BEGIN INSERT INTO KEYS(ID) VALUES ('kein Schlüssel'); END;"
                       "CREATE TRIGGER finish BEFORE UPDATE ON IMPORTS BEGIN SELECT RAISE(ABORT, 'finish "
                       "refused'); END;"));
    OpenProject();
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
    auto stream = OpenCsv({QStringLiteral("Name"), QStringLiteral("Gut"), QStringLiteral("Kaputt")});
    // Counts every progress call; with 1000 as idle counter and two records, only the final call
    // is expected.
    int finalCalls = 0;
    const TADEIdleNotify idle = [&](void *, int, int, void *) {
        ++finalCalls;
        return true;
    };
    fProject.StartTransaction();
    // Inserting a text into an INTEGER PRIMARY KEY fails as datatype mismatch on the Kaputt row;
    // that error must be the one thrown, while the refused IMPORTS update afterwards only reaches
    // the log as constraint failed.
    const QString error =
        ThrownMessage<std::exception>([&] { Import(*stream, fields, imAppend, 5, idle, 1000); });
    EXPECT_TRUE(error.contains(QStringLiteral("datatype mismatch"))) << error.toStdString();
    EXPECT_EQ(finalCalls, 1);
    bool logged = false;
    TADEMessageServer *log = GetMessageServer();
    for (int i = 0; log && i < log->Count(); ++i)
        logged = logged || log->GetItem(i)->Caption().contains(QStringLiteral("constraint failed"));
    EXPECT_TRUE(logged);
    fProject.Rollback();
    // The rollback leaves the two earlier rows.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("2"));
}

TEST_F(ImportTest, FailedImportIsNotRecordedAsCompleted) {
    ImportTwoAddresses();
    CloseProject();
    RunFileScript(ProjectFile(), QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON TABLE01 "
                                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    OpenProject();
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
    auto stream = OpenCsv({QStringLiteral("Name"), QStringLiteral("Neu")});
    // No transaction is opened; the IMPORTS row is still left with record count 0 and cancelled 1,
    // and no working step refers to it.
    EXPECT_THROW(Import(*stream, fields, imAppend), std::exception);
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPRECORDCOUNT, IMPCANCELED FROM IMPORTS WHERE IMPID = %1")
                       .arg(fImportID)),
              QStringList{"0|1"});
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM WORKINGSTEPSDONE WHERE WSDRECORDID = %1").arg(fImportID)),
        QStringLiteral("0"));
}

TEST_F(ImportTest, SourceFieldMissingInTheRecord) {
    // Field 9 does not exist in the two-column file, so the import fails with the field's number
    // and the IMPORTS row stays cancelled with no records.
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}, {9, "_VT_LOCATION1_"}});
    auto stream = OpenCsv({QStringLiteral("Name;Ort"), QStringLiteral("Kunz;Bonn")});
    EXPECT_EQ(ThrownMessage<EADEError>([&] { Import(*stream, fields, imOverride); }),
              QStringLiteral("Das Feld '9' wurde nicht gefunden"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPRECORDCOUNT, IMPCANCELED FROM IMPORTS")), QStringList{"0|1"});
}

TEST_F(ImportTest, PageCacheIsPutBackAfterwards) {
    // Appending to a fresh file, replacing an import (its pages are free
    // then), and failing: the connection keeps its cache size every time.
    const QString size = OwnRow(QStringLiteral("PRAGMA cache_size"));
    ASSERT_NE(size, QStringLiteral("<no row>"));
    for (const bool fails : {false, false, true}) {
        // The third pass maps field 9, which the file lacks, so it fails.
        TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}, {fails ? 9 : 2, "_VT_LOCATION1_"}});
        auto stream = OpenCsv({QStringLiteral("Name;Ort"), QStringLiteral("Kunz;Bonn")});
        if (fails)
            EXPECT_THROW(Import(*stream, fields, imOverride), EADEError);
        else
            EXPECT_TRUE(Import(*stream, fields, imOverride));
        // The cache size must be the same after success and after failure.
        EXPECT_EQ(OwnRow(QStringLiteral("PRAGMA cache_size")), size);
    }
}

TEST_F(ImportTest, ClosedProjectIsRefused) {
    CloseProject();
    TvtImportFields fields = Mapping({{1, "_VT_LASTNAME_"}});
    auto stream = OpenCsv({QStringLiteral("Name"), QStringLiteral("X")});
    EXPECT_EQ(ThrownMessage<EADEError>([&] { Import(*stream, fields, imOverride); }),
              QStringLiteral("Datenbank wurde nicht erstellt!"));
}

// A stream that reports a type of its own for each field, as a database
// source could.
class TypedStream : public TImportStream {
public:
    static constexpr const char *kClassName = "TTypedStream";
    ~TypedStream() override { Close(); }

    // Field names with their types in field-number order; the test fills them before Open.
    std::vector<std::pair<QString, TFieldType>> fFields;
    // One string list per record, its values by field index; QStringList::value gives an empty
    // text for a missing value.
    std::vector<QStringList> fRows;

    TFieldType GetFieldType(const QString &aFieldname) override {
        for (const auto &[name, type] : fFields)
            if (name == aFieldname)
                return type;
        return ftUnknown;
    }
    // Field numbers count from 1 here, so field 1 is fFields[0]; at() throws for a number out of
    // range.
    TFieldType GetFieldType(int aFieldNo) override { return fFields.at(std::size_t(aFieldNo - 1)).second; }
    // Ignores the descriptor, registers the names from fFields as the stream's fields, and loads
    // the first record.
    void DoOpen(const QString &, bool, int) override {
        ClearFieldlist();
        for (const auto &field : fFields)
            AddField(field.first);
        First();
    }
    void Close() override {}
    void First() override { Load(0); }
    void Prev() override {}
    void Next() override { Load(fPos + 1); }
    void Last() override {}
    bool Bof() override { return fPos == 0; }
    // At Eof once the position passes the last record, so an empty fRows is at Eof right after
    // Open.
    bool Eof() override { return fPos >= fRows.size(); }

private:
    // Copies the row's texts into the stream's fields; at Eof nothing is loaded.
    void Load(std::size_t aPos) {
        fPos = aPos;
        if (Eof())
            return;
        for (int i = 0; i < FieldCount(); ++i)
            GetField(i)->SetAsString(fRows[fPos].value(i));
    }
    std::size_t fPos = 0;
};

TEST_F(ImportTest, AssignersByTheStreamsFieldTypes) {
    std::unique_ptr<TImportStream> owner = TImportStream::Create<TypedStream>();
    auto &stream = static_cast<TypedStream &>(*owner);
    stream.fFields = {{QStringLiteral("Name"), ftWideString}, {QStringLiteral("Anzahl"), ftInteger},
                      {QStringLiteral("Nummer"), ftLargeint}, {QStringLiteral("Betrag"), ftFloat},
                      {QStringLiteral("Bild"), ftBlob},       {QStringLiteral("Ort"), ftString}};
    // The second row holds values that fit no number: zwölf for an integer, x for a large integer
    // and an empty float.
    stream.fRows = {{"- Meier", "12", "77", "12,5", "xyz", "Köln"}, {"Kunz", "zwölf", "x", "", "", "Bonn"}};
    stream.Open(QStringLiteral("TYPED"));
    TvtImportFields fields;
    fields.AddField(1, QStringLiteral("_VT_LASTNAME_"), QStringLiteral("Name"), QString());
    for (int no = 2; no <= 5; ++no)
        fields.AddField(no, QStringLiteral("IMP") + stream.fFields[std::size_t(no - 1)].first.toUpper(),
                        stream.fFields[std::size_t(no - 1)].first, QString());
    fields.AddField(6, QStringLiteral("_VT_LOCATION1_"), QStringLiteral("Ort"), QString());
    ASSERT_TRUE(Import(stream, fields, imOverride));

    // Integer and large integer both become INTEGER, float REAL and blob BLOB; 12,5 is stored as
    // 12.5, the leading "- " of the name is dropped, x becomes 0 and the empty float 0.0.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT name, type FROM pragma_table_info('TABLE01') WHERE name LIKE 'IMP%'")),
        (QStringList{"IMPANZAHL|INTEGER", "IMPNUMMER|INTEGER", "IMPBETRAG|REAL", "IMPBILD|BLOB"}));
    // A whole number that is none stays empty; the field without an assigner
    // stays empty while the fields after it reach their columns.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT _VT_LASTNAME_, IMPANZAHL, IMPNUMMER, IMPBETRAG, IMPBILD, _VT_LOCATION1_ "
                            "FROM TABLE01 ORDER BY _VT_ID_")),
        (QStringList{"Meier|12|77|12.5|<null>|Köln", "Kunz|<null>|0|0.0|<null>|Bonn"}));
}

TEST(ImportIdleInterval, FollowsTheMeasuredRate) {
    // 250 rows per second with an initial interval of 617.
    struct Case {
        int interval;
        long long imported, seconds;
        int expected;
    } const cases[] = {
        {617, 200, 0, 617},                             // within the first second nothing changes
        {617, 250, 1, 125},                             // half the rate
        {125, 500, 2, 125},                             // fitted once within the first minute
        {617, 20, 1, 25},                               // never below 25
        {617, 2000, 1, 617},                            // fast enough: stays
        {125, 15000, 60, 125},                          // at the full minute fitted anew
        {125, 6000, 60, 50},   {125, 6000, 61, 125},    // between the minutes nothing changes
        {125, 1200, 120, 25},  {125, 150000, 120, 125}, // faster than the initial interval: left alone
        {30, 70000, 120, 291},                          // slower at first, faster later: fitted up again
    };
    // Each case gives the current interval, the initial 617, the rows imported and the whole
    // seconds elapsed; for example, 250 rows in 1 second is 250 rows per second, and the expected
    // 125 is half that.
    for (const Case &c : cases)
        EXPECT_EQ(AdaptIdleInterval(c.interval, 617, c.imported, c.seconds), c.expected)
            << c.interval << " " << c.imported << " " << c.seconds;
}

} // namespace
