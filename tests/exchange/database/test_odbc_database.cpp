/*
 * Integration tests for the ODBC source: against the MariaDB test server through its ODBC driver,
 * and against sample Access files through MDBTools, once UseTestOdbcDrivers has set up the
 * drivers. The MariaDB tests compare what ODBC reads with what the native MySQL source reads from
 * the same table, for imports and previews and across the connection character sets the server
 * offers. They also cover cancelling, the busy state of forward results, login prompts and
 * password hiding. The Access tests check table lists, a non-ASCII path, and the German messages
 * for damaged and missing files.
 */
#include "database/ade_ado_stream.h"
#include "database/ado_database.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"
#include "database/mariadb_charset.h"
#include "database/mysql_database.h"
#include "database_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Prefix for this file's tables and users, kept apart from the native source's on the same server.
const QString kPrefix = QStringLiteral("dbsrc_odbc_");

QString Table(const char *aName) {
    return kPrefix + QString::fromUtf8(aName);
}

// An idle callback that asks to cancel once aAfterMs have passed.
TADEIdleNotify CancelAfter(int aAfterMs, int &aCalls) {
    // Shared, so every copy of the callback measures from the moment CancelAfter is called rather
    // than from when the statement starts.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Called again and again while a statement runs; returning true asks to cancel. aCalls is
    // captured by reference, so the counter must outlive the callback.
    return [clock, aAfterMs, &aCalls](void *, int, int, void *) {
        ++aCalls;
        return clock->elapsed() >= aAfterMs;
    };
}

class OdbcMariaDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestOdbcDrivers();
        const std::optional<TestServer> server = FindTestServer();
        VETAK_REQUIRE(server, "no test MariaDB server (VETAK_TEST_MYSQL_HOST)");
        fServer = *server;
        // The second argument allows the login dialog before the first try, but this string
        // carries a password, so it is tried as it is first.
        fDb = CreateADODatabase(OdbcConnectionString(fServer), true);
        ASSERT_TRUE(fDb);
        // Static, so the fixture tables are created once per run and shared by every test of this
        // fixture.
        static bool created = false;
        if (!created) {
            CreateFixtureTables(*fDb, kPrefix);
            created = true;
        }
    }
    void TearDown() override {
        SetLoginPrompt({});
        SetWaitDialogFactory({});
    }

    TestServer fServer;
    std::unique_ptr<TADODatabase> fDb;
};

TEST_F(OdbcMariaDBTest, CatalogueCallsStayInTheDatabaseAndMatchNamesExactly) {
    ExpectFixtureTablesOnly(*fDb, kPrefix);

    // "_" is a pattern character to the driver: Kunden_1 must not also match KundenX1.
    QStringList fields;
    fDb->GetFieldnames(Table("Kunden_1"), fields);
    EXPECT_EQ(fields, QStringList{QStringLiteral("k1")});
    QStringList keys;
    fDb->GetPrimarykey(Table("Kunden_1"), keys);
    EXPECT_EQ(keys, QStringList{QStringLiteral("k1")});

    // Odd names read back their own names through the ODBC source's quoting as well.
    for (const char *name : {"odd]name", "we`ird"})
        EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT b FROM ") + fDb->QuoteName(Table(name))),
                  QString::fromUtf8(name));
    TADEMetaFields types;
    fDb->GetFieldTypes(Table("adressen"), types);
    ASSERT_EQ(types.Count(), 8);
    EXPECT_TRUE(types.FieldByName(QStringLiteral("id"))->Required());
    EXPECT_EQ(types.FieldByName(QStringLiteral("datum"))->FieldType(), ftDate);
}

TEST_F(OdbcMariaDBTest, ValuesArriveAsTheFieldLayerReadsThem) {
    auto stream = TADEADOStream::Create(*fDb);
    stream->Open(QStringLiteral("SELECT * FROM %1 WHERE id = 1").arg(fDb->QuoteName(Table("adressen"))),
                 true);
    EXPECT_EQ(stream->RecordPos(), 0);
    ASSERT_FALSE(stream->Eof());
    ExpectFixtureRow(*stream);

    // All 600 rows for an import, the first ones only for a preview.
    for (const auto &[preview, expected] :
         {std::pair{false, 600}, std::pair{true, TADEADOStream::kPreviewRows}}) {
        // Reopening the same stream replaces its earlier result. A preview stops after
        // kPreviewRows, and because ids run from 1, the last id read equals that count.
        stream->Open(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(fDb->QuoteName(Table("adressen"))),
                     preview);
        int rows = 0;
        QString last;
        // The loop step runs Next and then ++rows, so rows counts each row read once.
        for (; !stream->Eof(); stream->Next(), ++rows)
            last = stream->GetField(0)->Data();
        EXPECT_EQ(rows, expected) << preview;
        EXPECT_EQ(last, QString::number(expected)) << preview;
    }
    // Closing frees the connection for the statement that follows.
    stream->Close();
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 8")), QStringLiteral("8"));
}

// As with the native source, an open forward result makes any other statement fail with
// BusyMessage until the result goes away.
TEST_F(OdbcMariaDBTest, ForwardResultHoldsTheDatabaseBusy) {
    std::unique_ptr<TADEDataset> result = fDb->FetchForward(QStringLiteral("SELECT 1 UNION SELECT 2"));
    try {
        fDb->FetchQuery(QStringLiteral("SELECT 3"), true);
        FAIL() << "a second statement ran during an open forward result";
    } catch (const EADEException &e) {
        EXPECT_EQ(e.Message(), BusyMessage());
    }
    // Destroying the result, without calling Close, is enough to free the connection.
    result.reset();
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 3")), QStringLiteral("3"));

    // The database going first lets the result go; it reads nothing more.
    result = fDb->FetchForward(QStringLiteral("SELECT 1 UNION SELECT 2"));
    fDb.reset();
    result->Next();
    EXPECT_TRUE(result->Eof());
}

// Here the cancel comes from an idle callback passed with the call, not from the wait dialog.
// FetchQuery throws ECancelException, while Execute reports the cancel as an EADEDatabaseError.
TEST_F(OdbcMariaDBTest, CallbackCancelsARunningStatement) {
    int calls = 0;
    // Statements longer than any test may run: only the cancel ends them.
    EXPECT_THROW(fDb->FetchQuery(QStringLiteral("SELECT SLEEP(3600)"), true, CancelAfter(200, calls)),
                 ECancelException);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 4")), QStringLiteral("4"));

    // Execute reports the cancel as a database error that ends with the statement.
    try {
        // A fresh CancelAfter starts a new clock; calls keeps counting from the first statement.
        fDb->Execute(QStringLiteral("DO SLEEP(3600)"), CancelAfter(200, calls));
        FAIL() << "not cancelled";
    } catch (const EADEDatabaseError &e) {
        EXPECT_TRUE(e.Message().endsWith(QLatin1String("\r\nDO SLEEP(3600)"))) << e.what();
    }
    EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 5")), QStringLiteral("5"));

    // A callback that never cancels lets the statement finish.
    EXPECT_EQ(fDb->FetchQuery(QStringLiteral("SELECT 6"), true, CancelAfter(1 << 30, calls))->Value(0),
              QStringLiteral("6"));
}

// Both ways rows are opened, FetchForward for an import and FetchFirst with 500 rows for a
// preview, must give way to the wait dialog's cancel.
TEST_F(OdbcMariaDBTest, WaitDialogCancelsARunningStatement) {
    // An import opens its rows for one pass, a preview its first rows.
    const std::pair<const char *, std::function<void(TADODatabase &, const QString &)>> reads[] = {
        {"import", [](TADODatabase &aDb, const QString &aSQL) { aDb.FetchForward(aSQL); }},
        {"preview", [](TADODatabase &aDb, const QString &aSQL) { aDb.FetchFirst(aSQL, 500); }},
    };
    for (const auto &[name, read] : reads) {
        int calls = 0;
        // Set inside the loop so each read gets its own counter.
        SetWaitDialogFactory([&calls] { return std::make_unique<TestWait>(200, calls); });
        EXPECT_THROW(read(*fDb, QStringLiteral("SELECT SLEEP(3600)")), ECancelException) << name;
        EXPECT_GT(calls, 0) << name;
        // The source stays usable; a statement that ends in time is not cancelled.
        EXPECT_FALSE(fDb->Locked()) << name;
        EXPECT_EQ(FirstValue(*fDb, QStringLiteral("SELECT 4")), QStringLiteral("4")) << name;
        SetWaitDialogFactory({});
    }
}

// The string has a user but no password. With showLogin false the prompt comes after the refused
// first try, and with true before any try. Either way it is called once with the given user.
TEST_F(OdbcMariaDBTest, LoginPromptSuppliesUserAndPassword) {
    QStringList asked;
    SetLoginPrompt([&](const QString &, QString &aUser, QString &aPassword) {
        asked << aUser;
        aUser = fServer.User;
        aPassword = fServer.Password;
        return true;
    });
    const QString withoutLogin =
        QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;Database=%3;UID=nobody")
            .arg(fServer.Host)
            .arg(fServer.Port)
            .arg(fServer.Database);
    // Asked after the first try failed, and before any try when the caller allows the dialog.
    for (bool showLogin : {false, true}) {
        asked.clear();
        auto db = CreateADODatabase(withoutLogin, showLogin);
        ASSERT_TRUE(db);
        EXPECT_EQ(asked, QStringList{QStringLiteral("nobody")});
        EXPECT_EQ(FirstValue(*db, QStringLiteral("SELECT 7")), QStringLiteral("7"));
        // The user and password from the prompt are not written into the kept connection string.
        EXPECT_EQ(db->ConnectionString(), withoutLogin);
    }
    // A string with a password is tried as it is first.
    asked.clear();
    // A string that already has a password gets no prompt, even with the dialog allowed.
    EXPECT_TRUE(CreateADODatabase(OdbcConnectionString(fServer), true));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(OdbcMariaDBTest, PasswordNeverShownNorInErrors) {
    CreateTestUser(*fDb, fServer.Host, QStringLiteral("dbsrc_odbc_secret"), QStringLiteral("geheim"));
    const QString connection =
        QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;UID=dbsrc_odbc_secret;PWD=geheim")
            .arg(fServer.Host)
            .arg(fServer.Port);
    // Connected without the dialog: this test must not prompt.
    auto db = CreateADODatabase(connection, false);
    ASSERT_TRUE(db);
    EXPECT_FALSE(RemovePassword(db->ConnectionString()).contains(QLatin1String("geheim")));

    // A failed connect keeps the string of the last one, and its error hides the password.
    const struct {
        const char *user, *password, *shown;
    } refusals[] = {
        {"geheim", "geheim", "Access denied for user '***'@"},
        {"nobody", "e", "Access denied for user 'nobody'@"},
    };
    for (const auto &r : refusals) {
        try {
            db->Connect(QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;UID=%3;PWD=%4")
                            .arg(fServer.Host)
                            .arg(fServer.Port)
                            .arg(QLatin1String(r.user), QLatin1String(r.password)),
                        false);
            FAIL() << "a wrong login connected";
        } catch (const EADEDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(r.shown))) << e.what();
            EXPECT_FALSE(e.Message().contains(QLatin1String("geheim"))) << e.what();
        }
    }
    // After both refusals the database still holds the string of its last successful connect.
    EXPECT_EQ(db->ConnectionString(), connection);
}

// A long text whose parts of 4095 bytes end inside a character wherever it
// starts: the letters take one to four bytes in UTF-8.
QString LongNordicText(int aOffset) {
    // aOffset letters of plain ASCII shift where the 4095-byte parts fall, so calls with 0 to 3
    // move each cut across the bytes of a multi-byte letter. The 150 repeats make the text span
    // several such parts.
    return QString(aOffset, u'x') + QStringLiteral("Ørsted Ødegård Żółć Ağaoğlu Σταύρος Ù😀Û ").repeated(150);
}

TEST_F(OdbcMariaDBTest, LettersBeyondLatinArriveWholeAsTheMySQLSourceReadsThem) {
    // "kurz" is filled to its last character; NULL and empty stay apart from
    // each other in the database, and both read as empty text.
    const struct {
        // nullopt stands for SQL NULL and an empty QString for the empty string; name, kurz and
        // notiz are the three text columns.
        std::optional<QString> name, kurz, notiz;
    } rows[] = {
        {QStringLiteral("Ørsted"), QStringLiteral("Ødegård"), std::nullopt},
        {QStringLiteral("Müller"), QStringLiteral("Bjørnar"), QStringLiteral("")},
        {QStringLiteral("Zoë Jürgen"), QStringLiteral("Żółćęśń"), LongNordicText(0)},
        {QStringLiteral("Łukasz Brzęczyszczykiewicz"), QStringLiteral("Ağaoğlu"), LongNordicText(1)},
        {QStringLiteral("Gülşen Çağlar İnce Işık"), QStringLiteral("Σταύρος"), LongNordicText(2)},
        {QStringLiteral("Σωκράτης Παπαδόπουλος"), QStringLiteral("ÙÚÛØùúû"), LongNordicText(3)},
        {QStringLiteral("Þórunn Ævarsdóttir 😀"), std::nullopt, QStringLiteral("Ø")},
        {QStringLiteral(""), QStringLiteral(""), std::nullopt},
    };
    // The native source writes the table and also serves as the reference reader.
    auto mysql = CreateMySQLDatabase(MySQLDescription(fServer));
    ASSERT_TRUE(mysql);
    const QString table = Table("namen_Ø");
    mysql->Execute(QStringLiteral("DROP TABLE IF EXISTS ") + mysql->QuoteName(table));
    mysql->Execute(
        QStringLiteral("CREATE TABLE %1 (id INT, name VARCHAR(40), kurz VARCHAR(7), notiz MEDIUMTEXT) "
                       "DEFAULT CHARSET=utf8mb4")
            .arg(mysql->QuoteName(table)));
    // Builds a quoted literal, or NULL for nullopt. It escapes nothing, so it only holds for
    // values without a single quote, as all these rows are.
    auto literal = [](const std::optional<QString> &aValue) {
        return aValue ? u'\'' + *aValue + u'\'' : QStringLiteral("NULL");
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        mysql->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, %4, %5)")
                           .arg(mysql->QuoteName(table))
                           .arg(i)
                           .arg(literal(rows[i].name), literal(rows[i].kurz), literal(rows[i].notiz)));

    QStringList tables;
    fDb->GetTables(tables);
    // The table name has a non-ASCII letter, and the ODBC table list must give it back exactly.
    EXPECT_TRUE(tables.contains(table)) << tables.join(u',').toStdString();

    // Read for an import and for a preview, through ODBC beside the MySQL source.
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY id");
    // Fresh streams on both sources for each pass, so the import and preview reads start at the
    // first row.
    for (bool preview : {false, true}) {
        auto odbc = TADEADOStream::Create(*fDb);
        auto reference = TADEADOStream::Create(*mysql);
        odbc->Open(sql.arg(fDb->QuoteName(table)), preview);
        reference->Open(sql.arg(mysql->QuoteName(table)), preview);
        for (const auto &row : rows) {
            ASSERT_FALSE(odbc->Eof()) << preview;
            ASSERT_FALSE(reference->Eof()) << preview;
            const std::pair<const char *, const std::optional<QString> *> fields[] = {
                {"name", &row.name}, {"kurz", &row.kurz}, {"notiz", &row.notiz}};
            for (const auto &[field, stored] : fields) {
                const QString expected = stored->value_or(QString());
                const QString read = odbc->FieldByName(QLatin1String(field))->AsString();
                // The sizes in the failure text show whether a value was cut short or only
                // differs.
                EXPECT_EQ(read, expected) << field << " preview " << preview << ": " << read.size() << " of "
                                          << expected.size() << " characters";
                // The native source must agree with ODBC character for character.
                EXPECT_EQ(reference->FieldByName(QLatin1String(field))->AsString(), read) << field;
            }
            odbc->Next();
            reference->Next();
        }
        EXPECT_TRUE(odbc->Eof()) << preview;
    }

    // Where values come as UTF-16 (a connection in Latin-1), a value ends at
    // its terminator whatever length the driver reports.
    auto latin1 = CreateADODatabase(OdbcConnectionString(fServer) + QStringLiteral(";CHARSET=latin1"), false);
    ASSERT_TRUE(latin1);
    auto wide = TADEADOStream::Create(*latin1);
    wide->Open(QStringLiteral("SELECT kurz FROM %1 WHERE id IN (0, 1, 5) ORDER BY id")
                   .arg(latin1->QuoteName(table)));
    // Rows 0, 1 and 5 are the kurz values whose letters all exist in Latin-1; rows with letters
    // outside it are left out.
    for (const QString &expected : {*rows[0].kurz, *rows[1].kurz, *rows[5].kurz}) {
        ASSERT_FALSE(wide->Eof());
        EXPECT_EQ(wide->GetField(0)->AsString(), expected);
        wide->Next();
    }
    // Dropped only on success; a fatal failure above leaves the table for the next run's DROP
    // TABLE IF EXISTS.
    mysql->Execute(QStringLiteral("DROP TABLE ") + mysql->QuoteName(table));
}

// MariaDB's driver miscounts the UTF-16 of letters whose low byte is D8 to
// DB (Ø, Ù, Ú, Û); on a connection in Latin-1, as older data sources of
// Latin-1 databases have it, and in UTF-8, names and long values dense in
// them arrive whole, as the MySQL source reads them.
TEST_F(OdbcMariaDBTest, ValuesArriveWholeInEveryConnectionCharacterSet) {
    // Five characters, four of them the letters the driver miscounts, so the long values are dense
    // in them.
    const QString dense = QStringLiteral("ØÙÚÛ ");
    const struct {
        QString name, notiz;
    } rows[] = {
        {QStringLiteral("Søren Ørsted"), dense.repeated(1000) + QStringLiteral("Ende")},
        {QStringLiteral("Úrsula Ùlfsdóttir-Øye"), dense.repeated(2100) + QStringLiteral("Ende")},
        {QStringLiteral("Ø"), QStringLiteral("ÛÛ")},
    };
    // 5 × 1000 + 4 = 5004 and 5 × 2100 + 4 = 10504: the lengths are checked so the read values are
    // compared with what was meant.
    ASSERT_EQ(rows[0].notiz.size(), 5004);
    ASSERT_EQ(rows[1].notiz.size(), 10504);
    auto mysql = CreateMySQLDatabase(MySQLDescription(fServer));
    ASSERT_TRUE(mysql);
    const QString table = Table("dicht");
    mysql->Execute(QStringLiteral("DROP TABLE IF EXISTS ") + mysql->QuoteName(table));
    mysql->Execute(QStringLiteral("CREATE TABLE %1 (id INT, name VARCHAR(40), notiz MEDIUMTEXT) "
                                  "DEFAULT CHARSET=utf8mb4")
                       .arg(mysql->QuoteName(table)));
    // Pasted as literals with no escaping; none of these values holds a quote.
    for (size_t i = 0; i < std::size(rows); ++i)
        mysql->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', '%4')")
                           .arg(mysql->QuoteName(table))
                           .arg(i)
                           .arg(rows[i].name, rows[i].notiz));

    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY id");
    // The same table is read over a Latin-1 and a utf8mb4 connection, each for an import and for a
    // preview.
    for (const char *charset : {"latin1", "utf8mb4"}) {
        auto odbcDb = CreateADODatabase(
            OdbcConnectionString(fServer) + QStringLiteral(";CHARSET=") + QLatin1String(charset), false);
        ASSERT_TRUE(odbcDb);
        for (bool preview : {false, true}) {
            // Labels every failure below with the character set and the kind of read.
            SCOPED_TRACE(std::string(charset) + (preview ? " preview" : " import"));
            auto odbc = TADEADOStream::Create(*odbcDb);
            auto reference = TADEADOStream::Create(*mysql);
            odbc->Open(sql.arg(odbcDb->QuoteName(table)), preview);
            reference->Open(sql.arg(mysql->QuoteName(table)), preview);
            for (const auto &row : rows) {
                ASSERT_FALSE(odbc->Eof());
                ASSERT_FALSE(reference->Eof());
                for (const auto &[field, stored] :
                     {std::pair{"name", &row.name}, std::pair{"notiz", &row.notiz}}) {
                    const QString read = odbc->FieldByName(QLatin1String(field))->AsString();
                    EXPECT_EQ(read, *stored)
                        << field << ": " << read.size() << " of " << stored->size() << " characters";
                    EXPECT_EQ(reference->FieldByName(QLatin1String(field))->AsString(), read) << field;
                }
                odbc->Next();
                reference->Next();
            }
            EXPECT_TRUE(odbc->Eof());
        }
    }
    mysql->Execute(QStringLiteral("DROP TABLE ") + mysql->QuoteName(table));
}

// Every character set the server offers for a connection is either read
// as the server itself converts into it, whole, or refused in German before
// a value is read; never cut short or decoded otherwise.
TEST_F(OdbcMariaDBTest, EveryConnectionCharacterSetReadsAsTheServerOrIsRefused) {
    // Values with letters from many scripts, one of them dense in the miscounted letters and one
    // with a character beyond the Basic Multilingual Plane.
    const QString names[] = {
        QStringLiteral("Søren Ørsted"),
        QStringLiteral("ØÙÚÛ ").repeated(1000) + QStringLiteral("Ende"),
        QStringLiteral("Müller-Lüdenscheidt Straße é ñ € Łódź Żółć ő ű ř ě Ağaoğlu İşık"),
        QStringLiteral("Жанна Юрий Σωκράτης שלום سلام สวัสดี Երևան თბილისი Ąžuolas Ēriks"),
        QStringLiteral("東京 カタカナ ひらがな ｶﾀｶﾅ 〜−¢£¬‖ 北京 中文 서울 😀"),
    };
    auto mysql = CreateMySQLDatabase(MySQLDescription(fServer));
    ASSERT_TRUE(mysql);
    const QString table = mysql->QuoteName(Table("zeichensatz"));
    mysql->Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    mysql->Execute(
        QStringLiteral("CREATE TABLE %1 (id INT, name MEDIUMTEXT) DEFAULT CHARSET=utf8mb4").arg(table));
    for (size_t i = 0; i < std::size(names); ++i)
        mysql->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2, '%3')").arg(table).arg(i).arg(names[i]));

    // A character set of one byte per character is also read byte by byte:
    // all of them as they stand in the connection's character set.
    QByteArray everyByte;
    // Every byte value except 0, used as one extra row for the sets of one byte per character.
    for (int byte = 1; byte < 256; ++byte)
        everyByte += char(byte);
    // CONVERT makes the server itself turn each value into the set under test, so the ODBC read
    // and the native reference come from the same conversion.
    const QString select = QStringLiteral("SELECT id, CONVERT(name USING %1) FROM %2 ORDER BY 1");
    // Puts a first row with id -1, holding every byte read in the set under test, ahead of the
    // table's rows. QString::arg fills %1, %2 and %3 in number order, so one call fills the set,
    // the table and the hex bytes.
    const QString selectBytes =
        QStringLiteral("SELECT -1, CONVERT(UNHEX('%3') USING %1) UNION ALL ") + select;
    QStringList refused;
    // SHOW CHARACTER SET gives one row per set: column 0 is its name and column 3 its maximum
    // bytes per character.
    auto charsets = mysql->FetchQuery(QStringLiteral("SHOW CHARACTER SET"), true);
    int count = 0;
    for (; !charsets->Eof(); charsets->Next(), ++count) {
        const QString charset = charsets->Value(0);
        SCOPED_TRACE(charset.toStdString());
        const QString connection = OdbcConnectionString(fServer) + QStringLiteral(";CHARSET=") + charset;
        std::unique_ptr<TADODatabase> odbc;
        try {
            // Connecting with a set the program cannot decode must fail with
            // UnreadableCharsetMessage, which names the connection without its password and the
            // set.
            odbc = CreateADODatabase(connection, false);
        } catch (const EADEDatabaseError &e) {
            EXPECT_EQ(e.Message(), UnreadableCharsetMessage(RemovePassword(connection), charset)) << e.what();
            refused << charset;
            continue;
        }
        ASSERT_TRUE(odbc);
        // Only sets of one byte per character get the extra row of every byte.
        const QString sql = charsets->Value(3) == QLatin1String("1")
                                ? selectBytes.arg(charset, table, QLatin1String(everyByte.toHex()))
                                : select.arg(charset, table);
        // The server's own conversion, read over UTF-8 by the MySQL source.
        auto expected = mysql->FetchQuery(sql, true);
        // The two results are read in step, one row of each per loop.
        auto read = odbc->FetchForward(sql);
        for (; !expected->Eof(); expected->Next(), read->Next()) {
            ASSERT_FALSE(read->Eof());
            QString want = expected->Value(1), got = read->Value(1);
            // Lengths are compared first, so a value cut short fails with its row id before the
            // text is compared.
            ASSERT_EQ(got.size(), want.size()) << "row " << expected->Value(0).toStdString();
            // A byte the server has no character for it never sends.
            if (expected->Value(0) == QLatin1String("-1"))
                for (qsizetype i = 0; i < want.size(); ++i)
                    if ((want[i] == u'?' && everyByte[i] != '?') || want[i] == QChar::ReplacementCharacter)
                        got[i] = want[i];
            // Compared as std::string so a failure prints both texts.
            EXPECT_EQ(got.toStdString(), want.toStdString()) << "row " << expected->Value(0).toStdString();
        }
        EXPECT_TRUE(read->Eof());
    }
    // At least 40 sets must have been tried, so the loop did not end early on a short list.
    EXPECT_GE(count, 40);
    // Sets the program must refuse, then sets it must read.
    for (const char *charset : {"dec8", "hp8", "swe7", "binary", "sjis"})
        EXPECT_TRUE(refused.contains(QLatin1String(charset))) << charset;
    for (const char *charset : {"latin1", "utf8mb3", "utf8mb4", "cp850", "cp1250"})
        EXPECT_FALSE(refused.contains(QLatin1String(charset))) << charset;
    mysql->Execute(QStringLiteral("DROP TABLE ") + table);
}

// A data source may set the character set out of sight of the string.
TEST_F(OdbcMariaDBTest, DataSourceInAnUnreadableCharacterSetIsRefused) {
    // A temporary odbc.ini defines a data source in dec8; the connection string names the data
    // source but no character set.
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[vetak_dec8]\nDriver=MariaDB Unicode\nServer=%1\nPort=%2\nCHARSET=dec8\n")
                  .arg(fServer.Host)
                  .arg(fServer.Port)
                  .toUtf8());
    ini.close();
    // ODBCINI points the driver manager at the temporary file for the connect below.
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    const QString dsn = QStringLiteral("DSN=vetak_dec8;UID=%1;PWD=%2").arg(fServer.User, fServer.Password);
    try {
        CreateADODatabase(dsn, false);
        ADD_FAILURE() << "a data source in dec8 was read";
    } catch (const EADEDatabaseError &e) {
        // The message names the string without its password.
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Die Datenquelle \"DSN=vetak_dec8;UID=%1\" liefert ihre Texte im Zeichensatz "
                           "\"dec8\", den das Programm nicht lesen kann.")
                .arg(fServer.User)))
            << e.what();
    }
    // Unset so that later tests use the usual data source files again.
    qunsetenv("ODBCINI");
}

// Only MariaDB's driver hands over values the program decodes itself: another
// driver's string that carries CHARSET is not refused for it.
TEST(OdbcCharacterSetKey, OnlyMariaDBsDriverHasItCheckedBeforeConnecting) {
    // Port 1 on the local host has no server, so every connect fails. What is checked is which
    // error: only the MariaDB driver's string must be refused for its character set.
    UseTestOdbcDrivers();
    for (const char *driver :
         {"{MariaDB Unicode}", "{MySQL ODBC 8.0 Unicode Driver}", "{PostgreSQL Unicode}"}) {
        SCOPED_TRACE(driver);
        const bool mariadb = QByteArray(driver).contains("Maria");
        const QString connection =
            QStringLiteral("Driver=%1;Server=127.0.0.1;Port=1;CHARSET=dec8").arg(QLatin1String(driver));
        try {
            CreateADODatabase(connection, false);
            ADD_FAILURE() << "connected";
        } catch (const EADEDatabaseError &e) {
            EXPECT_EQ(e.Message() == UnreadableCharsetMessage(connection, QStringLiteral("dec8")), mariadb)
                << e.what();
        }
    }
}

// Tests on Access files read through MDBTools; SetUp fixes the C locale.
class AccessFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In the C locale a file name with non-ASCII letters reaches the driver right only if the
        // source encodes it as UTF-8 itself.
        std::setlocale(LC_ALL, "C");
        UseTestOdbcDrivers();
        fSamples = QStringLiteral(VETAK_TEST_BINARY_DIR "/access-samples");
    }
    // AccessSample gives an empty path when a sample file is not there, which the tests check
    // before using it.
    QString Sample(const QString &aName) { return AccessSample(fSamples, aName); }

    QString fSamples;
};

// Each sample file must report adtAccess and list exactly its one table; then one table is read
// fully: 8 rows of 3 fields.
TEST_F(AccessFileTest, TableListsAndRows) {
    const QString fpdev = Sample(QStringLiteral("testodbc.mdb"));
    const QString monitor = Sample(QStringLiteral("Monitor.mdb"));
    VETAK_REQUIRE(!fpdev.isEmpty() && !monitor.isEmpty(),
                  "Debian's sample Access files could not be fetched");

    const std::pair<QString, QStringList> files[] = {
        {fpdev, {QStringLiteral("FPdev")}},
        {monitor, {QStringLiteral("Monitor_Authenticate")}},
    };
    for (const auto &[file, expected] : files) {
        auto db = CreateADODatabase(AccessConnectionString(file), false);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->DatabaseType(), adtAccess);
        QStringList tables;
        db->GetTables(tables);
        EXPECT_EQ(tables, expected) << file.toStdString();
    }

    auto db = CreateADODatabase(AccessConnectionString(fpdev), false);
    auto stream = TADEADOStream::Create(*db);
    stream->Open(QStringLiteral("SELECT * FROM ") + db->QuoteName(QStringLiteral("FPdev")));
    int rows = 0;
    for (; !stream->Eof(); stream->Next())
        ++rows;
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(stream->FieldCount(), 3);
}

TEST_F(AccessFileTest, PathIsPassedAsUtf8WhateverTheLocale) {
    const QString fpdev = Sample(QStringLiteral("testodbc.mdb"));
    VETAK_REQUIRE(!fpdev.isEmpty(), "Debian's sample Access files could not be fetched");
    QTemporaryDir dir;
    // A copy under a name with an umlaut, to test the path encoding.
    const QString umlaut = dir.filePath(QStringLiteral("Kundenübersicht.mdb"));
    ASSERT_TRUE(QFile::copy(fpdev, umlaut));

    // The Jet string of an Access file names the same file.
    const QString jet =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=") + umlaut;
    // Both the string AccessConnectionString builds and a Jet provider string must open the same
    // copy.
    for (const QString &connection : {AccessConnectionString(umlaut), jet}) {
        auto db = CreateADODatabase(connection, false);
        ASSERT_TRUE(db) << connection.toStdString();
        // No WHERE: MDBTools leaks what it parses for one.
        EXPECT_EQ(FirstValue(*db, QStringLiteral("SELECT UserName FROM FPdev")),
                  QStringLiteral("Michael Van Canneyt"));
    }

    // A file that cannot be opened is reported at once: no login could help.
    int asked = 0;
    // The prompt counts its calls and would accept; it must not be called at all for a file that
    // cannot be opened.
    SetLoginPrompt([&asked](const QString &, QString &, QString &) { return ++asked > 0; });
    EXPECT_THROW(CreateADODatabase(AccessConnectionString(dir.filePath(QStringLiteral("fehlt.mdb"))), false),
                 EADEDatabaseError);
    SetLoginPrompt({});
    EXPECT_EQ(asked, 0);

    // A ';' in the path is refused as soon as the string is built, with a German message that
    // names the semicolon.
    try {
        AccessConnectionString(dir.filePath(QStringLiteral("a;b.mdb")));
        FAIL() << "a path with ';' was taken";
    } catch (const EADEDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Semikolon"))) << e.what();
    }
}

// Each broken file must fail, on connect or on preview, with a German first line that names the
// path and never with the generic unknown ODBC error. The broken files are plain text, an empty
// file, a file cut inside the catalogue and a file cut inside a table. Where MDBTools gives a
// reason, its text follows on later lines.
TEST_F(AccessFileTest, DamagedFileIsNamedInTheError) {
    const QString fpdev = Sample(QStringLiteral("testodbc.mdb"));
    VETAK_REQUIRE(!fpdev.isEmpty(), "Debian's sample Access files could not be fetched");
    QFile sample(fpdev);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray good = sample.readAll();
    QTemporaryDir dir;
    const struct {
        const char *file;
        QByteArray bytes;
        const char *toolText; // after the first line, where MDBTools has one
    } cases[] = {
        {"text.mdb", QByteArray("Name;Ort\nM\xc3\xbcller;K\xc3\xb6ln\n").repeated(200), ""},
        {"leer.accdb", QByteArray(), ""},
        {"katalog_abgeschnitten.mdb", good.left(8192), ""},
        {"tabelle_abgeschnitten.mdb", good.left(40000), "Couldn't parse SQL"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        try {
            // Opened and previewed as the source page does.
            auto db = CreateADODatabase(AccessConnectionString(path), false);
            auto stream = TADEADOStream::Create(*db);
            stream->Open(QStringLiteral("SELECT TOP 500 * FROM ") + db->QuoteName(QStringLiteral("FPdev")),
                         true);
            FAIL() << c.file << " was read";
        } catch (const EADEDatabaseError &e) {
            const QStringList lines = e.Message().split(u'\n');
            EXPECT_EQ(
                lines.first(),
                QStringLiteral("Die Datei \"%1\" kann nicht als Access-Datenbank gelesen werden.").arg(path))
                << c.file;
            EXPECT_FALSE(e.Message().contains(QLatin1String("Unbekannter ODBC-Fehler"))) << e.what();
            // An empty toolText is contained in any message, so this check only applies where
            // MDBTools has text.
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.toolText))) << e.what();
        }
    }
    // A missing file is called missing.
    const QString missing = dir.filePath(QStringLiteral("fehlt.mdb"));
    try {
        CreateADODatabase(AccessConnectionString(missing), false);
        FAIL() << "a missing file was opened";
    } catch (const EADEDatabaseError &e) {
        // A missing file gets its own message instead of the damaged-file one.
        EXPECT_EQ(e.Message(), QStringLiteral("Die Access-Datei \"%1\" wurde nicht gefunden.").arg(missing));
    }
}

// The same shared checks as for the native source, here through ODBC.
TEST_F(OdbcMariaDBTest, FailedStatementsFreeWhatTheyMade) {
    ExpectFailuresLeaveDatabaseUsable(*fDb);
}

TEST_F(OdbcMariaDBTest, ParametersAreBoundNotPasted) {
    ExpectBoundParameters(*fDb, kPrefix);
}

} // namespace
