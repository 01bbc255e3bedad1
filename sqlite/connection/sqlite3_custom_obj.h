#pragma once

#include <QString>

#include <functional>

class TSQLite3CustomObj;
class TSQLite3Database;

// The command events. Start: the result is ignored. Progress: true lets the
// statement go on, false interrupts it. End: called when the statement is over,
// also after a failure. An empty std::function is an unassigned event.
using TSQLiteStartCmd = std::function<bool(TSQLite3CustomObj *aSQLite)>;
using TSQLiteProgress = std::function<bool(TSQLite3CustomObj *aSQLite)>;
using TSQLiteEndCmd = std::function<void(TSQLite3CustomObj *aSQLite)>;

// The SQLite progress callback: 0 go on, anything else interrupts.
using TSQLiteProcessHandler = int (*)(void *aContext);

// Base of the connection, result sets, commands and values: the statement
// frame (length check, SQL log), the result check and name quoting.
class TSQLite3CustomObj {
public:
    virtual ~TSQLite3CustomObj();
    TSQLite3CustomObj(const TSQLite3CustomObj &) = delete;
    TSQLite3CustomObj &operator=(const TSQLite3CustomObj &) = delete;

    // The connection: itself, the one a result set or command was made for, or
    // the owner's connection for a value. Null once that connection is gone.
    virtual TSQLite3Database *GetDatabase() const = 0;
    TSQLite3Database *Database() const { return GetDatabase(); }
    // The SQLite handle worked on: sqlite3* for a connection, sqlite3_stmt* for
    // a result set or command, none for a value.
    virtual void *GetHandle() const = 0;

    // sqlite3_last_insert_rowid of the connection; -1 without one.
    qint64 GetLastInsertID() const;

    // A name from data as one quoted identifier: surrounding blanks and one pair
    // of enclosing square brackets are taken off, the rest is put in double
    // quotes with inner double quotes doubled, so no name can end the quoting.
    static QString QuoteName(const QString &aName);
    // A text as an SQL string literal, single quotes doubled.
    static QString QuoteString(const QString &aText);
    // Trims blanks and control characters at both ends (as the statement frame does).
    static QString TrimText(const QString &aText);

    static constexpr int cMaxSQLLength = 16384;
    static constexpr int cMinSQLLength = 5;

protected:
    TSQLite3CustomObj() = default;

    // Checks the length of the trimmed statement (5 to 16384 characters) and
    // keeps it as the object's statement text, which stays valid (with any tail
    // SQLite points into) until the next call. Raises std::runtime_error.
    const QString &SetSQLBuffer(const QString &aSQL);
    const QString &SQLBuffer() const { return fWideSQL; }
    // The statement text as UTF-16 for sqlite3_prepare16_v2, and its end.
    const char16_t *SQLBegin() const { return reinterpret_cast<const char16_t *>(fWideSQL.constData()); }
    const char16_t *SQLEnd() const { return SQLBegin() + fWideSQL.size(); }

    // Raises SQLite3Resultset::ESQLiteException for a code other than 0: the
    // library's text for the code (else the fallback text), with the code and the
    // connection's detailed message attached.
    void CheckError(int aCode) const;
    // Whether aCode is not 0; with aRaise a non-zero code goes to CheckError.
    bool CheckResult(int aCode, bool aRaise) const;

private:
    QString fWideSQL;
};
