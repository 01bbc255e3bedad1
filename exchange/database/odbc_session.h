#pragma once

#include "database/ade_dataset.h"
#include "database/mariadb_charset.h"

#include <QString>
#include <QStringDecoder>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <vector>

// The handles of one ODBC connection. Drivers that take text only as bytes
// (MDBTools) are spoken to through the narrow calls with UTF-8, so a path
// with "ü" opens whatever the process locale; all others through the wide
// calls.
class TOdbcConnection {
public:
    TOdbcConnection();
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection &) = delete;
    TOdbcConnection &operator=(const TOdbcConnection &) = delete;

    // Connects without any prompt of the driver; aSecret is hidden in errors.
    void Open(const QString &aConnectionString, bool aNarrow, const QString &aSecret);
    bool Narrow() const { return fNarrow; }
    // The encoding in which values are fetched as bytes (see Open); empty
    // where they are fetched as UTF-16.
    const QByteArray &ValueEncoding() const { return fValueEncoding; }
    // The character set MariaDB's driver names for the connection when the
    // program cannot decode it, so its values would come cut; else empty.
    const QString &UnreadableCharset() const { return fUnreadableCharset; }
    // The character of each byte where the encoding has one byte per
    // character; nullptr for the others.
    const char16_t *ByteTable() const { return fHasByteTable ? fByteTable.data() : nullptr; }
    SQLHDBC Handle() const { return fDbc; }

    QString InfoText(SQLUSMALLINT aInfo) const;
    // The catalogue the connection works in; empty when the driver has none.
    QString CurrentCatalog() const;
    void SetAutoCommit(bool aOn);
    void EndTransaction(bool aCommit);

    // The driver's messages for a handle, each on its own line.
    QString Diagnostics(SQLSMALLINT aType, SQLHANDLE aHandle) const;
    // Raises EADEDatabaseError with the diagnostics when aResult failed.
    void Check(SQLRETURN aResult, SQLSMALLINT aType, SQLHANDLE aHandle) const;

private:
    SQLHENV fEnv = SQL_NULL_HENV;
    SQLHDBC fDbc = SQL_NULL_HDBC;
    bool fOpen = false;
    bool fNarrow = false;
    QByteArray fValueEncoding;
    QString fUnreadableCharset;
    TMariaDBByteTable fByteTable{};
    bool fHasByteTable = false;
    QString fSecret;
};

// One statement handle of a connection.
class TOdbcStatement {
public:
    explicit TOdbcStatement(TOdbcConnection &aConnection);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement &) = delete;
    TOdbcStatement &operator=(const TOdbcStatement &) = delete;

    // The raw call, so that it can run on a worker thread; Check afterwards.
    SQLRETURN ExecDirect(const QString &aSQL);
    void Check(SQLRETURN aResult) const;
    void Cancel() { SQLCancel(fStmt); }
    // Asks the driver to deliver no more than aRows rows of the next result;
    // a driver that cannot is left to the reader, who stops on its own.
    void LimitRows(int aRows);

    // Binds the values to the statement's "?" markers in order, as text
    // (NULL for a null value); they are kept until the statement goes.
    void BindParameters(const std::vector<QVariant> &aValues);

    void Tables(const QString &aCatalog, const QString &aTypes);
    void Columns(const QString &aCatalog, const QString &aTablePattern);
    void PrimaryKeys(const QString &aCatalog, const QString &aTable);

    int ColumnCount() const;
    TADEColumn Describe(int aColumn) const;
    qint64 AffectedRows() const;
    // The next row; false after the last.
    bool Fetch();
    // The value of a column (from 1) of the current row as text; NULL empty.
    void GetText(int aColumn, QString &aValue);

private:
    void GetBytes(int aColumn, QString &aValue);
    void GetWide(int aColumn, QString &aValue);
    void Decode(QByteArrayView aBytes, QString &aValue);

    TOdbcConnection &fConnection;
    SQLHSTMT fStmt = SQL_NULL_HSTMT;
    // Zero wherever no value was written, so a value ends at a terminator.
    std::vector<char> fBuffer;
    QByteArray fPieces;
    // Invalid where values come as UTF-16.
    QStringDecoder fDecoder;
    std::vector<QString> fParamTexts;
    std::vector<QByteArray> fParamBytes;
    std::vector<SQLLEN> fParamLengths;
};

// The text of an ODBC failure that came without any message of the driver.
QString UnknownOdbcError();

// Runs aCall on a worker thread while this thread asks aStop (with the
// number of polls so far) every millisecond; when it answers true the
// statement is cancelled, aCancelled set and the call's result awaited.
// Without aStop the call simply runs here.
SQLRETURN RunWatched(TOdbcStatement &aStatement, const std::function<SQLRETURN()> &aCall,
                     const std::function<bool(int aPolls)> &aStop, bool &aCancelled);
