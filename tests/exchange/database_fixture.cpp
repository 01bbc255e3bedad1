/*
 * Test helpers for database exchange: they find a MariaDB server from environment variables, turn
 * it into connection strings, register ODBC drivers in a private odbcinst.ini, fetch Access sample
 * files, and build and check a fixed set of tables. Row 1 of "adressen" is built from FixtureName,
 * FixtureStreet and FixtureNote, and ExpectFixtureRow checks against the same functions, so both
 * sides always agree. UseTestOdbcDrivers has to run before an ODBC connection is opened, because
 * the driver manager reads the variables it sets.
 */
#include "database_fixture.h"

#include "child_process.h"

#include "database/ade_ado_stream.h"
#include "database/ade_database.h"
#include "streams/import_stream.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

// Without a host there is no server and callers skip. The port defaults to 3306. The other fields
// stay empty when unset, and a non-numeric port becomes 0 through toUInt.
std::optional<TestServer> FindTestServer() {
    const QByteArray host = qgetenv("VETAK_TEST_MYSQL_HOST");
    if (host.isEmpty())
        return std::nullopt;
    TestServer server;
    server.Host = QString::fromUtf8(host);
    server.Port = qEnvironmentVariable("VETAK_TEST_MYSQL_PORT", QStringLiteral("3306")).toUInt();
    server.User = qEnvironmentVariable("VETAK_TEST_MYSQL_USER");
    server.Password = qEnvironmentVariable("VETAK_TEST_MYSQL_PASSWORD");
    server.Database = qEnvironmentVariable("VETAK_TEST_MYSQL_DATABASE");
    return server;
}

// Only the text "true" counts, in any case, so CI=1 does not.
bool OnCI() {
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString MySQLDescription(const TestServer &aServer) {
    // User, password and database go through one multi-argument arg call, which fills them in one
    // pass. A "%" sequence inside the password is therefore not replaced again.
    return QStringLiteral("Source=%1:%2;ID=%3;Password=%4;Catalog=%5;")
        .arg(aServer.Host)
        .arg(aServer.Port)
        .arg(aServer.User, aServer.Password, aServer.Database);
}

QString OdbcConnectionString(const TestServer &aServer) {
    return QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
        .arg(aServer.Host)
        .arg(aServer.Port)
        .arg(aServer.Database, aServer.User, aServer.Password);
}

namespace {

// Returns the first directory that holds the library, else the bare name, which leaves the lookup
// to the dynamic loader's search path.
QString DriverLibrary(const QString &aName) {
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                            "/usr/lib/odbc/", "/usr/lib64/"})
        if (QFile::exists(QLatin1String(dir) + aName))
            return QLatin1String(dir) + aName;
    return aName;
}

} // namespace

void UseTestOdbcDrivers() {
    // The static directory lives until the program ends, so the ini file stays for the whole run.
    // If a throw happens before done is set, the next call tries again.
    static QTemporaryDir dir;
    static bool done = false;
    if (done)
        return;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder for odbcinst.ini");
    QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write odbcinst.ini");
    ini.write(QStringLiteral("[MariaDB Unicode]\nDriver=%1\nThreading=0\n\n[MDBTools]\nDriver=%2\n")
                  .arg(DriverLibrary(QStringLiteral("libmaodbc.so")),
                       DriverLibrary(QStringLiteral("libmdbodbc.so")))
                  .toUtf8());
    ini.close();
    // ODBCSYSINI names the directory and ODBCINSTINI the file inside it.
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    done = true;
}

QString AccessSample(const QString &aDir, const QString &aName) {
    const QString path = QDir(aDir).filePath(aName);
    // The script runs only when the file is missing. Its outcome is not checked; the second
    // existence test alone decides between the path and an empty string.
    if (!QFile::exists(path)) {
        const QString script = QStringLiteral(VETAK_SOURCE_ROOT "/scripts/fetch-access-samples.sh");
        ChildProcess fetch(QStringLiteral("bash"), {script, aDir}, {ChildProcess::Output::Inherited, false});
        fetch.Finish(300000);
    }
    return QFile::exists(path) ? path : QString();
}

QString FixtureName() {
    return QStringLiteral("Müller");
}

QString FixtureStreet() {
    return QStringLiteral("Straße");
}

QString FixtureNote() {
    return QStringLiteral("Grüße 😀 \"Zitat\" [x]");
}

void CreateFixtureTables(TADEDatabase &aDatabase, const QString &aPrefix) {
    // Every name gets the prefix and the database's own quoting, so "odd]name" and "we`ird" are
    // valid identifiers.
    auto name = [&](const char *aName) { return aDatabase.QuoteName(aPrefix + QString::fromUtf8(aName)); };
    // All five tables are dropped first so that a rerun on the same server starts clean.
    for (const char *table : {"adressen", "odd]name", "we`ird", "Kunden_1", "KundenX1"})
        aDatabase.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + name(table));
    aDatabase.Execute(QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, name VARCHAR(100), "
                                     "strasse VARCHAR(100), bemerkung VARCHAR(200), betrag DECIMAL(10,2), "
                                     "wert DOUBLE, datum DATE, leer VARCHAR(10)) DEFAULT CHARSET=utf8mb4")
                          .arg(name("adressen")));
    // All 600 rows go in one INSERT. For id 7 the loop writes (7, 'Name 7', 'Weg 7', '', 7.5, 7,
    // '2000-01-01', 'x').
    QStringList rows;
    rows << QStringLiteral("(1, '%1', '%2', '%3', 3.25, 3.25, '2024-05-17', NULL)")
                .arg(FixtureName(), FixtureStreet(), FixtureNote());
    for (int id = 2; id <= 600; ++id)
        rows << QStringLiteral("(%1, 'Name %1', 'Weg %1', '', %1.5, %1, '2000-01-01', 'x')").arg(id);
    aDatabase.Execute(QStringLiteral("INSERT INTO %1 VALUES ").arg(name("adressen")) + rows.join(u','));
    for (const char *table : {"odd]name", "we`ird"}) {
        aDatabase.Execute(QStringLiteral("CREATE TABLE %1 (a INT, b VARCHAR(10))").arg(name(table)));
        // Each odd-named table holds its own name in column b.
        aDatabase.Execute(
            QStringLiteral("INSERT INTO %1 VALUES (1, '%2')").arg(name(table), QLatin1String(table)));
    }
    // These two names differ only where "_" stands, which is a LIKE wildcard.
    aDatabase.Execute(QStringLiteral("CREATE TABLE %1 (k1 INT PRIMARY KEY)").arg(name("Kunden_1")));
    aDatabase.Execute(QStringLiteral("CREATE TABLE %1 (kx INT)").arg(name("KundenX1")));
}

void ExpectFixtureTablesOnly(TADEDatabase &aDatabase, const QString &aPrefix) {
    QStringList tables;
    aDatabase.GetTables(tables);
    for (const char *name : {"adressen", "odd]name", "we`ird", "Kunden_1", "KundenX1"})
        EXPECT_TRUE(tables.contains(aPrefix + QString::fromUtf8(name))) << name;
    // Tables of the server's InnoDB, mysql and sys schemas must not leak into the list. Other
    // extra tables are not checked.
    for (const char *foreign : {"innodb_table_stats", "global_priv", "sys_config"})
        EXPECT_FALSE(tables.contains(QLatin1String(foreign))) << foreign;
}

QString FirstValue(TADEDatabase &aDatabase, const QString &aSQL) {
    auto result = aDatabase.FetchQuery(aSQL, true);
    return result->Eof() ? QStringLiteral("<no row>") : result->Value(0);
}

void CreateTestUser(TADEDatabase &aDatabase, const QString &aHost, const QString &aUser,
                    const QString &aPassword) {
    // Dropping first lets a rerun recreate the user. Quotes in the password are doubled; user and
    // host are inserted as they are.
    aDatabase.Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(aUser, aHost));
    QString password = aPassword;
    aDatabase.Execute(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'")
                          .arg(aUser, aHost, password.replace(u'\'', QStringLiteral("''"))));
}

void ExpectFixtureRow(TImportStream &aStream) {
    // These are the values as the stream renders them: a decimal comma, a dd.MM.yyyy date, and the
    // NULL "leer" as a null QString, which compares equal to an empty one.
    const std::pair<const char *, QString> expected[] = {
        {"name", FixtureName()},
        {"strasse", FixtureStreet()},
        {"bemerkung", FixtureNote()},
        {"betrag", QStringLiteral("3,25")},
        {"wert", QStringLiteral("3,25")},
        {"datum", QStringLiteral("17.05.2024")},
        {"leer", QString()},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(aStream.FieldByName(QLatin1String(field))->AsString(), value) << field;
}

void ExpectFailuresLeaveDatabaseUsable(TADEDatabase &aDatabase) {
    const QString sql = QStringLiteral("SELECT * FROM dbsrc_nicht_da");
    const std::function<void()> attempts[] = {
        [&] { aDatabase.FetchQuery(sql, true); },
        [&] { aDatabase.FetchForward(sql); },
        [&] { aDatabase.Execute(QStringLiteral("DELETE FROM dbsrc_nicht_da")); },
    };
    // Every attempt must throw with the table name in its message. Whether it throws or not, the
    // database must not stay locked.
    for (const auto &attempt : attempts) {
        try {
            attempt();
            ADD_FAILURE() << "a statement on a missing table succeeded";
        } catch (const EADEDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("dbsrc_nicht_da"))) << e.what();
        }
        EXPECT_FALSE(aDatabase.Locked());
    }
    // After the failed Open the stream still reports 4096 for "name". A trivial query then shows
    // the connection still answers.
    auto stream = TADEADOStream::Create(aDatabase);
    EXPECT_THROW(stream->Open(sql), EADEDatabaseError);
    EXPECT_EQ(stream->GetFieldSize(QStringLiteral("name")), 4096);
    EXPECT_EQ(FirstValue(aDatabase, QStringLiteral("SELECT 8")), QStringLiteral("8"));
}

void ExpectBoundParameters(TADEDatabase &aDatabase, const QString &aPrefix) {
    const QString table = aDatabase.QuoteName(aPrefix + QStringLiteral("params"));
    aDatabase.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    aDatabase.Execute(
        QStringLiteral("CREATE TABLE %1 (id INT, txt VARCHAR(100)) DEFAULT CHARSET=utf8mb4").arg(table));
    // The text carries quotes, a backslash, a DROP with a comment marker and a literal ":id". It
    // can only come back unchanged if it is bound as a value and not spliced into the SQL or
    // parsed for parameters.
    const QString text = QStringLiteral("O'Brien\\'; DROP TABLE %1; -- :id \"Grüße\" 😀").arg(table);

    std::unique_ptr<TADEParamSQL> statement = aDatabase.CreateParamSQL();
    // The SQL names :id and :TXT, and the lookups use "ID" and "txt", so parameter names must
    // match without regard to case.
    statement->SetSQL(QStringLiteral("INSERT INTO %1 (id, txt) VALUES (:id, :TXT)").arg(table));
    ASSERT_EQ(statement->Params()->Count(), 2);
    statement->Params()->ParamByName(QStringLiteral("ID"))->SetValue(1);
    statement->Params()->ParamByName(QStringLiteral("txt"))->SetValue(text);
    EXPECT_EQ(statement->Execute(), 1);
    // Row 2 sets only id, and its txt is expected empty. So Empty must clear the bound values
    // while keeping both parameters.
    statement->Empty();
    statement->Params()->ParamByName(QStringLiteral("id"))->SetValue(2);
    EXPECT_EQ(statement->Execute(), 1);
    try {
        statement->Params()->ParamByName(QStringLiteral("fehlt"));
        ADD_FAILURE() << "an unknown parameter was found";
    } catch (const EADEDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'fehlt' nicht gefunden"));
    }

    // Ordering by id puts the quoted text of row 1 first.
    auto result = aDatabase.FetchQuery(QStringLiteral("SELECT txt FROM %1 ORDER BY id").arg(table), true);
    ASSERT_FALSE(result->Eof());
    EXPECT_EQ(result->Value(0), text);
    result->Next();
    ASSERT_FALSE(result->Eof());
    EXPECT_TRUE(result->Value(0).isEmpty());
}
