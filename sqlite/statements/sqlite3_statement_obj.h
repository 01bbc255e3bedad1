#pragma once

#include "connection/sqlite3_custom_obj.h"
#include "connection/sqlite_handles.h"

class TSQLite3Database;

// Common part of result sets and commands: the connection they were made for
// (not owned) and their statement. The connection knows them, so that closing
// it finalizes their statements and destroying it leaves them without
// connection instead of dangling.
class TSQLite3StatementObj : public TSQLite3CustomObj {
public:
    ~TSQLite3StatementObj() override;

    TSQLite3Database *GetDatabase() const override { return fDatabase; }
    void *GetHandle() const override { return fStatement.Get(); }
    sqlite3_stmt *Statement() const { return fStatement.Get(); }

protected:
    explicit TSQLite3StatementObj(TSQLite3Database &aDatabase);

    // The connection, raising "Database not connected" when it is closed or gone.
    TSQLite3Database &CheckedDatabase() const;
    // Length check, SQL log and sqlite3_prepare16_v2 of the first statement of
    // aSQL into fStatement; returns the tail (remaining text) in the buffer.
    const char16_t *PrepareStatement(const QString &aSQL);
    // Prepares the next statement of the remaining text; an empty remainder or
    // one of blanks and comments gives no statement.
    const char16_t *PrepareTail(const char16_t *aTail);
    // Finalizes the statement and ends a progress registration naming this object.
    virtual void ReleaseStatement() noexcept;

    TSQLiteStatementHandle fStatement;

private:
    friend class TSQLite3Database;
    void ConnectionGone() noexcept;
    TSQLite3Database *fDatabase;
};
