/*
 * Keeps the connection pointer and the one statement handle that result sets and commands share.
 * Registration with the connection lets it call ConnectionGone, after which CheckedDatabase
 * raises. PrepareStatement buffers and logs the text, then PrepareTail walks the buffer statement
 * by statement.
 */
#include "statements/sqlite3_statement_obj.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"

TSQLite3StatementObj::TSQLite3StatementObj(TSQLite3Database &aDatabase) : fDatabase(&aDatabase) {
    aDatabase.AddStatementObj(this);
}

TSQLite3StatementObj::~TSQLite3StatementObj() {
    // The statement is finalized while the connection is still known, before unregistering.
    fStatement.Reset();
    if (fDatabase)
        fDatabase->RemoveStatementObj(this);
}

TSQLite3Database &TSQLite3StatementObj::CheckedDatabase() const {
    if (!fDatabase)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Database not connected"));
    fDatabase->CheckConnected();
    return *fDatabase;
}

void TSQLite3StatementObj::ReleaseStatement() noexcept {
    fStatement.Reset();
    if (fDatabase)
        fDatabase->EndProgress(this);
}

void TSQLite3StatementObj::ConnectionGone() noexcept {
    ReleaseStatement();
    fDatabase = nullptr;
}

const char16_t *TSQLite3StatementObj::PrepareStatement(const QString &aSQL) {
    TSQLite3Database &db = CheckedDatabase();
    SetSQLBuffer(aSQL);
    db.WriteSQLLog(aSQL);
    fStatement.Reset();
    return PrepareTail(SQLBegin());
}

const char16_t *TSQLite3StatementObj::PrepareTail(const char16_t *aTail) {
    TSQLite3Database &db = CheckedDatabase();
    const char16_t *end = SQLEnd();
    fStatement.Reset();
    while (aTail && aTail < end) {
        sqlite3_stmt *raw = nullptr;
        const void *tail = nullptr;
        const int rc =
            db.Api().prepare16_v2(db.Handle(), aTail, static_cast<int>((end - aTail) * 2), &raw, &tail);
        fStatement = TSQLiteStatementHandle(db.Api(), raw);
        CheckError(rc);
        const auto *next = static_cast<const char16_t *>(tail);
        // Stopping when the tail did not advance prevents an endless loop on text that SQLite
        // cannot consume.
        if (fStatement || next == aTail)
            return next;
        aTail = next;
    }
    // At the end of the text, fStatement stays null.
    return end;
}
