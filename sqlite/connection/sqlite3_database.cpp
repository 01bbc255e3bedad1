/*
 * Wraps one SQLite connection that is driven through a function table. Statement objects register
 * with AddStatementObj, so Close can finalize their statements before the handle closes and the
 * destructor can cut them off afterwards. Execute runs a text of one or more statements, prepared
 * one after another from the tail, inside the frame of start event, progress registration and end
 * event. Only one progress registration exists at a time; fProgressOwner names its object, and
 * only that object can end it. The statement-edge event is driven by commit and rollback hooks
 * that set fWroteSinceEdge.
 */
#include "connection/sqlite3_database.h"

#include "connection/sqlite3_exception.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"
#include "statements/sqlite3_statement_obj.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// The pointer has already been converted to the base class at the call, so SQLiteProgressCallback
// can cast the context straight back to TSQLite3CustomObj.
void *ProgressContext(TSQLite3CustomObj *aObj) {
    return static_cast<void *>(aObj);
}

} // namespace

TSQLite3Database::TSQLite3Database(const TSQLiteApi &aApi) : fApi(&aApi) {}

TSQLite3Database::~TSQLite3Database() {
    // Statements are finalized while the objects are still registered, and only then are the
    // objects told that the connection is gone.
    CloseNoThrow();
    // Result sets and commands that outlive their connection must not reach it.
    for (TSQLite3StatementObj *obj : fStatementObjs)
        obj->ConnectionGone();
    fStatementObjs.clear();
}

TSQLite3Database *TSQLite3Database::GetDatabase() const {
    return const_cast<TSQLite3Database *>(this);
}

void TSQLite3Database::CheckConnected() const {
    if (!Connected())
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Database not connected"));
}

bool TSQLite3Database::OpenDatabase(const QString &aFilename) {
    // Closing first means a reopen never leaks the previous handle.
    Close();
    sqlite3 *raw = nullptr;
    const int rc = fApi->open16(aFilename.utf16(), &raw);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it is released here,
        // so a failed open never leaves a half-open connection behind.
        const QString detail = raw ? QString::fromUtf8(fApi->errmsg(raw)) : QString();
        if (raw)
            fApi->close_v2(raw);
        SQLite3::ESQLiteException error(
            QStringLiteral("SQLite: ") + SQLite3::ESQLiteException::ResourceText(rc), rc, detail);
        error.SetFileName(aFilename);
        throw error;
    }
    // A success code with no handle is still treated as a failure.
    if (!raw)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Database \"%1\" not found!").arg(aFilename));
    // The handle is owned before anything below can throw, so the catch can close it.
    fHandle.Assign(*fApi, raw);
    try {
        // A locked database is retried for up to 1000 ms before SQLITE_BUSY is returned.
        fApi->busy_timeout(raw, 1000);
        fFilename = aFilename;
        // The temporary directory is set only for an existing directory, and its path is passed as
        // a quoted string literal.
        if (!fTemporyPath.isEmpty() && QFileInfo(fTemporyPath).isDir())
            Execute(QStringLiteral("PRAGMA temp_store_directory = ") + QuoteString(fTemporyPath));
        // The log file sits next to the database, e.g. data.db gives data.db.log.
        fSQLLogFile = aFilename + QStringLiteral(".log");
    } catch (...) {
        CloseNoThrow();
        throw;
    }
    return true;
}

bool TSQLite3Database::CreateDatabase(const QString &aFilename) {
    if (QFileInfo::exists(aFilename))
        throw SQLite3Resultset::ESQLiteException(
            QStringLiteral("Database already \"%1\" exists found!").arg(aFilename));
    return OpenDatabase(aFilename);
}

void TSQLite3Database::Close() {
    CloseNoThrow();
}

void TSQLite3Database::CloseNoThrow() noexcept {
    if (!fHandle)
        return;
    // Finalizing first lets sqlite3_close_v2 release the handle at once, and the progress
    // registration is dropped together with it.
    for (TSQLite3StatementObj *obj : fStatementObjs)
        obj->ReleaseStatement();
    fApi->progress_handler(fHandle.Get(), 0, nullptr, nullptr);
    fProgressOwner = nullptr;
    // With every statement of this layer finalized sqlite3_close_v2 closes at
    // once; it never leaves the handle open.
    fHandle.Reset();
    fFilename.clear();
}

int TSQLite3Database::Execute(const QString &aSQL) {
    CheckConnected();
    // A share of the buffer keeps the text (and SQLite's tail into it) alive even
    // if an event handler ran another statement on this connection.
    const QString sql = SetSQLBuffer(aSQL);
    WriteSQLLog(aSQL);
    sqlite3 *db = fHandle.Get();
    const auto *begin = reinterpret_cast<const char16_t *>(sql.constData());
    const char16_t *end = begin + sql.size();
    const int before = fApi->total_changes(db);

    // Each call prepares the next statement from aFrom to the end of the text and returns it
    // together with the position where the rest of the text starts.
    auto prepare = [&](const char16_t *aFrom) {
        sqlite3_stmt *raw = nullptr;
        const void *tail = nullptr;
        // The length is in bytes for the UTF-16 text: 10 characters left give 20.
        const int rc = fApi->prepare16_v2(db, aFrom, static_cast<int>((end - aFrom) * 2), &raw, &tail);
        // The statement is wrapped before CheckError, so one returned along with an error is
        // finalized during unwinding.
        TSQLiteStatementHandle stmt(*fApi, raw);
        CheckError(rc);
        return std::pair(std::move(stmt), static_cast<const char16_t *>(tail));
    };

    // The first statement is prepared before the start event, so a first statement that fails to
    // prepare raises without start or end events; every later failure passes through the catch
    // below.
    auto [stmt, tail] = prepare(begin);
    try {
        CallStartCmd(nullptr);
        RegisterProgress(this);
        for (;;) {
            // A null statement (the piece held only blanks or comments) is skipped. Each statement
            // is stepped once.
            if (stmt) {
                const int rc = fApi->step(stmt.Get());
                if (rc != SQLITE_DONE)
                    CheckError(rc);
            }
            // Each statement is finalized before the next one is prepared, so at most one is
            // alive.
            stmt.Reset();
            // A remainder of blanks or comments prepares to no statement and ends the text.
            if (!tail || tail >= end)
                break;
            auto next = prepare(tail);
            // A null statement with an unchanged tail means nothing more could be parsed. A lone
            // ";" advances the tail and the loop goes on.
            if (!next.first && next.second == tail)
                break;
            stmt = std::move(next.first);
            tail = next.second;
        }
    } catch (...) {
        stmt.Reset();
        // The current owner is passed, so the registration is ended even if an event handler's
        // statement changed it.
        EndProgress(fProgressOwner);
        // The end event still runs on failure, and its own exceptions are swallowed so the
        // statement's exception is the one raised.
        CallEndCmdNoThrow(this);
        throw;
    }
    EndProgress(fProgressOwner);
    CallEndCmd(this);
    // For "UPDATE a ...; UPDATE b ..." changing 2 and then 3 rows, the difference is 5.
    return fApi->total_changes(db) - before;
}

std::unique_ptr<TSQLite3Resultset> TSQLite3Database::RunQuery(const QString &aSQL) {
    auto result = std::make_unique<TSQLite3Resultset>(*this, aSQL);
    if (!result->Open())
        return nullptr;
    return result;
}

void TSQLite3Database::StartTransaction() {
    Execute(QStringLiteral("BEGIN TRANSACTION"));
}
void TSQLite3Database::Commit() {
    Execute(QStringLiteral("COMMIT TRANSACTION"));
}
void TSQLite3Database::Rollback() {
    Execute(QStringLiteral("ROLLBACK TRANSACTION"));
}

bool TSQLite3Database::InTransaction() const {
    return Connected() && fApi->get_autocommit(fHandle.Get()) == 0;
}

bool TSQLite3Database::IsAttached(const QString &aName) {
    auto result = RunQuery(QStringLiteral("pragma database_list;"));
    // A null result set ends the loop at once; the names come from the "name" column, so "MAIN"
    // matches "main".
    for (; result && !result->Eof(); result->Next())
        if (result->FieldByName(QStringLiteral("name")).AsString().compare(aName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TSQLite3Database::AttachDatabase(const QString &aFilename, const QString &aName) {
    // When closed nothing is attached and the result is still true.
    if (Connected()) {
        TSQLite3Command attach(*this);
        attach.Prepare(QStringLiteral("ATTACH DATABASE ? AS ") + QuoteName(aName) + QLatin1Char(';'));
        attach.GetParam(0).SetAsString(aFilename);
        attach.Execute();
    }
    return true;
}

bool TSQLite3Database::DetachDatabase(const QString &aName) {
    if (Connected())
        Execute(QStringLiteral("DETACH DATABASE ") + QuoteName(aName) + QLatin1Char(';'));
    return true;
}

void TSQLite3Database::GetTablenames(QStringList &aList) {
    auto result = RunQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' order by name"));
    for (; result && !result->Eof(); result->Next())
        aList.append(result->FieldByName(QStringLiteral("name")).AsString());
}

int TSQLite3Database::GetFieldnames(const QString &aTable, QStringList &aList) {
    if (TrimText(aTable).isEmpty())
        return -1;
    std::unique_ptr<TSQLite3Resultset> result;
    try {
        result = RunQuery(QStringLiteral("pragma table_info(") + QuoteName(aTable) + QStringLiteral(");"));
    } catch (const std::exception &) {
        return -1;
    }
    if (!result)
        return -1;
    int count = 0;
    for (; !result->Eof(); result->Next()) {
        aList.append(result->FieldByName(QStringLiteral("NAME")).AsString());
        ++count;
    }
    return count;
}

void TSQLite3Database::SetProgressHandler(TSQLiteProcessHandler aCallback) {
    if (!Connected())
        return;
    if (aCallback) {
        // The callback runs every fIdleCounter (78125 by default) virtual machine instructions,
        // with this connection as its context.
        fApi->progress_handler(fHandle.Get(), fIdleCounter, aCallback, ProgressContext(this));
        fProgressOwner = this;
    } else {
        fApi->progress_handler(fHandle.Get(), 0, nullptr, nullptr);
        fProgressOwner = nullptr;
    }
}

qint64 TSQLite3Database::LastInsertRowID() const {
    return Connected() ? fApi->last_insert_rowid(fHandle.Get()) : -1;
}

int TSQLite3Database::Changes() const {
    return Connected() ? fApi->changes(fHandle.Get()) : 0;
}

int TSQLite3Database::TotalChanges() const {
    return Connected() ? fApi->total_changes(fHandle.Get()) : 0;
}

bool TSQLite3Database::ThreadSafe() const {
    return fApi->threadsafe() == 1;
}

void TSQLite3Database::WriteSQLLog(const QString &aSQL) {
    if (!fEnableSQLLog)
        return;
    // The file is opened and closed for each line. A missing path, a failed open or a short write
    // turns logging off until SetEnableSQLLog turns it on again.
    QFile log(fSQLLogFile);
    const QByteArray line = aSQL.toUtf8() + '\n';
    if (fSQLLogFile.isEmpty() || !log.open(QIODevice::WriteOnly | QIODevice::Append) ||
        log.write(line) != line.size())
        fEnableSQLLog = false;
}

void TSQLite3Database::SetOnStatementEdge(TStatementEdge aEvent) {
    fOnStatementEdge = std::move(aEvent);
    // The flag is cleared so an older statement's writes are not reported to the new handler.
    fWroteSinceEdge = false;
    // The hooks are installed only on the current handle.
    if (!fHandle)
        return;
    // SQLite calls these only for transactions that wrote (or rolled back).
    const bool watch = static_cast<bool>(fOnStatementEdge);
    // The unary plus turns each capture-free lambda into a plain function pointer for the C API.
    // The commit hook returns 0 so that the commit goes ahead.
    fApi->commit_hook(
        fHandle.Get(),
        watch ? +[](void *aDb) {
            static_cast<TSQLite3Database *>(aDb)->fWroteSinceEdge = true;
            return 0;
        }
              : nullptr,
        watch ? this : nullptr);
    fApi->rollback_hook(
        fHandle.Get(),
        watch ? +[](void *aDb) { static_cast<TSQLite3Database *>(aDb)->fWroteSinceEdge = true; } : nullptr,
        watch ? this : nullptr);
}

void TSQLite3Database::CallStartCmd(TSQLite3CustomObj *aObj) {
    // Outside a transaction the flag is cleared and the handler told false before the statement
    // can write.
    if (fOnStatementEdge && !InTransaction()) {
        fWroteSinceEdge = false;
        fOnStatementEdge(false);
    }
    if (fOnStartCmd)
        fOnStartCmd(aObj);
}

void TSQLite3Database::CallEndCmd(TSQLite3CustomObj *aObj) {
    // std::exchange reports and clears in one step: an autocommit INSERT fires the commit hook, so
    // this call passes true and the next statement starts from false.
    if (fOnStatementEdge && !InTransaction())
        fOnStatementEdge(std::exchange(fWroteSinceEdge, false));
    if (fOnEndCmd)
        fOnEndCmd(aObj);
}

void TSQLite3Database::CallEndCmdNoThrow(TSQLite3CustomObj *aObj) noexcept {
    try {
        CallEndCmd(aObj);
    } catch (...) {
        // The failure of the statement is what the caller must see.
    }
}

void TSQLite3Database::RegisterProgress(TSQLite3CustomObj *aObj) {
    if (!Connected())
        return;
    // Without OnProgressCmd an earlier registration is removed, so a stale handler stops firing.
    if (fOnProgress) {
        fApi->progress_handler(fHandle.Get(), fIdleCounter, &TSQLite3Database::SQLiteProgressCallback,
                               ProgressContext(aObj));
        fProgressOwner = aObj;
    } else if (fProgressOwner) {
        EndProgress(fProgressOwner);
    }
}

void TSQLite3Database::EndProgress(const TSQLite3CustomObj *aObj) noexcept {
    // Any other object's call, such as one from a result set being destroyed, leaves the current
    // registration in place.
    if (!aObj || aObj != fProgressOwner)
        return;
    if (Connected())
        fApi->progress_handler(fHandle.Get(), 0, nullptr, nullptr);
    fProgressOwner = nullptr;
}

int TSQLite3Database::SQLiteProgressCallback(void *aContext) {
    // Returns 0 to go on and 1 to interrupt; with no context, no connection or no handler the
    // statement simply goes on.
    if (!aContext)
        return 0;
    auto *obj = static_cast<TSQLite3CustomObj *>(aContext);
    TSQLite3Database *db = obj->GetDatabase();
    if (!db || !db->fOnProgress)
        return 0;
    try {
        return db->fOnProgress(obj) ? 0 : 1;
    } catch (...) {
        // No exception may cross SQLite's C frames; a failing handler stops the statement.
        return 1;
    }
}

void TSQLite3Database::AddStatementObj(TSQLite3StatementObj *aObj) {
    fStatementObjs.push_back(aObj);
}

void TSQLite3Database::RemoveStatementObj(TSQLite3StatementObj *aObj) noexcept {
    // Ending the registration first means a destroyed object never stays behind as SQLite's
    // progress context.
    EndProgress(aObj);
    std::erase(fStatementObjs, aObj);
}
