/*
 * Tests the SQLite connection layer: the length frame every statement text passes before SQLite
 * sees it, and how Execute counts changes and reports failures. They also cover the order of the
 * start, progress and end events and how progress answers interrupt a statement. Further cases
 * cover open, close and create, name quoting, field and table listing, attach, transactions and
 * the SQL log. Most tests use the SQLiteFileTest fixture's open fDb; those that need a connection
 * dying early build their own.
 */
#include "sqlite_test_support.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace {

using Runtime = std::runtime_error;
using Failure = SQLite3Resultset::ESQLiteException;

// --- the statement frame ---------------------------------------------------

struct LengthCase {
    // Test name shown by gtest, taken from this field by the name generator of the instantiation.
    const char *name;
    QString sql;
    // The message Execute must throw for sql, or empty when the text must be accepted.
    QString message; // empty: accepted
};

// Parameterised over LengthCase so each boundary is its own named test on a fresh file.
class StatementLength : public SQLiteFileTest, public ::testing::WithParamInterface<LengthCase> {};

// A comment is a statement text SQLite accepts and runs as nothing, so every
// length can be tried without building real SQL of that size.
QString CommentOfLength(int aLength) {
    // The result has exactly aLength characters: "--" and aLength - 2 x's, so CommentOfLength(5)
    // is "--xxx".
    return QStringLiteral("--") + QString(aLength - 2, QLatin1Char('x'));
}

// Expected text of the too-long rejection, compared verbatim.
const QString cTooLong = QStringLiteral("SQL - Statement has more than 16380 characters!");
// Expected text of the too-short rejection, compared verbatim.
const QString cTooShort = QStringLiteral("SQL - Statement is empty or to short!");

TEST_P(StatementLength, IsCheckedAfterTrimming) {
    const LengthCase &c = GetParam();
    // ThrownMessage yields "<no exception>" when nothing is thrown, which is what accepted cases
    // are compared against.
    const QString message = ThrownMessage<Runtime>([&] { fDb.Execute(c.sql); });
    EXPECT_EQ(message, c.message.isEmpty() ? QStringLiteral("<no exception>") : c.message);
}

// The bounds are 5 and 16384 characters after trimming: "--abc" passes and "--ab" fails, 16384
// passes and 16385 fails. Blanks and control characters around the text are removed first, so "
// --ab \n\t" and "\x01--ab\x1f" count as four characters.
INSTANTIATE_TEST_SUITE_P(
    Frame, StatementLength,
    ::testing::Values(LengthCase{"exactly16384", CommentOfLength(16384), {}},
                      LengthCase{
                          "blanksAround16384", QStringLiteral("  \t") + CommentOfLength(16384) + "\r\n ", {}},
                      LengthCase{"over16384", CommentOfLength(16385), cTooLong},
                      LengthCase{"five", QStringLiteral("--abc"), {}},
                      LengthCase{"four", QStringLiteral("--ab"), cTooShort},
                      LengthCase{"blanksAroundFour", QStringLiteral("   --ab \n\t"), cTooShort},
                      LengthCase{"controlCharsAroundFour", QStringLiteral("\x01--ab\x1f"), cTooShort},
                      LengthCase{"empty", QString(), cTooShort}),
    [](const auto &aInfo) { return std::string(aInfo.param.name); });

TEST_F(SQLiteFileTest, LengthIsCheckedBeforeSQLiteSeesTheText) {
    int starts = 0;
    // The start event counts calls; it must stay at zero because a three-character text is
    // rejected before any event fires.
    fDb.SetOnStartCmd([&](TSQLite3CustomObj *) { return ++starts, true; });
    EXPECT_THROW(fDb.Execute(QStringLiteral("SEL")), Runtime);
    // The result set goes through the same frame when opened, not only Execute.
    TSQLite3Resultset result(fDb, QStringLiteral("SEL"));
    EXPECT_THROW(result.Open(), Runtime);
    EXPECT_EQ(starts, 0);
}

// --- Execute -------------------------------------------------------------------

TEST_F(SQLiteFileTest, ExecuteSumsTheRowsChangedByEveryStatement) {
    // Execute adds up the changes of each statement: 1 for the first insert, 2 for the second, and
    // 2 for the update of the rows holding 2 and 3, giving 5.
    fDb.Execute(QStringLiteral("CREATE TABLE t(a INTEGER)"));
    EXPECT_EQ(fDb.Execute(QStringLiteral("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2), (3); "
                                         "UPDATE t SET a = a + 1 WHERE a > 1;")),
              5);
    // Statements that change nothing add nothing (sqlite3_changes would repeat the last count).
    EXPECT_EQ(fDb.Execute(QStringLiteral("CREATE TABLE u(b); PRAGMA user_version = 3; BEGIN; COMMIT;")), 0);
    // Nothing is left prepared: the connection closes cleanly.
    fDb.Close();
    // Close only ends up disconnected if Execute finalised every statement it prepared.
    EXPECT_FALSE(fDb.Connected());
}

TEST_F(SQLiteFileTest, ExecuteAcceptsATrailingCommentOrBlanks) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    // After the last statement only a comment and blanks remain; Execute must treat that tail as
    // nothing to run rather than as a failure.
    EXPECT_EQ(fDb.Execute(QStringLiteral("INSERT INTO t VALUES (1); -- the end\n   ")), 1);
    // A lone semicolon between comments is an empty statement and adds nothing to the count.
    EXPECT_EQ(fDb.Execute(QStringLiteral("/* first */ INSERT INTO t VALUES (2);  /* last */ ;  ")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("2"));
}

TEST_F(SQLiteFileTest, ExecuteOfARowReturningStatementFailsWithTheTextOfCode100) {
    std::vector<std::string> events;
    // Records which object the end event names; it must fire once, for the connection, even though
    // Execute throws.
    fDb.SetOnEndCmd([&](TSQLite3CustomObj *aObj) { events.push_back(aObj == &fDb ? "end(db)" : "end(?)"); });
    try {
        fDb.Execute(QStringLiteral("SELECT 1"));
        FAIL() << "no exception";
    } catch (const Failure &error) {
        // Stepping a SELECT yields code 100, SQLite's row-available code; Execute treats any code
        // other than done as a failure and carries SQLite's text for it.
        EXPECT_EQ(error.Message(), QStringLiteral("another row available"));
        EXPECT_EQ(error.ErrorCode(), 100);
    }
    EXPECT_EQ(events, std::vector<std::string>{"end(db)"});
}

TEST_F(SQLiteFileTest, FailuresCarryTheLibraryTextCodeAndDetail) {
    try {
        fDb.Execute(QStringLiteral("SELECT * FROM missing_table"));
        FAIL() << "no exception";
    } catch (const Failure &error) {
        // Message is SQLite's generic text for the code, while Detail holds the connection's
        // specific error message.
        EXPECT_EQ(error.Message(), QStringLiteral("SQL logic error"));
        EXPECT_EQ(error.ErrorCode(), 1);
        EXPECT_EQ(error.Detail(), QStringLiteral("no such table: missing_table"));
        EXPECT_TRUE(error.LogText().contains(QStringLiteral("no such table")));
    }
    fDb.Execute(QStringLiteral("CREATE TABLE t(a PRIMARY KEY)"));
    fDb.Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    try {
        fDb.Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        FAIL() << "no exception";
    } catch (const Failure &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("constraint failed"));
        // ErrorCode keeps the extended code, so a duplicate primary key reports the primary-key
        // constraint code, not the plain constraint code.
        EXPECT_EQ(error.ErrorCode(), SQLITE_CONSTRAINT_PRIMARYKEY); // the extended code, for the log
    }
}

// --- events and progress -----------------------------------------------------

class EventLog {
public:
    // Keeps a reference, so the log must not outlive the connection it watches.
    explicit EventLog(TSQLite3Database &aDb) : fDb(aDb) {}
    // Labels the object an event names: nil, the connection itself, or by its dynamic type; this
    // relies on TSQLite3CustomObj being polymorphic.
    std::string Name(TSQLite3CustomObj *aObj) const {
        if (!aObj)
            return "nil";
        if (aObj == &fDb)
            return "db";
        if (dynamic_cast<TSQLite3Resultset *>(aObj))
            return "resultset";
        if (dynamic_cast<TSQLite3Command *>(aObj))
            return "command";
        return "?";
    }
    // Installs start and end handlers that only log, and optionally a progress handler; aStopAfter
    // below zero never stops the statement.
    void Attach(bool aWithProgress, int aStopAfter = -1) {
        fDb.SetOnStartCmd(
            [this](TSQLite3CustomObj *aObj) { return fEvents.push_back("start:" + Name(aObj)), true; });
        if (aWithProgress)
            fDb.SetOnProgressCmd([this, aStopAfter](TSQLite3CustomObj *aObj) {
                const std::string entry = "progress:" + Name(aObj);
                // Progress may fire many times in one statement; only a change of object adds an
                // entry, which keeps the expected lists independent of how often SQLite calls
                // back.
                if (fEvents.empty() || fEvents.back() != entry)
                    fEvents.push_back(entry); // a run of progress calls is one entry
                // With aStopAfter 1 the first call raises the count to 1, 1 < 1 is false and the
                // statement stops; with a negative aStopAfter the count is never raised because
                // the test short-circuits.
                return aStopAfter < 0 || ++fProgressCalls < aStopAfter;
            });
        fDb.SetOnEndCmd([this](TSQLite3CustomObj *aObj) { fEvents.push_back("end:" + Name(aObj)); });
    }
    // Read directly by the tests after running a statement.
    std::vector<std::string> fEvents;
    // Counts progress calls only while a stop limit is set.
    int fProgressCalls = 0;

private:
    TSQLite3Database &fDb;
};

// Enough virtual-machine instructions for several progress calls.
const QString cLongCount = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 200000) SELECT count(*) FROM c");
// Runs until interrupted (or, if the interruption failed, for a long while).
const QString cEndlessInsert = QStringLiteral(
    "INSERT INTO t SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
    "LIMIT 100000000) SELECT x FROM c)");

// One way of running a statement and the event entries it must produce.
struct EventCase {
    const char *name;
    // Receives the fixture's connection; it runs with the EventLog already attached.
    std::function<void(TSQLite3Database &)> run;
    // Entries in the order fired, with runs of progress collapsed to one.
    std::vector<std::string> expected;
};

// Parameterised over EventCase so each entry point gets a named test.
class EventOrder : public SQLiteFileTest, public ::testing::WithParamInterface<EventCase> {};

// The table is created before the log is attached so that its events are not recorded.
TEST_P(EventOrder, StartProgressEnd) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    EventLog log(fDb);
    // Progress is attached without a stop limit so every statement runs to its end.
    log.Attach(true);
    GetParam().run(fDb);
    // Compared as a whole, so both the order of events and the objects named must match.
    EXPECT_EQ(log.fEvents, GetParam().expected);
}

// Execute's start event names no object while its progress and end events name the connection;
// result sets and commands name themselves in all three events.
INSTANTIATE_TEST_SUITE_P(
    Events, EventOrder,
    ::testing::Values(EventCase{"execute",
                                [](TSQLite3Database &aDb) {
                                    // Taking the text from WITH onward turns the counting query
                                    // into an insert of one row, long enough to trigger progress.
                                    aDb.Execute(QStringLiteral("INSERT INTO t ") +
                                                cLongCount.mid(cLongCount.indexOf("WITH")));
                                },
                                {"start:nil", "progress:db", "end:db"}},
                      EventCase{"executeQuick",
                                [](TSQLite3Database &aDb) {
                                    // Too few instructions for a progress call, so only start and
                                    // end appear.
                                    aDb.Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
                                },
                                {"start:nil", "end:db"}},
                      EventCase{"resultsetOpen",
                                [](TSQLite3Database &aDb) {
                                    // Opening runs the whole count, so progress fires during Open
                                    // and names the result set.
                                    TSQLite3Resultset result(aDb, cLongCount);
                                    result.Open();
                                },
                                {"start:resultset", "progress:resultset", "end:resultset"}},
                      EventCase{"command",
                                [](TSQLite3Database &aDb) {
                                    TSQLite3Command command(aDb);
                                    command.Prepare(QStringLiteral("INSERT INTO t ") +
                                                    cLongCount.mid(cLongCount.indexOf("WITH")));
                                    // Prepare alone runs nothing; the progress calls come from
                                    // Execute.
                                    command.Execute();
                                },
                                {"start:command", "progress:command", "end:command"}}),
    [](const auto &aInfo) { return std::string(aInfo.param.name); });

// A false answer from progress stops the statement; the layer reports it as an interruption
// failure.
TEST_F(SQLiteFileTest, AProgressEventAnsweringFalseInterruptsTheStatement) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    EventLog log(fDb);
    // A stop limit of 1 makes the very first progress call answer false.
    log.Attach(true, 1);
    try {
        // Without the interruption this insert would try to add a hundred million rows.
        fDb.Execute(cEndlessInsert);
        FAIL() << "not interrupted";
    } catch (const Failure &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("interrupted"));
        EXPECT_EQ(error.ErrorCode(), SQLITE_INTERRUPT);
    }
    // Exactly one call shows the statement stopped at the first false answer.
    EXPECT_EQ(log.fProgressCalls, 1);
    EXPECT_EQ(log.fEvents, (std::vector<std::string>{"start:nil", "progress:db", "end:db"}));
    // The statement was rolled back as a whole and the connection works on.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("0"));
}

// The first matching row, x = 1, comes early, so Open returns before progress fires; reaching the
// next match needs many more steps, during which the same registration must still be active.
TEST_F(SQLiteFileTest, AResultSetKeepsItsProgressRegistrationForNext) {
    EventLog log(fDb);
    log.Attach(true, 1);
    TSQLite3Resultset result(fDb,
                             QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                            "LIMIT 100000000) SELECT x FROM c WHERE x = 1 OR x > 99999990"));
    ASSERT_TRUE(result.Open());
    EXPECT_EQ(result.GetField(0).AsInteger(), 1);
    // Next hits the first progress call, which answers false, and fails.
    EXPECT_THROW(result.Next(), Failure);
    // A single call shows Open consumed none, so the handler that stopped Next is the one
    // registered by Open.
    EXPECT_EQ(log.fProgressCalls, 1);
}

// With no progress handler set, no progress entry appears and the long insert is never
// interrupted.
TEST_F(SQLiteFileTest, WithoutAProgressEventNothingIsRegistered) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    EventLog log(fDb);
    log.Attach(false);
    fDb.Execute(QStringLiteral("INSERT INTO t ") + cLongCount.mid(cLongCount.indexOf("WITH")));
    EXPECT_EQ(log.fEvents, (std::vector<std::string>{"start:nil", "end:db"}));
    // The inserted row holds the full count, 200000, showing the statement ran to its end.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT a FROM t")), QStringLiteral("200000"));
}

// An exception from the handler must not unwind through SQLite's frames; the statement is stopped
// and Execute throws the layer's own failure instead.
TEST_F(SQLiteFileTest, AThrowingProgressEventStopsTheStatementInsteadOfCrossingSQLite) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    // The explicit bool return type lets the lambda, which only throws, match the handler type.
    fDb.SetOnProgressCmd([](TSQLite3CustomObj *) -> bool { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(fDb.Execute(cEndlessInsert), Failure);
}

// Destroying a result set must remove its progress registration from the connection.
TEST_F(SQLiteFileTest, ProgressIsNeverReportedForADestroyedResultSet) {
    int calls = 0;
    fDb.SetOnProgressCmd([&](TSQLite3CustomObj *) { return ++calls, true; });
    {
        TSQLite3Resultset result(fDb, cLongCount);
        result.Open();
    }
    const int before = calls;
    // Guards the check below: if Open never called progress, an unchanged count would prove
    // nothing.
    ASSERT_GT(before, 0);
    // A statement that passes no frame of the layer: the freed result set's
    // registration must be gone, or its dangling context would be called.
    ASSERT_EQ(sqlite3_exec(fDb.Handle(), cLongCount.toUtf8().constData(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(calls, before);
}

// --- open, close, create ---------------------------------------------------

TEST_F(SQLiteFileTest, AFailedOpenLeavesTheConnectionClosed) {
    // A path under folders that do not exist, so opening cannot create the file.
    const QString missing = FilePath(QStringLiteral("no/such/folder/x.sdb"));
    try {
        fDb.OpenDatabase(missing);
        FAIL() << "no exception";
    } catch (const SQLite3::ESQLiteException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("SQLite: Unable to open the database file"));
        // Masking with 0xFF reduces an extended code to its primary code, so the check holds for
        // any cannot-open variant.
        EXPECT_EQ(error.ErrorCode() & 0xFF, SQLITE_CANTOPEN);
    }
    // After the failure every observable field is as for a never-opened connection, including -1
    // as the last insert row.
    EXPECT_FALSE(fDb.Connected());
    EXPECT_TRUE(fDb.Filename().isEmpty());
    EXPECT_EQ(fDb.LastInsertRowID(), -1);
    EXPECT_EQ(fDb.Changes(), 0);
}

TEST_F(SQLiteFileTest, OpenSetsFilenameAndLogPathAndCloseClearsThem) {
    // The fixture's open sets Filename to the full path.
    EXPECT_EQ(fDb.Filename(), FilePath(QStringLiteral("test.sdb")));
    // The log path is the database path with ".log" appended.
    EXPECT_EQ(fDb.SQLLogFile(), FilePath(QStringLiteral("test.sdb.log")));
    EXPECT_TRUE(fDb.Connected());
    fDb.Close();
    EXPECT_TRUE(fDb.Filename().isEmpty());
    EXPECT_FALSE(fDb.Connected());
    // A second close on a closed connection must not throw.
    fDb.Close(); // closing twice is harmless
}

TEST_F(SQLiteFileTest, CreateDatabaseRefusesAnExistingFile) {
    const QString existing = fDb.Filename();
    // A separate, unopened connection, so the refusal is due to the file existing, not to fDb
    // being open.
    TSQLite3Database other;
    EXPECT_EQ(ThrownMessage<Failure>([&] { other.CreateDatabase(existing); }),
              QStringLiteral("Database already \"%1\" exists found!").arg(existing));
    // A path that does not yet exist is created and the connection is left open.
    EXPECT_TRUE(other.CreateDatabase(FilePath(QStringLiteral("new.sdb"))));
    EXPECT_TRUE(other.Connected());
}

// Close finalises every statement still prepared on the connection, and closes even while a result
// set is open.
TEST_F(SQLiteFileTest, CloseFinalizesOpenStatementsAndAlwaysCloses) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);"));
    TSQLite3Resultset result(fDb, QStringLiteral("SELECT a FROM t"));
    ASSERT_TRUE(result.Open());
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    // Both statements are still prepared here; closing must not fail because of them.
    fDb.Close();
    EXPECT_FALSE(fDb.Connected());
    EXPECT_FALSE(result.Active());
    // A closed result set reads as inactive and at end, and Next returns false instead of
    // throwing.
    EXPECT_TRUE(result.Eof());
    EXPECT_FALSE(result.Next());
    EXPECT_FALSE(command.Prepared());
    // A command finalised by Close must be prepared again before it can run; executing it throws.
    EXPECT_THROW(command.Execute(), Failure);
}

// The connection is destroyed while a result set still refers to it.
TEST(SQLite3Database, StatementsMayOutliveTheirConnection) {
    QTemporaryDir dir;
    auto db = std::make_unique<TSQLite3Database>();
    db->OpenDatabase(dir.filePath(QStringLiteral("a.sdb")));
    TSQLite3Resultset result(*db, QStringLiteral("SELECT 1 AS one"));
    result.Open();
    // Destroying the connection detaches the result set, which then reports no database.
    db.reset();
    EXPECT_EQ(result.GetDatabase(), nullptr);
    EXPECT_FALSE(result.Active());
    result.SetSQL(QStringLiteral("SELECT 1 AS one"));
    // Reopening without a connection throws instead of touching the destroyed one.
    EXPECT_THROW(result.Open(), Failure);
}

TEST(SQLite3Exception, OpenErrorTextsByPrimaryCode) {
    // 266 is an extended code whose primary code is 266 & 0xFF = 10, SQLite's I/O error code; the
    // text is chosen by that primary code while ErrorCode keeps 266.
    const SQLite3::ESQLiteException io = SQLite3::ESQLiteException::Create(266);
    EXPECT_EQ(io.Message(), QStringLiteral("SQLite: Some kind of disk I/O error occurred"));
    EXPECT_EQ(io.ErrorCode(), 266);
    // A primary code with no text of its own falls back to a message naming the number.
    const SQLite3::ESQLiteException unknown = SQLite3::ESQLiteException::Create(27);
    EXPECT_EQ(unknown.Message(), QStringLiteral("SQLite: Unknown error 27"));
    EXPECT_EQ(unknown.ErrorCode(), 27);
    EXPECT_EQ(SQLite3::ESQLiteException::Create(101).Message(),
              QStringLiteral("SQLite: sqlite3_step() has finished executing"));
    // SQLiteCheck throws only for a non-zero code.
    EXPECT_NO_THROW(SQLite3::SQLiteCheck(0));
    EXPECT_THROW(SQLite3::SQLiteCheck(5), SQLite3::ESQLiteException);
}

TEST(SQLite3Exception, FallbackTextsByFullCode) {
    EXPECT_EQ(Failure::FallbackText(9), QStringLiteral("Interrupted"));
    EXPECT_EQ(Failure::FallbackText(26), QStringLiteral("File is encrypted or is not a database"));
    // FallbackText looks up the full code, so an extended code such as 266 gets no text even
    // though its primary code has one.
    EXPECT_EQ(Failure::FallbackText(266), QStringLiteral("Unknown error"));
    EXPECT_EQ(Failure::FallbackText(0), QStringLiteral("Unknown error"));
}

// --- names, attach, schema ---------------------------------------------------

struct QuoteCase {
    const char *name;
    QString input;
    QString quoted;
};

// Plain TestWithParam: quoting needs no database.
class QuoteName : public ::testing::TestWithParam<QuoteCase> {};

// QuoteName trims, removes one pair of surrounding brackets, doubles any double quote and wraps
// the result in double quotes, so no character in a name can close the quoting.
TEST_P(QuoteName, NeverLetsANameEndTheQuoting) {
    EXPECT_EQ(TSQLite3CustomObj::QuoteName(GetParam().input), GetParam().quoted);
}

// The bracketed case keeps its inner "]" and semicolons inside the quotes, so the whole text stays
// one identifier.
INSTANTIATE_TEST_SUITE_P(
    Names, QuoteName,
    ::testing::Values(QuoteCase{"plain", QStringLiteral("TABLE01"), QStringLiteral("\"TABLE01\"")},
                      QuoteCase{"trimmed", QStringLiteral("  TABLE01 "), QStringLiteral("\"TABLE01\"")},
                      QuoteCase{"bracketed", QStringLiteral("[My Table]"), QStringLiteral("\"My Table\"")},
                      QuoteCase{"closingBracket", QStringLiteral("a]b"), QStringLiteral("\"a]b\"")},
                      QuoteCase{"bracketedWithBracket", QStringLiteral("[a]; DROP TABLE x; --]"),
                                QStringLiteral("\"a]; DROP TABLE x; --\"")},
                      QuoteCase{"doubleQuote", QStringLiteral("x\"y"), QStringLiteral("\"x\"\"y\"")}),
    [](const auto &aInfo) { return std::string(aInfo.param.name); });

TEST_F(SQLiteFileTest, QuotedNamesFromDataReachTheirOwnTable) {
    fDb.Execute(
        QStringLiteral("CREATE TABLE \"a]b\"(x); CREATE TABLE \"q\"\"t\"(y, z); CREATE TABLE a(keep)"));
    QStringList names;
    // GetFieldnames appends to names and returns how many fields it added: 1 for a]b and 2 for
    // q"t, leaving x, y, z.
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("a]b"), names), 1);
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("q\"t"), names), 2);
    EXPECT_EQ(names, (QStringList{"x", "y", "z"}));
    // The bracketed text becomes a single quoted name of a table that does not exist, so nothing
    // is found.
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("[a]; DROP TABLE a; --]"), names), 0);
    // The count query succeeding shows table a still exists after the previous call.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM a")), QStringLiteral("0"));
}

TEST_F(SQLiteFileTest, GetFieldnamesAndTablenames) {
    fDb.Execute(
        QStringLiteral("CREATE TABLE IMPORTS(IMPID INTEGER, IMPNAME TEXT); CREATE TABLE [My Table](a);"
                       "CREATE TABLE FIELDS(FLDID)"));
    QStringList names;
    // A name that is blank after trimming is answered with -1 without a lookup.
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("   "), names), -1);
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("IMPORTS"), names), 2);
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("[IMPORTS]"), names), 2);
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("[My Table]"), names), 1);
    // An unknown table gives 0 and adds nothing.
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("NOTHERE"), names), 0);
    // The list grows across calls: IMPORTS twice, with and without brackets, then My Table's
    // single field.
    EXPECT_EQ(names, (QStringList{"IMPID", "IMPNAME", "IMPID", "IMPNAME", "a"}));
    // GetTablenames appends after the entries already present.
    QStringList tables{QStringLiteral("kept")};
    fDb.GetTablenames(tables);
    // The tables arrive in name order, not in the order they were created.
    EXPECT_EQ(tables, (QStringList{"kept", "FIELDS", "IMPORTS", "My Table"}));
    fDb.Close();
    // A closed connection also answers -1.
    EXPECT_EQ(fDb.GetFieldnames(QStringLiteral("IMPORTS"), names), -1);
}

TEST_F(SQLiteFileTest, AttachBindsThePathSoAnApostropheWorks) {
    // Apostrophes in both folder and file name would end a quoted literal if the path were pasted
    // into the SQL.
    const QString folder = FilePath(QStringLiteral("O'Brien's data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString sortFile = folder + QStringLiteral("/sort'db.tmp");
    EXPECT_TRUE(fDb.AttachDatabase(sortFile, QStringLiteral("SORTDB")));
    // IsAttached matches the alias regardless of case.
    EXPECT_TRUE(fDb.IsAttached(QStringLiteral("sortdb")));
    EXPECT_TRUE(fDb.IsAttached(QStringLiteral("SortDB")));
    fDb.Execute(QStringLiteral("CREATE TABLE SORTDB.TEMPSORT(x); INSERT INTO SORTDB.TEMPSORT VALUES (7);"));
    EXPECT_TRUE(fDb.DetachDatabase(QStringLiteral("SORTDB")));
    EXPECT_FALSE(fDb.IsAttached(QStringLiteral("SORTDB")));
    // Detaching leaves the attached file on disk.
    EXPECT_TRUE(QFile::exists(sortFile));
    // Closed: nothing happens and both still answer true.
    fDb.Close();
    // On a closed connection attach and detach do nothing and still return true.
    EXPECT_TRUE(fDb.AttachDatabase(sortFile, QStringLiteral("SORTDB")));
    EXPECT_TRUE(fDb.DetachDatabase(QStringLiteral("SORTDB")));
}

TEST_F(SQLiteFileTest, TheTemporaryFolderPragmaEscapesItsValue) {
    const QString folder = FilePath(QStringLiteral("it's temp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TSQLite3Database db;
    // The temporary folder is set before opening, so it is applied as the connection opens.
    db.SetTemporyPath(folder);
    ASSERT_TRUE(db.OpenDatabase(FilePath(QStringLiteral("temp.sdb"))));
    auto result = db.RunQuery(QStringLiteral("PRAGMA temp_store_directory"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetField(0).AsString(), folder);
}

TEST_F(SQLiteFileTest, TransactionsCommitAndRollBack) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    fDb.StartTransaction();
    EXPECT_TRUE(fDb.InTransaction());
    fDb.Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    // After rollback the connection is no longer in a transaction and the first insert is gone.
    fDb.Rollback();
    EXPECT_FALSE(fDb.InTransaction());
    fDb.StartTransaction();
    fDb.Execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    fDb.Commit();
    // Only the committed value 2 is in the table.
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT group_concat(a) FROM t")), QStringLiteral("2"));
    // Commit without an open transaction fails.
    EXPECT_THROW(fDb.Commit(), Failure);
}

TEST_F(SQLiteFileTest, LastInsertIdIs64Bit) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a)"));
    // 5000000000 lies beyond the 32-bit range, so both accessors below must carry the full 64-bit
    // value.
    fDb.Execute(QStringLiteral("INSERT INTO t VALUES (5000000000, 1)"));
    EXPECT_EQ(fDb.LastInsertRowID(), 5000000000LL);
    EXPECT_EQ(fDb.GetLastInsertID(), 5000000000LL);
    // Changes reports the rows changed by the last statement, here one.
    EXPECT_EQ(fDb.Changes(), 1);
}

TEST_F(SQLiteFileTest, TheSQLLogGetsEveryStatementAsPassed) {
    fDb.SetEnableSQLLog(true);
    // The text is logged exactly as passed, leading blanks and trailing newline included, and each
    // entry is followed by a newline, hence the blank line after it.
    fDb.Execute(QStringLiteral("  CREATE TABLE t(a)\n"));
    TSQLite3Command command(fDb);
    // Prepare alone writes the statement to the log, without it being executed.
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    QFile log(fDb.SQLLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QStringLiteral("  CREATE TABLE t(a)\n\nINSERT INTO t VALUES (?)\n"));
    // A working log stays switched on.
    EXPECT_TRUE(fDb.EnableSQLLog());
}

TEST_F(SQLiteFileTest, AnUnwritableSQLLogSwitchesItselfOff) {
    // A folder at the log's path makes the log file impossible to open for writing.
    ASSERT_TRUE(QDir().mkpath(fDb.SQLLogFile())); // a folder where the log should be
    fDb.SetEnableSQLLog(true);
    // A log that cannot be written must not make the statement fail.
    EXPECT_NO_THROW(fDb.Execute(QStringLiteral("CREATE TABLE t(a)")));
    // Instead of failing, the log switches itself off.
    EXPECT_FALSE(fDb.EnableSQLLog());
}

TEST_F(SQLiteFileTest, ThreadSafeIsReported) {
    // The connection reports that the SQLite library it uses is thread-safe.
    EXPECT_TRUE(fDb.ThreadSafe());
}

} // namespace
