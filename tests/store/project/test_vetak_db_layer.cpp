#include "datasets/sqlite_mem_dataset.h"
#include "project/vetak_db_layer.h"
#include "sqlite_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Sets or removes an environment variable for one test and restores it.
class EnvScope {
public:
    // The previous value is saved only if the variable was set, so the destructor can tell unset
    // from empty and restores either. fName is kept as a pointer, so aName must outlive the scope;
    // the tests pass string literals.
    EnvScope(const char *aName, const std::optional<QString> &aValue) : fName(aName) {
        if (qEnvironmentVariableIsSet(aName))
            fSaved = qEnvironmentVariable(aName);
        if (aValue)
            qputenv(aName, aValue->toLocal8Bit());
        else
            qunsetenv(aName);
    }
    ~EnvScope() {
        if (fSaved)
            qputenv(fName, fSaved->toLocal8Bit());
        else
            qunsetenv(fName);
    }

private:
    const char *fName;
    std::optional<QString> fSaved;
};

class DBLayerTest : public ::testing::Test {
protected:
    QString Pragma(const QString &aName) {
        auto data = fLayer.RunQuery(QStringLiteral("PRAGMA ") + aName);
        return data->IsEmpty() ? QStringLiteral("<no row>") : data->Fields(0).AsString();
    }
    QTemporaryDir fDir;
    TveTAKDBLayer fLayer;
};

TEST_F(DBLayerTest, OpenCreatesTheFolderChainAndAnEmptyDatabase) {
    const QString file = fDir.filePath(QStringLiteral("a/b/c/projekt.sdb"));
    EXPECT_FALSE(fLayer.Connected());
    // The folders a, b and c do not exist yet, so OpenDatabase has to create the whole chain
    // before the file.
    EXPECT_TRUE(fLayer.OpenDatabase(file));
    EXPECT_TRUE(fLayer.Connected());
    EXPECT_TRUE(fLayer.CheckEnv());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(fLayer.Connection().Filename(), file);
    fLayer.Close();
    EXPECT_FALSE(fLayer.Connected());
}

TEST_F(DBLayerTest, OpenSetsTheProgramsPragmas) {
    ASSERT_TRUE(fLayer.OpenDatabase(fDir.filePath(QStringLiteral("p.sdb"))));
    EXPECT_EQ(Pragma(QStringLiteral("synchronous")), QStringLiteral("1")); // NORMAL
    // A negative cache_size gives SQLite's page cache limit in kibibytes instead of pages, here
    // about 500000 KiB.
    EXPECT_EQ(Pragma(QStringLiteral("cache_size")), QStringLiteral("-500000"));
}

struct TempCase {
    const char *name;
    const char
        *temp; // nullptr: unset; "<missing>": a folder that does not exist; "<quote>": one with an apostrophe
    bool own;  // the pragma names TEMP itself (else the system's temporary folder)
};

class TempFolder : public DBLayerTest, public ::testing::WithParamInterface<TempCase> {};

TEST_P(TempFolder, GoesToTheTemporaryFolderPragma) {
    const TempCase &c = GetParam();
    std::optional<QString> value;
    if (c.temp == nullptr)
        value = std::nullopt;
    else if (QLatin1String(c.temp) == QLatin1String("<missing>"))
        value = fDir.filePath(QStringLiteral("missing"));
    else {
        value = fDir.filePath(QStringLiteral("it's temp"));
        ASSERT_TRUE(QDir().mkpath(*value));
    }
    EnvScope env("TEMP", value);
    ASSERT_TRUE(fLayer.OpenDatabase(fDir.filePath(QStringLiteral("t.sdb"))));
    // Only an existing TEMP folder is used; an unset or missing one falls back to
    // QDir::tempPath(), and the connection reports the same folder.
    EXPECT_EQ(Pragma(QStringLiteral("temp_store_directory")), c.own ? *value : QDir::tempPath());
    EXPECT_EQ(fLayer.Connection().TemporyPath(), c.own ? *value : QDir::tempPath());
}

INSTANTIATE_TEST_SUITE_P(Temp, TempFolder,
                         ::testing::Values(TempCase{"unset", nullptr, false},
                                           TempCase{"missingFolder", "<missing>", false},
                                           TempCase{"withApostrophe", "<quote>", true}),
                         [](const auto &aInfo) { return std::string(aInfo.param.name); });

TEST_F(DBLayerTest, RunQueryHandsOutAnOpenSnapshotOnItsFirstRow) {
    ASSERT_TRUE(fLayer.OpenDatabase(fDir.filePath(QStringLiteral("q.sdb"))));
    // The row with id 2 is inserted first, so reading a on record 1 shows that the ORDER BY
    // applied and that the snapshot starts on its first row.
    fLayer.Execute(QStringLiteral("CREATE TABLE IMPORTS(IMPID INTEGER PRIMARY KEY, IMPNAME NVARCHAR(255));"
                                  "INSERT INTO IMPORTS VALUES (2, 'b'), (1, 'a');"));
    std::unique_ptr<TSQLiteMemDataset> data =
        fLayer.RunQuery(QStringLiteral("SELECT * FROM IMPORTS ORDER BY IMPID"));
    EXPECT_TRUE(data->Active());
    // RecNo counts from 1.
    EXPECT_EQ(data->RecNo(), 1);
    EXPECT_EQ(data->FieldByName(QStringLiteral("IMPNAME")).AsString(), QStringLiteral("a"));
    // A bare table name gives a snapshot without key: nothing is written back.
    auto table = fLayer.RunQuery(QStringLiteral("IMPORTS"));
    EXPECT_FALSE(table->WritesBack());
}

TEST_F(DBLayerTest, TransactionsGoToTheConnection) {
    ASSERT_TRUE(fLayer.OpenDatabase(fDir.filePath(QStringLiteral("tx.sdb"))));
    fLayer.Execute(QStringLiteral("CREATE TABLE t(a)"));
    fLayer.StartTransaction();
    // Execute returns the number of changed rows, 2 for the two-row insert.
    EXPECT_EQ(fLayer.Execute(QStringLiteral("INSERT INTO t VALUES (1), (2)")), 2);
    fLayer.Rollback();
    // The rollback undoes the insert, so the count reads 0.
    EXPECT_EQ(fLayer.RunQuery(QStringLiteral("SELECT count(*) FROM t"))->Fields(0).AsInteger(), 0);
    // With no transaction open any more, Commit throws.
    EXPECT_THROW(fLayer.Commit(), SQLite3Resultset::ESQLiteException);
}

// --- the wait dialog ---------------------------------------------------------

class WaitDialogTest : public DBLayerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fLayer.OpenDatabase(fDir.filePath(QStringLiteral("w.sdb"))));
        fLayer.Execute(QStringLiteral("CREATE TABLE t(a)"));
        // Each callback records an event name. A progress event is recorded only when it differs
        // from the last entry, so a long statement leaves one progress line however often SQLite
        // reports.
        fLayer.SetOnStartCmd(
            [this](TSQLite3CustomObj *aObj) { return fEvents.push_back(Name("start", aObj)), true; });
        fLayer.SetOnProgressCmd([this](TSQLite3CustomObj *aObj) {
            if (fEvents.empty() || fEvents.back() != Name("progress", aObj))
                fEvents.push_back(Name("progress", aObj));
            return true;
        });
        fLayer.SetOnEndCmd([this](TSQLite3CustomObj *aObj) { fEvents.push_back(Name("end", aObj)); });
    }
    std::string Name(const char *aEvent, TSQLite3CustomObj *aObj) const {
        // The object pointer becomes nil, db for the layer's own connection, or other for any
        // further connection, so the expectations can be written as text.
        return std::string(aEvent) + (aObj == nullptr                ? ":nil"
                                      : aObj == &fLayer.Connection() ? ":db"
                                                                     : ":other");
    }
    void LongStatement() {
        // The recursive count runs through 200000 rows before inserting its single row, long
        // enough for the progress callback to fire.
        fLayer.Execute(
            QStringLiteral("INSERT INTO t WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                           "LIMIT 200000) SELECT count(*) FROM c"));
    }
    std::vector<std::string> fEvents;
};

TEST_F(WaitDialogTest, EventsReachStatementsOnlyBetweenEnableAndDisable) {
    // Before EnableWaitDialog a long statement records nothing.
    LongStatement();
    EXPECT_TRUE(fEvents.empty());
    fLayer.EnableWaitDialog();
    LongStatement();
    fLayer.DisableWaitDialog();
    LongStatement();
    // Enable reports start with no object, and the statement reports progress and end on the
    // layer's connection. Disable then reports end with no object, and the statement after Disable
    // records nothing.
    EXPECT_EQ(fEvents, (std::vector<std::string>{"start:nil", "progress:db", "end:db", "end:nil"}));
}

TEST_F(WaitDialogTest, DisableWithoutEnableStillEndsTheWait) {
    // Disable reports the end even when no wait was started.
    fLayer.DisableWaitDialog();
    EXPECT_EQ(fEvents, std::vector<std::string>{"end:nil"});
}

TEST_F(WaitDialogTest, TheScopeDisablesAlsoWhenTheWorkFails) {
    try {
        // The scope's destructor runs while the exception unwinds, so the wait ends although the
        // statement failed.
        TWaitDialogScope wait(fLayer);
        fLayer.Execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    } catch (const SQLite3Resultset::ESQLiteException &) {
    }
    // This statement records nothing, so leaving the scope removed the callbacks.
    LongStatement();
    EXPECT_EQ(fEvents, std::vector<std::string>{"end:nil"}); // the failed prepare ran no frame
}

TEST_F(WaitDialogTest, AnotherConnectionGetsTheEvents) {
    TSQLite3Database other;
    ASSERT_TRUE(other.OpenDatabase(fDir.filePath(QStringLiteral("other.sdb"))));
    // The events are hooked onto the other connection instead of the layer's own, so its
    // statements report as other.
    fLayer.EnableWaitDialog(&other);
    other.Execute(QStringLiteral("CREATE TABLE x(a)"));
    LongStatement(); // the layer's own connection carries no events
    fLayer.DisableWaitDialog(&other);
    other.Execute(QStringLiteral("CREATE TABLE y(a)"));
    // The short CREATE TABLE on other reports only its end, and after Disable on other its next
    // statement records nothing.
    EXPECT_EQ(fEvents, (std::vector<std::string>{"start:nil", "end:other", "end:nil"}));
}

// --- failures close the connection (injected through the function table) ----

int gCloseCalls = 0;
// Counts each close that goes through the function table, then closes for real, so the test can
// see that a failed open closes its handle exactly once.
int CountingClose(sqlite3 *aDb) {
    ++gCloseCalls;
    return sqlite3_close_v2(aDb);
}
// Opens the file for real so that a handle exists, then reports a read error as the result of the
// open.
int FailingOpen(const void *aFilename, sqlite3 **aDb) {
    sqlite3_open16(aFilename, aDb); // a handle is handed out even on failure
    return SQLITE_IOERR_READ;
}
int FailingSynchronous(sqlite3 *aDb, const void *aSQL, int aBytes, sqlite3_stmt **aStmt, const void **aTail) {
    const QString text(static_cast<const QChar *>(aSQL), aBytes / 2);
    if (text.startsWith(QStringLiteral("PRAGMA synchronous"))) {
        *aStmt = nullptr;
        return SQLITE_FULL;
    }
    return sqlite3_prepare16_v2(aDb, aSQL, aBytes, aStmt, aTail);
}

struct FailureCase {
    const char *name;
    // inject edits the case's copy of the function table before the layer is built with it.
    void (*inject)(TSQLiteApi &aApi);
    QString message;
    int code;
};

class DBLayerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DBLayerFailure, ClosesTheConnectionAndReportsTheCode) {
    QTemporaryDir dir;
    // Starts from the linked SQLite functions, wraps close, and lets the case replace one more
    // entry.
    TSQLiteApi api = LinkedSQLiteApi();
    api.close_v2 = CountingClose;
    GetParam().inject(api);
    // The counter is global because the replaced entries are plain function pointers with no state
    // of their own; it is reset just before the layer is built.
    gCloseCalls = 0;
    TveTAKDBLayer layer(api);
    try {
        layer.OpenDatabase(dir.filePath(QStringLiteral("x.sdb")));
        FAIL() << "no exception";
    } catch (const ESQLite3Error &error) {
        EXPECT_EQ(error.Message(), GetParam().message);
        EXPECT_EQ(error.ErrorCode(), GetParam().code);
    }
    EXPECT_EQ(gCloseCalls, 1); // also the handle SQLite hands out when opening fails
    // After the failure the layer reports that it is not connected.
    EXPECT_FALSE(layer.Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Injected, DBLayerFailure,
    ::testing::Values(FailureCase{"open", [](TSQLiteApi &aApi) { aApi.open16 = FailingOpen; },
                                  QStringLiteral("SQLite: Some kind of disk I/O error occurred"),
                                  SQLITE_IOERR_READ},
                      FailureCase{"pragma", [](TSQLiteApi &aApi) { aApi.prepare16_v2 = FailingSynchronous; },
                                  QStringLiteral("database or disk is full"), SQLITE_FULL}),
    [](const auto &aInfo) { return std::string(aInfo.param.name); });

TEST(SQLiteApi, LoadingFromALibraryHandleFillsEveryFunction) {
    // dlopen(nullptr) gives a handle for the running program, through which the SQLite symbols
    // linked into the test binary can be looked up.
    void *self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    TSQLiteApi api;
    QStringList missing;
    // On failure the names that could not be found are printed.
    EXPECT_TRUE(LoadSQLiteApi(self, api, &missing)) << missing.join(QLatin1Char(',')).toStdString();
    // The loaded open16 is the very function the program links.
    EXPECT_EQ(api.open16, &sqlite3_open16);
    EXPECT_EQ(api.key, nullptr); // the plain library has no key function
    // A null handle returns false.
    EXPECT_FALSE(LoadSQLiteApi(nullptr, api, &missing));
    dlclose(self);
}

} // namespace
