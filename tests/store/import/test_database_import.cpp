/*
 * Imports tables from live database sources into a real project file and reads the result back
 * with SQL on the project: a MariaDB server, reached directly or through ODBC, and sample Access
 * files opened through ADO. Each test opens a stream on the source database with a SELECT and
 * hands it to the project's ImportData through the fixture's Import helper, inside a transaction.
 * It then checks TABLE01, the IMPORTS row and, for the memo tests, an export of the imported
 * fields. Tests that need a server or sample files first check for them with VETAK_REQUIRE. The
 * password test checks that the stored records and the message log carry the user name but never
 * the password.
 */
#include "../../exchange/database_fixture.h"
#include "export_readback.h"

#include "database/ade_ado_stream.h"
#include "database/ado_database.h"
#include "database/connection_string.h"
#include "database/mysql_database.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "project_test_support.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"

#include <gtest/gtest.h>

namespace {

// Builds a mapping from pairs of source field number and target column, with empty source name and
// label, so each entry carries only the field's number and its target.
TvtImportFields Mapping(std::initializer_list<std::pair<int, const char *>> aTargets) {
    TvtImportFields fields;
    for (const auto &[no, target] : aTargets)
        fields.AddField(no, QString::fromUtf8(target), QString(), QString());
    return fields;
}

// A table of a database source imported into a real project file.
class DatabaseImportTest : public ProjectFileTest {
protected:
    // The base fixture's SetUp runs first, then the project is opened so Import can write to it,
    // and the test ODBC drivers are set up for the ADO connections some tests create.
    void SetUp() override {
        ProjectFileTest::SetUp();
        OpenProject();
        UseTestOdbcDrivers();
    }

    // Reads the statement in one pass forward, as the import run does.
    void Import(TADEDatabase &aDatabase, const QString &aSQL, const TvtImportFields &aFields,
                const QString &aDescription) {
        // A new stream per call, opened on the statement here, so each import starts from the
        // first row of its own result.
        auto stream = TADEADOStream::Create(aDatabase);
        stream->Open(aSQL);
        int importID = 0;
        // The import runs inside an explicit transaction that Commit closes once ImportData has
        // succeeded.
        fProject.StartTransaction();
        // After the stream come: imOverride, so earlier imports are replaced; priority 2; table ID
        // "A"; fCounter, which receives the records read; no idle callback; and 100 as the idle
        // counter.
        ASSERT_TRUE(fProject.ImportData(QStringLiteral("Kunden"), aDescription, importID, aFields, *stream,
                                        imOverride, 2, QStringLiteral("A"), fCounter, {}, 100));
        fProject.Commit();
    }

    // Records read by the last Import, written by ImportData through its counter argument.
    int fCounter = 0;
};

// Imports a 600-row fixture table through the native MySQL source and checks the count, one row's
// last name and the stored description.
TEST_F(DatabaseImportTest, MySQLTable) {
    const std::optional<TestServer> server = FindTestServer();
    VETAK_REQUIRE(server, "no test MariaDB server (VETAK_TEST_MYSQL_HOST)");
    auto db = CreateMySQLDatabase(MySQLDescription(*server));
    ASSERT_TRUE(db);
    // The fixture tables get the prefix dbsrc_imp_, so the address table read below is
    // dbsrc_imp_adressen.
    CreateFixtureTables(*db, QStringLiteral("dbsrc_imp_"));
    // The select list fixes the field numbers, 1 id, 2 name and 3 strasse, which Mapping then
    // assigns.
    Import(*db,
           QStringLiteral("SELECT id, name, strasse FROM %1 ORDER BY id")
               .arg(db->QuoteName(QStringLiteral("dbsrc_imp_adressen"))),
           Mapping({{1, "_VT_IMPORTKEY_"}, {2, "_VT_LASTNAME_"}, {3, "_VT_STREET1_"}}),
           QStringLiteral("MySQL:") + RemovePassword(db->ConnectionString()));
    // fCounter counts every record read, so all 600 fixture rows passed through.
    EXPECT_EQ(fCounter, 600);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("600"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT _VT_LASTNAME_ FROM TABLE01 WHERE _VT_IMPORTKEY_ = '1'")),
              FixtureName());
    // IMPORTS.IMPFILENAME holds the description built with RemovePassword, so the word Password
    // must not appear there.
    EXPECT_FALSE(
        Scalar(QStringLiteral("SELECT IMPFILENAME FROM IMPORTS")).contains(QLatin1String("Password")));
}

// Memo columns (TEXT, MEDIUMTEXT, JSON) and a single-precision FLOAT of a
// MariaDB table, through the MySQL source and through ODBC: each reaches the
// project and the export with its value, a long text whole.
TEST_F(DatabaseImportTest, MemoAndSingleColumnsReachTheExport) {
    const std::optional<TestServer> server = FindTestServer();
    VETAK_REQUIRE(server, "no test MariaDB server (VETAK_TEST_MYSQL_HOST)");
    // 300 copies of ä plus a suffix, longer than the NVARCHAR(255) the project declares, so lang
    // shows whether a long text arrives whole.
    const QString longText = QString(300, u'ä') + QStringLiteral(" Ende");
    // Non-ASCII text with a character outside the Basic Multilingual Plane, which needs the
    // utf8mb4 charset of the table.
    const QString note = QStringLiteral("Rückruf; bitte 😀");
    // The same table and the same checks twice: first through the MySQL source, then through the
    // ADO database on an ODBC connection string.
    for (const bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "ODBC" : "MySQL");
        std::unique_ptr<TADEDatabase> db;
        if (odbc)
            db = CreateADODatabase(OdbcConnectionString(*server), false);
        else
            db = CreateMySQLDatabase(MySQLDescription(*server));
        ASSERT_TRUE(db);
        const QString table = db->QuoteName(QStringLiteral("dbsrc_imp_memo"));
        // Dropped first so that a table left behind by an earlier run does not make CREATE fail.
        db->Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        db->Execute(
            QStringLiteral("CREATE TABLE %1 (id INT, notiz TEXT, lang MEDIUMTEXT, daten JSON, wert FLOAT) "
                           "DEFAULT CHARSET=utf8mb4")
                .arg(table));
        // Row 2 holds a NULL memo, an empty memo and an empty JSON array, so both NULL and an
        // empty text are checked to export as empty fields.
        db->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, '%2', '%3', '[1, 2.5, null]', 1.5), "
                                   "(2, NULL, '', '[]', 2.25)")
                        .arg(table, note, longText));
        TvtImportFields fields;
        const char *const columns[][2] = {{"id", "_VT_IMPORTKEY_"},
                                          {"notiz", "NOTIZ"},
                                          {"lang", "LANG"},
                                          {"daten", "DATEN"},
                                          {"wert", "WERT"}};
        // Each field also gets its source column name, which the export uses as its header;
        // CsvColumn below looks the columns up by these lower-case names.
        for (int i = 0; i < 5; ++i)
            fields.AddField(i + 1, QLatin1String(columns[i][1]), QLatin1String(columns[i][0]), QString());
        Import(*db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"), fields,
               odbc ? QStringLiteral("ADO:") : QStringLiteral("MySQL:"));
        // The memo columns arrive as NVARCHAR(255) and the FLOAT as REAL; SQLite does not enforce
        // the declared 255, which is why lang can still keep all its characters.
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT name, type FROM pragma_table_info('TABLE01') WHERE name IN "
                                "('NOTIZ', 'LANG', 'DATEN', 'WERT') ORDER BY cid")),
            (QStringList{"NOTIZ|NVARCHAR(255)", "LANG|NVARCHAR(255)", "DATEN|NVARCHAR(255)", "WERT|REAL"}));

        // CreateExportStream is given only the path, so the file name's extension is what makes
        // the second pass write a workbook; both passes use the same semicolon descriptor.
        for (const char *format : {"csv", "xlsx"}) {
            const QString out = fDir.filePath(QStringLiteral("export.") + QLatin1String(format));
            std::unique_ptr<TExportStream> stream = CreateExportStream(out);
            stream->Open(SemicolonCsvDescriptor(out));
            int counter = 0;
            // counter receives the records written; 617 is the idle counter, with no idle
            // callback.
            ASSERT_TRUE(fProject.ExportData(fields, stream.get(), counter, {}, TExportMode::emAll, {}, 617));
            stream->Close();
            // Both source rows must be exported.
            ASSERT_EQ(counter, 2);
            if (QLatin1String(format) == u"csv") {
                EXPECT_EQ(CsvColumn(out, QStringLiteral("notiz")), (QStringList{note, QString()}));
                EXPECT_EQ(CsvColumn(out, QStringLiteral("lang")), (QStringList{longText, QString()}));
                EXPECT_EQ(CsvColumn(out, QStringLiteral("daten")),
                          (QStringList{QStringLiteral("[1, 2.5, null]"), QStringLiteral("[]")}));
                // The float comes back with a decimal comma: 1.5 as 1,5 and 2.25 as 2,25.
                EXPECT_EQ(CsvColumn(out, QStringLiteral("wert")), (QStringList{"1,5", "2,25"}));
            } else {
                // The source gives its numbers as German texts, which the REAL column keeps.
                const QStringList rows = WorkbookRows(out);
                // A header row plus the two records.
                ASSERT_EQ(rows.size(), 3);
                // WorkbookRows joins a row's cells with tabs; only the first five cells are
                // compared.
                EXPECT_EQ(rows[1].split(u'\t').mid(0, 5),
                          (QStringList{"1", note, longText, "[1, 2.5, null]", "1,5"}));
                EXPECT_EQ(rows[2].split(u'\t').mid(0, 5), (QStringList{"2", "", "", "[]", "2,25"}));
            }
        }
        // Dropped so the next pass, and the next run, start without it.
        db->Execute(QStringLiteral("DROP TABLE ") + table);
    }
}

// Two Access files through ADO: the first import fills TABLE01 with 8 rows, and the second, again
// imOverride, replaces them so that only its single row remains.
TEST_F(DatabaseImportTest, AccessTables) {
    const QString dir = QStringLiteral(VETAK_TEST_BINARY_DIR "/access-samples");
    const QString fpdev = AccessSample(dir, QStringLiteral("testodbc.mdb"));
    const QString monitor = AccessSample(dir, QStringLiteral("Monitor.mdb"));
    VETAK_REQUIRE(!fpdev.isEmpty() && !monitor.isEmpty(),
                  "Debian's sample Access files could not be fetched");

    auto db = CreateADODatabase(AccessConnectionString(fpdev), false);
    ASSERT_TRUE(db);
    // The file path itself serves as the import description.
    Import(*db, QStringLiteral("SELECT * FROM ") + db->QuoteName(QStringLiteral("FPdev")),
           Mapping({{1, "_VT_IMPORTKEY_"}, {2, "_VT_LASTNAME_"}, {3, "_VT_IMPEMAIL_"}}), fpdev);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("8"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT _VT_LASTNAME_ FROM TABLE01 WHERE _VT_IMPORTKEY_ = '1'")),
              QStringLiteral("Michael Van Canneyt"));

    // Assigning the new connection destroys the one to the first file.
    db = CreateADODatabase(AccessConnectionString(monitor), false);
    ASSERT_TRUE(db);
    // Only fields 1 and 5 are mapped; the other fields of the table are not imported.
    Import(*db, QStringLiteral("SELECT * FROM ") + db->QuoteName(QStringLiteral("Monitor_Authenticate")),
           Mapping({{1, "_VT_IMPORTKEY_"}, {5, "_VT_IMPEMAIL_"}}), monitor);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("1"));
}

// Debian's sample keeps a line's number and speed in memo fields.
TEST_F(DatabaseImportTest, AccessMemoColumnsReachTheExport) {
    // Reads the memo values once straight from a stream and once through import and export, and
    // expects the same texts both ways.
    const QString monitor =
        AccessSample(QStringLiteral(VETAK_TEST_BINARY_DIR "/access-samples"), QStringLiteral("Monitor.mdb"));
    VETAK_REQUIRE(!monitor.isEmpty(), "Debian's sample Access files could not be fetched");
    auto db = CreateADODatabase(AccessConnectionString(monitor), false);
    ASSERT_TRUE(db);
    const QString sql = QStringLiteral("SELECT ID, LineNumber, LineSpeed FROM ") +
                        db->QuoteName(QStringLiteral("Monitor_Authenticate"));
    // The block destroys this reading stream before Import opens its own on the same database.
    QStringList source;
    {
        auto stream = TADEADOStream::Create(*db);
        stream->Open(sql);
        // Confirms the column really is a memo, so the test exercises the memo path.
        ASSERT_EQ(stream->GetFieldType(QStringLiteral("LineNumber")), ftMemo);
        // GetField counts from 0 here, so with ID at 0, field 1 is LineNumber and field 2 is
        // LineSpeed.
        for (; !stream->Eof(); stream->Next())
            source << stream->GetField(1)->AsString() + u'|' + stream->GetField(2)->AsString();
    }
    ASSERT_EQ(source.size(), 1);
    // A lone separator would mean both memos read as empty, which would let the final comparison
    // pass without showing anything.
    ASSERT_NE(source[0], QStringLiteral("|"));
    TvtImportFields fields;
    fields.AddField(1, QStringLiteral("_VT_IMPORTKEY_"), QStringLiteral("ID"), QString());
    fields.AddField(2, QStringLiteral("LINENUMBER"), QStringLiteral("LineNumber"), QString());
    fields.AddField(3, QStringLiteral("LINESPEED"), QStringLiteral("LineSpeed"), QString());
    Import(*db, sql, fields, monitor);
    const QString out = fDir.filePath(QStringLiteral("export.csv"));
    std::unique_ptr<TExportStream> stream = CreateExportStream(out);
    stream->Open(SemicolonCsvDescriptor(out));
    int counter = 0;
    ASSERT_TRUE(fProject.ExportData(fields, stream.get(), counter, {}, TExportMode::emAll, {}, 617));
    stream->Close();
    const QStringList numbers = CsvColumn(out, QStringLiteral("LineNumber"));
    const QStringList speeds = CsvColumn(out, QStringLiteral("LineSpeed"));
    ASSERT_EQ(numbers.size(), 1);
    ASSERT_EQ(speeds.size(), 1);
    // The exported number and speed, joined the same way, must equal what the source stream gave.
    EXPECT_EQ(numbers[0] + u'|' + speeds[0], source[0]);
}

TEST_F(DatabaseImportTest, PasswordReachesNeitherDescriptionNorLog) {
    const std::optional<TestServer> server = FindTestServer();
    VETAK_REQUIRE(server, "no test MariaDB server (VETAK_TEST_MYSQL_HOST)");
    auto admin = CreateMySQLDatabase(MySQLDescription(*server));
    ASSERT_TRUE(admin);
    // A user of its own with a known password, so that the password text can be searched for
    // afterwards.
    CreateTestUser(*admin, server->Host, QStringLiteral("dbsrc_imp_secret"), QStringLiteral("geheim"));

    const QString connection =
        QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;UID=dbsrc_imp_secret;PWD=geheim")
            .arg(server->Host)
            .arg(server->Port);
    auto db = CreateADODatabase(connection, true);
    ASSERT_TRUE(db);
    // A SELECT of two literal rows needs no table, so this test depends on no fixture tables.
    Import(*db, QStringLiteral("SELECT 'Müller' AS name UNION ALL SELECT 'Schmidt'"),
           Mapping({{1, "_VT_LASTNAME_"}}), QStringLiteral("ADO:") + RemovePassword(db->ConnectionString()));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("2"));
    // IMPORTS, PROJECTSTATE and WORKINGSTEPSDONE are joined into one text, so a single search
    // covers all three.
    const QString stored = Rows(QStringLiteral("SELECT IMPFILENAME FROM IMPORTS")).join(u'\n') +
                           Rows(QStringLiteral("SELECT * FROM PROJECTSTATE")).join(u'\n') +
                           Rows(QStringLiteral("SELECT * FROM WORKINGSTEPSDONE")).join(u'\n');
    // The user name is present, which shows that the connection details did reach these records
    // and only the password was left out.
    EXPECT_TRUE(stored.contains(QLatin1String("dbsrc_imp_secret")));
    EXPECT_FALSE(stored.contains(QLatin1String("geheim")));
    // The message log may be absent; when it exists, no caption may contain the password.
    if (TADEMessageServer *log = GetMessageServer()) {
        for (int i = 0; i < log->Count(); ++i)
            EXPECT_FALSE(log->GetItem(i)->Caption().contains(QLatin1String("geheim")));
    }
}

} // namespace
