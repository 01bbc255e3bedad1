/*
 * Integration tests for the native MySQL/MariaDB source against a test server found by
 * FindTestServer. The fixture connects afresh for every test but creates the shared fixture tables
 * only once per run. Tests lean on helpers from the database fixture for the table list, a known
 * row, failure cleanup and bound parameters. The process-wide wait dialog factory and login prompt
 * are reset in TearDown, so one test's settings cannot reach the next.
 */
#include "database/ade_ado_stream.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"
#include "database/mysql_database.h"
#include "database_fixture.h"

#include <gtest/gtest.h>

namespace {

// Every table and user made here starts with this prefix, which keeps them apart from those the
// ODBC tests make on the same server.
const QString kPrefix = QStringLiteral("dbsrc_my_");

QString Table(const char *aName) {
    return kPrefix + QString::fromUtf8(aName);
}

class MySQLSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<TestServer> server = FindTestServer();
        VETAK_REQUIRE(server, "no test MariaDB server (VETAK_TEST_MYSQL_HOST)");
        fServer = *server;
        fDb = CreateMySQLDatabase(MySQLDescription(fServer));
        ASSERT_TRUE(fDb);
        // Static, so the first test that runs creates the fixture tables and every later test in
        // the run reuses them.
        static bool created = false;
        if (!created) {
            CreateFixtureTables(*fDb, kPrefix);
            created = true;
        }
    }
    // Tests set these hooks to lambdas that capture their own locals by reference; if left set, a
    // later connection would call into a finished test's frame.
    void TearDown() override {
        SetWaitDialogFactory({});
        SetLoginPrompt({});
    }

    TestServer fServer;
    std::unique_ptr<TMySQLDatabase> fDb;
};

// The database name comes from the description, and the connection string is compared with the
// description verbatim.
TEST_F(MySQLSourceTest, TableListHoldsTheTestDatabaseOnly) {
    ExpectFixtureTablesOnly(*fDb, kPrefix);
    EXPECT_EQ(fDb->Databasename(), fServer.Database);
    // The description is kept as given, so connecting with it again can keep the connection.
    EXPECT_EQ(fDb->ConnectionString(), MySQLDescription(fServer));
}

// A server that sets another character set for each new connection of a
// plain user does not change what the source reads.
TEST_F(MySQLSourceTest, ServerSideCharacterSetDoesNotChangeTheValues) {
    // init_connect runs only for connections of users without administrative rights, so a separate
    // plain user is made; the fixture's own connection would not run it.
    const QString user = Table("plain");
    CreateTestUser(*fDb, fServer.Host, user, QStringLiteral("plain"));
    TestServer plain = fServer;
    plain.User = user;
    plain.Password = QStringLiteral("plain");
    // The description then names no database for the plain user.
    plain.Database.clear();
    const QString value = QStringLiteral("Søren Ørsted Müller Łódź");
    for (const char *charset : {"latin1", "dec8", "latin2"}) {
        // For each character set, the server is told to switch every new plain-user connection to
        // it before the source sees that connection.
        fDb->Execute(QStringLiteral("SET GLOBAL init_connect = 'SET NAMES %1'").arg(QLatin1String(charset)));
        std::unique_ptr<TMySQLDatabase> db;
        // init_connect is global on the server: if connecting throws, it is cleared before
        // rethrowing so it does not reach other tests or connections.
        try {
            db = CreateMySQLDatabase(MySQLDescription(plain));
        } catch (...) {
            fDb->Execute(QStringLiteral("SET GLOBAL init_connect = ''"));
            throw;
        }
        // Cleared right after connecting, before any assertion could end the test.
        fDb->Execute(QStringLiteral("SET GLOBAL init_connect = ''"));
        ASSERT_TRUE(db) << charset;
        // The _utf8mb4 introducer fixes the literal's character set on the server, so the value
        // only comes back equal if the source's sending and reading ignore the set that
        // init_connect chose.
        EXPECT_EQ(db->FetchQuery(QStringLiteral("SELECT _utf8mb4'%1'").arg(value), true)->Value(0), value)
            << charset;
    }
}

// Each odd table holds its own name in column b, so reading it back proves QuoteName produced a
// FROM clause that names exactly that table.
TEST_F(MySQLSourceTest, NamesAreQuotedWhereverTheyEnterAStatement) {
    for (const char *name : {"odd]name", "we`ird"}) {
        auto result = fDb->FetchQuery(QStringLiteral("SELECT b FROM ") + fDb->QuoteName(Table(name)), true);
        ASSERT_FALSE(result->Eof()) << name;
        EXPECT_EQ(result->Value(0), QString::fromUtf8(name));
    }
    QStringList fields;
    // Only that exact table: a '_' in the name must not act as a pattern character.
    fDb->GetFieldnames(Table("Kunden_1"), fields);
    EXPECT_EQ(fields, QStringList{QStringLiteral("k1")});
    // The same list is passed again, and the expected result shows that GetFieldnames replaces its
    // contents rather than appending to them.
    fDb->GetFieldnames(Table("we`ird"), fields);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QStringList keys;
    fDb->GetPrimarykey(Table("Kunden_1"), keys);
    EXPECT_EQ(keys, QStringList{QStringLiteral("k1")});

    TADEMetaFields types;
    fDb->GetFieldTypes(Table("adressen"), types);
    ASSERT_EQ(types.Count(), 8);
    EXPECT_TRUE(types.FieldByName(QStringLiteral("id"))->Required());
    EXPECT_EQ(types.FieldByName(QStringLiteral("betrag"))->FieldType(), ftFMTBcd);
    EXPECT_EQ(types.FieldByName(QStringLiteral("datum"))->FieldType(), ftDate);
    EXPECT_EQ(types.FieldByName(QStringLiteral("name"))->Size(), 100);
    // Statements go out unchanged: brackets in a literal stay brackets.
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT '[a]'")), QStringLiteral("[a]"));
}

// Before Open, a field asked for by name reads as ftString of size 4096; after Open, types and
// sizes come from the result.
TEST_F(MySQLSourceTest, ValuesArriveAsTheFieldLayerReadsThem) {
    auto stream = TADEADOStream::Create(*fDb);
    EXPECT_EQ(stream->GetFieldType(QStringLiteral("name")), ftString);
    EXPECT_EQ(stream->GetFieldSize(QStringLiteral("name")), 4096);
    stream->Open(QStringLiteral("SELECT * FROM %1 WHERE id = 1").arg(fDb->QuoteName(Table("adressen"))),
                 true);
    EXPECT_EQ(stream->RecordPos(), 0);
    // RecordCount is -1 for this result, while RecordPos starts at 0 on the first row.
    EXPECT_EQ(stream->RecordCount(), -1);
    ASSERT_FALSE(stream->Eof());
    ExpectFixtureRow(*stream);
    EXPECT_EQ(stream->GetFieldType(QStringLiteral("wert")), ftFloat);
    EXPECT_EQ(stream->GetFieldSize(QStringLiteral("bemerkung")), 200);

    // A query without rows: the fields are there, empty, and the stream is at its end.
    stream->Open(QStringLiteral("SELECT * FROM %1 WHERE id = 0").arg(fDb->QuoteName(Table("adressen"))),
                 true);
    EXPECT_TRUE(stream->Eof());
    EXPECT_EQ(stream->FieldCount(), 8);
    EXPECT_TRUE(stream->FieldByName(QStringLiteral("name"))->AsString().isEmpty());
}

// Open without the preview flag gives a forward result read straight from the connection. While it
// is open the database reports Locked, refuses any other statement with BusyMessage, and the
// stream cannot step back. Closing it frees the connection, even when only part of the rows was
// read.
TEST_F(MySQLSourceTest, ForwardResultIsReadOnceAndHoldsTheDatabaseBusy) {
    auto stream = TADEADOStream::Create(*fDb);
    stream->Open(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(fDb->QuoteName(Table("adressen"))));
    EXPECT_EQ(stream->RecordPos(), 0);
    EXPECT_TRUE(fDb->Locked());
    try {
        fDb->FetchQuery(QStringLiteral("SELECT 1"), true);
        FAIL() << "a second statement ran during an open forward result";
    } catch (const EADEException &e) {
        EXPECT_EQ(e.Message(), BusyMessage());
    }
    // Execute is refused as well as FetchQuery.
    EXPECT_THROW(fDb->Execute(QStringLiteral("DO 1")), EADEException);
    // A forward result has no way back: Prev throws.
    EXPECT_THROW(stream->Prev(), EADEError);

    int rows = 0;
    QString last;
    for (; !stream->Eof(); stream->Next()) {
        last = stream->GetField(0)->AsString();
        ++rows;
    }
    // The fixture table has 600 rows with ids 1 to 600, so the last id read is 600 and RecordPos
    // ends at 600, one past the last row's index.
    EXPECT_EQ(rows, 600);
    EXPECT_EQ(last, QStringLiteral("600"));
    EXPECT_EQ(stream->RecordPos(), 600);
    stream->Close();
    EXPECT_FALSE(fDb->Locked());
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 2")), QStringLiteral("2"));

    // Half read and freed: the connection takes statements again.
    stream->Open(QStringLiteral("SELECT id FROM %1").arg(fDb->QuoteName(Table("adressen"))));
    stream->Close();
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 3")), QStringLiteral("3"));
}

// The result is kept while its database is destroyed; it must then report end of data, and Next
// must leave it there.
TEST_F(MySQLSourceTest, ForwardResultOutlivingItsDatabaseReadsNothingMore) {
    std::unique_ptr<TADEDataset> result = fDb->FetchForward(QStringLiteral("SELECT 1 UNION SELECT 2"));
    fDb.reset();
    EXPECT_TRUE(result->Eof());
    result->Next();
    EXPECT_TRUE(result->Eof());
}

// The wait dialog from the factory cancels the statement, and calls counts how often it was asked.
// Afterwards the connection must be unlocked and answer a new statement.
TEST_F(MySQLSourceTest, CancelStopsTheStatementAndKeepsTheConnection) {
    int calls = 0;
    SetWaitDialogFactory([&] { return std::make_unique<TestWait>(200, calls); });
    // A statement longer than any test may run: only the cancel ends it.
    EXPECT_THROW(fDb->FetchQuery(QStringLiteral("SELECT SLEEP(3600)"), true), ECancelException);
    EXPECT_GT(calls, 0);
    // Cleared before the follow-up check, so that statement runs with no dialog.
    SetWaitDialogFactory({});
    EXPECT_FALSE(fDb->Locked());
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 4")), QStringLiteral("4"));
}

// This dialog does not cancel: the 0.2 s sleep must finish with its result 0. The dialog is called
// more than three times meanwhile, so waiting keeps polling it.
TEST_F(MySQLSourceTest, WaitDialogKeepsTheWindowAliveWithoutCancelling) {
    int calls = 0;
    SetWaitDialogFactory([&] { return std::make_unique<TestWait>(-1, calls); });
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT SLEEP(0.2)")), QStringLiteral("0"));
    EXPECT_GT(calls, 3);
}

// The password holds a blank, a ';' and text shaped like a Catalog item; quoted in the
// description, it must reach the server whole.
TEST_F(MySQLSourceTest, PasswordWithBlankAndSemicolonConnects) {
    CreateTestUser(*fDb, fServer.Host, QStringLiteral("dbsrc_my_pw"),
                   QStringLiteral("ge heim;Catalog=mysql"));
    auto db =
        CreateMySQLDatabase(QStringLiteral("Source=%1:%2;ID=dbsrc_my_pw;Password=\"ge heim;Catalog=mysql\";")
                                .arg(fServer.Host)
                                .arg(fServer.Port));
    ASSERT_TRUE(db);
    // CURRENT_USER shows the login went through as the new user, so the whole password was
    // accepted.
    EXPECT_TRUE(
        FirstValue(*db, QStringLiteral("SELECT CURRENT_USER()")).startsWith(QLatin1String("dbsrc_my_pw@")));
    // The password's "Catalog=" did not become a key of its own.
    EXPECT_TRUE(db->Databasename().isEmpty());
}

// Two checks: the kept connection string shows no password once RemovePassword has run, and a
// refused login's message masks it.
TEST_F(MySQLSourceTest, PasswordNeverShownNorInErrors) {
    CreateTestUser(*fDb, fServer.Host, QStringLiteral("dbsrc_my_secret"), QStringLiteral("geheim"));
    const QString description = QStringLiteral("Source=%1:%2;ID=dbsrc_my_secret;Password=geheim;")
                                    .arg(fServer.Host)
                                    .arg(fServer.Port);
    auto db = CreateMySQLDatabase(description);
    ASSERT_TRUE(db);
    EXPECT_FALSE(RemovePassword(db->ConnectionString()).contains(QLatin1String("geheim")));
    // The server names the user: a user named like the password shows that
    // the hiding works, a one-letter password that the words around stay whole.
    const struct {
        const char *user, *password, *shown;
    } refusals[] = {
        {"geheim", "geheim", "Access denied for user '***'@"},
        {"nobody", "e", "Access denied for user 'nobody'@"},
    };
    for (const auto &r : refusals) {
        try {
            CreateMySQLDatabase(QStringLiteral("Source=%1:%2;ID=%3;Password=%4;")
                                    .arg(fServer.Host)
                                    .arg(fServer.Port)
                                    .arg(QLatin1String(r.user), QLatin1String(r.password)));
            FAIL() << "a wrong login connected";
        } catch (const EADEDatabaseError &e) {
            // Only the start of the message is compared, since what follows '@' depends on the
            // host.
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(r.shown))) << e.what();
            EXPECT_FALSE(e.Message().contains(QLatin1String("geheim"))) << e.what();
        }
    }
}

// The first try uses a wrong password. The prompt is called once with the description's user and
// supplies the right password, and the connection succeeds on that single retry.
TEST_F(MySQLSourceTest, RefusedLoginGetsOneRetryWithThePrompt) {
    QStringList asked;
    SetLoginPrompt([&](const QString &, QString &aUser, QString &aPassword) {
        asked << aUser;
        aPassword = fServer.Password;
        return true;
    });
    TestServer wrong = fServer;
    wrong.Password = QStringLiteral("falsch");
    auto db = CreateMySQLDatabase(MySQLDescription(wrong));
    ASSERT_TRUE(db);
    EXPECT_EQ(asked, QStringList{fServer.User});
    EXPECT_EQ(FirstValue(*db, QStringLiteral("SELECT 5")), QStringLiteral("5"));

    // A cancelled prompt passes the server's refusal.
    SetLoginPrompt([](const QString &, QString &, QString &) { return false; });
    EXPECT_THROW(CreateMySQLDatabase(MySQLDescription(wrong)), EADEDatabaseError);
}

// Clone(true) gives a connected copy with the same connection string; Clone(false) gives a copy
// that is not connected.
TEST_F(MySQLSourceTest, CloneConnectsWithTheSameDescription) {
    std::unique_ptr<TADEDatabase> clone = fDb->Clone(true);
    ASSERT_TRUE(clone->Connected());
    EXPECT_EQ(clone->ConnectionString(), fDb->ConnectionString());
    EXPECT_FALSE(fDb->Clone(false)->Connected());
}

// Shared checks from the database fixture, run here against the native source and in the ODBC
// tests against the ODBC source.
TEST_F(MySQLSourceTest, FailedStatementsFreeWhatTheyMade) {
    ExpectFailuresLeaveDatabaseUsable(*fDb);
}

TEST_F(MySQLSourceTest, ParametersAreBoundNotPasted) {
    ExpectBoundParameters(*fDb, kPrefix);
}

} // namespace
