#pragma once

#include "database/database_prompts.h"

#include <QElapsedTimer>
#include <QString>

#include <optional>

class TADEDatabase;
class TImportStream;

// The test MariaDB server from VETAK_TEST_MYSQL_HOST/PORT/USER/PASSWORD/DATABASE.
struct TestServer {
    QString Host;
    unsigned Port = 0;
    QString User;
    QString Password;
    QString Database;
};
std::optional<TestServer> FindTestServer();

// True under CI, where a missing server or sample file fails a test instead of skipping it.
bool OnCI();

// Skips the test, or fails it under CI.
#define VETAK_REQUIRE(aCondition, aWhat)                                                                     \
    do {                                                                                                     \
        if (!(aCondition)) {                                                                                 \
            if (OnCI())                                                                                      \
                FAIL() << (aWhat);                                                                           \
            GTEST_SKIP() << (aWhat);                                                                         \
        }                                                                                                    \
    } while (false)

// "Source=host:port;ID=user;Password=...;Catalog=db;" as the server dialog writes it.
QString MySQLDescription(const TestServer &aServer);
// "Driver={MariaDB Unicode};Server=...;Port=...;Database=...;UID=...;PWD=..."
QString OdbcConnectionString(const TestServer &aServer);

// Registers the MariaDB and MDBTools drivers in an odbcinst.ini of the test's
// own (ODBCSYSINI), so no machine-wide ODBC set-up is needed. Idempotent.
void UseTestOdbcDrivers();

// The path of a Debian sample Access file ("testodbc.mdb", "Monitor.mdb"),
// fetched into aDir on first use; empty when it cannot be had.
QString AccessSample(const QString &aDir, const QString &aName);

// Tables named with aPrefix: "adressen" (600 rows; row 1 holds Müller,
// Straße, an emoji, 3.25, a date and NULL), "odd]name", "we`ird",
// "Kunden_1" and "KundenX1". Made anew through aDatabase.
void CreateFixtureTables(TADEDatabase &aDatabase, const QString &aPrefix);
// GetTables of the test database: every fixture table, nothing of the
// server's own schemas (mysql, sys).
void ExpectFixtureTablesOnly(TADEDatabase &aDatabase, const QString &aPrefix);
// The first value of a query's first row ("<no row>" without one).
QString FirstValue(TADEDatabase &aDatabase, const QString &aSQL);
// A server user of its own with that password and no rights beyond logging in.
void CreateTestUser(TADEDatabase &aDatabase, const QString &aHost, const QString &aUser,
                    const QString &aPassword);

// A missing table makes every kind of statement fail with the server's
// message; the database is free again afterwards and a stream stays closed.
void ExpectFailuresLeaveDatabaseUsable(TADEDatabase &aDatabase);

// A statement with ":name" parameters inserts a text full of quotes and a
// NULL into a table of its own (aPrefix + "params") and reads them back.
void ExpectBoundParameters(TADEDatabase &aDatabase, const QString &aPrefix);

// The current record is row 1 of "adressen", as the field layer reads it:
// text byte-exact, 3,25, 17.05.2024, NULL empty.
void ExpectFixtureRow(TImportStream &aStream);
// The text values of row 1 of "adressen" (name, strasse, bemerkung).
QString FixtureName();
QString FixtureStreet();
QString FixtureNote();

// The wait dialog of a database source as the tests see it: it only counts
// its calls and, once aCancelAfterMs have passed (never when negative),
// asks to cancel.
class TestWait : public IADEWaitSession {
public:
    TestWait(int aCancelAfterMs, int &aCalls) : fCancelAfterMs(aCancelAfterMs), fCalls(aCalls) {
        fClock.start();
    }
    bool Idle() override {
        ++fCalls;
        return fCancelAfterMs >= 0 && fClock.elapsed() >= fCancelAfterMs;
    }

private:
    QElapsedTimer fClock;
    int fCancelAfterMs;
    int &fCalls;
};
