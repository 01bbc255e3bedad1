// The database source helper against the test MariaDB server (through the
// MySQL driver and through ODBC) and Debian's sample Access files.
#include "database/ade_database.h"
#include "database/ado_database.h"
#include "database/mysql_database.h"
#include "database_fixture.h"
#include "preview/db_import_helper.h"
#include "streams/ade_base.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Every table these tests create starts with this prefix, so SetUp and TearDown drop only their
// own table on the shared server.
const QString cPrefix = QStringLiteral("importpage_helper_");

TEST(DBImportHelper, PrefixesOtherThanADOAndMySQLAreRefused) {
    // The four texts are an ODBC prefix, no prefix, an empty string and a misspelled MySQL prefix;
    // each must throw, and the helper must keep no database, stream or connection string
    // afterwards.
    for (const char *text : {"ODBC:DSN=x", "DSN=x", "", "MySQ:Source=x"}) {
        TDBImportHelper helper;
        try {
            helper.Connect(QString::fromLatin1(text), false);
            // Reaching this line means Connect accepted the text; the text is streamed so the
            // failing case is named.
            FAIL() << text;
        } catch (const EADEError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Datenbank wird zur Zeit nicht unterstützt!")) << text;
        }
        EXPECT_EQ(helper.Database(), nullptr);
        EXPECT_EQ(helper.Stream(), nullptr);
        EXPECT_TRUE(helper.ConnectionString().isEmpty());
    }
}

// Each test gets an admin connection and a fresh two-column table holding exactly one row;
// TearDown removes the table again.
class MariaDBSource : public ::testing::Test {
protected:
    void SetUp() override {
        fServer = FindTestServer();
        VETAK_REQUIRE(fServer.has_value(), "no test MariaDB server");
        fAdmin = CreateMySQLDatabase(MySQLDescription(*fServer));
        ASSERT_TRUE(fAdmin);
        // Dropping before creating clears a table left behind by an earlier run that stopped
        // before its TearDown.
        fAdmin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1einzeln`").arg(cPrefix));
        fAdmin->Execute(
            QStringLiteral("CREATE TABLE `%1einzeln` (Nachname VARCHAR(40), Ort VARCHAR(40))").arg(cPrefix));
        fAdmin->Execute(QStringLiteral("INSERT INTO `%1einzeln` VALUES ('Müller', 'Köln')").arg(cPrefix));
    }
    void TearDown() override {
        // fAdmin stays null when SetUp stopped before connecting, so there is nothing to drop
        // then.
        if (fAdmin)
            fAdmin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1einzeln`").arg(cPrefix));
    }

    std::optional<TestServer> fServer;
    std::unique_ptr<TMySQLDatabase> fAdmin;
};

TEST_F(MariaDBSource, OneRowTablePreviewsItsRow) {
    TDBImportHelper helper;
    // Lower case prefixes are taken.
    helper.Connect(QStringLiteral("mysql:") + MySQLDescription(*fServer), true);
    ASSERT_NE(helper.Stream(), nullptr);
    const QString table = cPrefix + QStringLiteral("einzeln");
    QStringList tables;
    helper.GetTables(tables);
    EXPECT_TRUE(tables.contains(table));
    // The row limit is appended as a LIMIT clause after the back-quoted table name, with no ORDER
    // part when the third argument is empty.
    EXPECT_EQ(helper.GetTopSQL(500, table, QString()),
              QStringLiteral("SELECT * FROM `") + table + "` LIMIT 500");
    auto preview = helper.Stream()->PreviewData(helper.GetTopSQL(500, table, QString()), 100);
    // SetUp inserted one row, so the preview of 500 at most holds one.
    ASSERT_EQ(preview->RecordCount(), 1);
    EXPECT_EQ(preview->Value(0, 0), QStringLiteral("Müller"));
    // A name with a back-quote is quoted, never pasted.
    EXPECT_EQ(helper.GetTopSQL(500, QStringLiteral("a`b"), QStringLiteral("ORDER BY 1")),
              QStringLiteral("SELECT * FROM `a``b` ORDER BY 1 LIMIT 500"));
}

TEST_F(MariaDBSource, SameStringKeepsTheConnectionAnotherConnectsAnew) {
    TDBImportHelper helper;
    const QString mysql = QStringLiteral("MySQL:") + MySQLDescription(*fServer);
    helper.Connect(mysql, true);
    ASSERT_NE(helper.Database(), nullptr);
    // A session variable shows whether the connection is still the same.
    helper.Database()->Execute(QStringLiteral("SET @importpage_mark = 7"));
    // The identical string must keep the open session, so the variable set just above still reads
    // 7.
    helper.Connect(mysql, true);
    EXPECT_EQ(FirstValue(*helper.Database(), QStringLiteral("SELECT @importpage_mark")), QStringLiteral("7"));

    // The same text through ODBC is another source.
    UseTestOdbcDrivers();
    // The ODBC text replaces the MySQL connection with an ADO one, and ConnectionString keeps only
    // the part after the "ADO:" prefix.
    helper.Connect(QStringLiteral("ADO:") + OdbcConnectionString(*fServer), true);
    ASSERT_NE(dynamic_cast<TADODatabase *>(helper.Database()), nullptr);
    EXPECT_EQ(helper.ConnectionString(), OdbcConnectionString(*fServer));
    // ODBC sources other than Access and SQL Server get no row limit they may not know.
    const QString table = cPrefix + QStringLiteral("einzeln");
    const QString sql = helper.GetTopSQL(500, table, QString());
    EXPECT_FALSE(sql.contains(QLatin1String("TOP")));
    auto preview = helper.Stream()->PreviewData(sql, 100);
    // The table reached through ODBC is the one SetUp filled, so the preview shows its single row.
    EXPECT_EQ(preview->RecordCount(), 1);
}

TEST(DBImportHelperAccess, SampleFilePreviewedFromItsFirstRow) {
    std::setlocale(LC_ALL, "C");
    UseTestOdbcDrivers();
    const QString file =
        AccessSample(QStringLiteral(VETAK_TEST_BINARY_DIR "/access-samples"), QStringLiteral("testodbc.mdb"));
    // Without the downloaded sample files the test cannot run, so their absence is reported with
    // this message.
    VETAK_REQUIRE(!file.isEmpty(), "Debian's sample Access files could not be fetched");
    TDBImportHelper helper;
    helper.Connect(QStringLiteral("ADO:") + AccessConnectionString(file), false);
    ASSERT_NE(helper.Stream(), nullptr);
    QStringList tables;
    helper.GetTables(tables);
    // The sample file holds exactly one table, and its preview returns eight records.
    ASSERT_EQ(tables, QStringList{QStringLiteral("FPdev")});
    auto preview = helper.Stream()->PreviewData(helper.GetTopSQL(500, tables.first(), QString()), 100);
    EXPECT_EQ(preview->RecordCount(), 8);
}

} // namespace
