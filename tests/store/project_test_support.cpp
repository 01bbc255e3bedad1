/*
 * Test helpers that read and write a project file through a separate SQLite connection for each
 * call, and turn query results into plain strings that tests can compare. The fixture owns a
 * temporary folder and a TDedupDatabase. Its setup helpers close the project, write the file
 * directly, then reopen it so the project sees the changes. Problems are reported as gtest
 * failures, not exceptions. UserText is the exception: it catches what an action throws and
 * returns that error's user text.
 */
#include "project_test_support.h"

#include "child_process.h"
#include "project/storage_failure.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Owns one SQLite handle for the length of a helper call. It opens read/write and creates the file
// when missing. Copying is deleted so the handle is closed exactly once, in the destructor.
struct Connection {
    sqlite3 *db = nullptr;
    explicit Connection(const QString &aFile) {
        sqlite3_open_v2(aFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~Connection() { sqlite3_close_v2(db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

} // namespace

void RunFileScript(const QString &aFile, const QString &aSQL) {
    Connection connection(aFile);
    char *error = nullptr;
    const int rc = sqlite3_exec(connection.db, aSQL.toUtf8().constData(), nullptr, nullptr, &error);
    // sqlite3_exec runs the statements of the script in turn and stops at the first error. The
    // failure message carries SQLite's error text and the whole script.
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << aSQL.toStdString();
    sqlite3_free(error);
}

QStringList FileRows(const QString &aFile, const QString &aSQL) {
    Connection connection(aFile);
    sqlite3_stmt *stmt = nullptr;
    QStringList rows;
    // A length of -1 reads the SQL up to its terminator. Only the first statement is prepared,
    // since the tail pointer is not asked for.
    if (sqlite3_prepare_v2(connection.db, aSQL.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(connection.db) << "\n" << aSQL.toStdString();
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            values << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                           ? QStringLiteral("<null>")
                           : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
        // A row of 1, NULL and 'x' becomes "1|<null>|x".
        rows << values.join(u'|');
    }
    sqlite3_finalize(stmt);
    return rows;
}

QString UserText(const std::function<void()> &aAction) {
    try {
        aAction();
    } catch (const std::exception &error) {
        return UserErrorText(error);
    }
    // Reached only when the action returns normally. Exceptions not derived from std::exception
    // are not caught.
    return QStringLiteral("<kein Fehler>");
}

QString FileScalar(const QString &aFile, const QString &aSQL) {
    const QStringList rows = FileRows(aFile, aSQL);
    // section takes the text before the first "|", so "3|x" gives "3".
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().section(u'|', 0, 0);
}

QString FixtureScript(const QString &aName) {
    // Not __FILE__: a compiler cache or a prefix map makes it relative to the build folder.
    QFile file(QStringLiteral(VETAK_SOURCE_ROOT "/tests/store/fixtures/") + aName);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << aName.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString FileDump(const QString &aFile) {
    const ChildRun sqlite = RunChild(QStringLiteral("sqlite3"), {aFile, QStringLiteral(".dump")}, 30000);
    EXPECT_TRUE(sqlite.Succeeded()) << sqlite.errors.toStdString();
    return QString::fromUtf8(sqlite.output);
}

// Two checks joined by UNION ALL. The first finds members whose head id is above zero but matches
// no existing id. The second finds rows flagged as heads that no member points to.
QStringList BrokenGroups(const QString &aFile) {
    return FileRows(aFile,
                    QStringLiteral("SELECT 'member ' || _VT_ID_ FROM TABLE01 WHERE _VT_DUBHEADID_ > 0 AND "
                                   "_VT_DUBHEADID_ NOT IN (SELECT _VT_ID_ FROM TABLE01) UNION ALL "
                                   "SELECT 'head ' || _VT_ID_ FROM TABLE01 WHERE _VT_HASDUPLICATES_ = 1 AND "
                                   "_VT_ID_ NOT IN "
                                   "(SELECT _VT_DUBHEADID_ FROM TABLE01 WHERE _VT_DUBHEADID_ > 0)"));
}

void ProjectFileTest::SetUp() {
    // A temporary folder that could not be created stops the test before any file work.
    ASSERT_TRUE(fDir.isValid());
}

void ProjectFileTest::OpenProject() {
    ASSERT_TRUE(fProject.OpenDatabase(ProjectFile()));
}

void ProjectFileTest::CreateTable01(const QString &aFile, const QStringList &aExtraColumns) {
    QStringList columns = TDedupDatabase::Table01FixedColumns();
    for (const QString &extra : aExtraColumns)
        columns << extra;
    RunFileScript(aFile, QStringLiteral("CREATE TABLE TABLE01(") + columns.join(QStringLiteral(", ")) + u')');
}

// Opening and closing creates the project file. TABLE01 and the fixture rows are then written
// while no connection of the project is open, and the final open picks them up.
void ProjectFileTest::CreateTwoImportProject() {
    OpenProject();
    CloseProject();
    CreateTable01(ProjectFile(), {QStringLiteral("[KUNDENNR] NVARCHAR(255)")});
    RunFileScript(ProjectFile(), FixtureScript(QStringLiteral("two_imports.sql")));
    OpenProject();
}
