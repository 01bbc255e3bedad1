/*
 * Wraps one ODBC environment and connection and the statements made on it, talking to the driver
 * either through the narrow calls with UTF-8 or through the wide calls with UTF-16, as chosen in
 * Open. After connecting, Open may pick a byte encoding and a byte table for MariaDB's driver.
 * Each statement reads these when it is constructed to decide how GetText fetches values: as bytes
 * through Decode, or as UTF-16 through GetWide. Every checked call goes through the connection's
 * Check, which gathers the driver's diagnostics, hides the secret and throws. RunWatched runs a
 * long call on a worker thread while the caller polls for cancellation.
 */
#include "database/odbc_session.h"

#include "database/ade_types.h"
#include "database/connection_string.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Size of the shared fetch buffer in bytes. A longer value arrives in parts that each fill it up
// to one terminator.
constexpr size_t kValueBufferSize = 4096;

// Wide texts for the driver: unixODBC's SQLWCHAR is UTF-16 like QString.
SQLWCHAR *Wide(const QString &aText) {
    // The pointer is valid only while aText lives, so the QString must outlive the driver call it
    // is passed to.
    return const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(aText.utf16()));
}

// The same holds for the QByteArray. Its data is terminated, which SQL_NTS relies on.
SQLCHAR *Bytes(const QByteArray &aText) {
    return reinterpret_cast<SQLCHAR *>(const_cast<char *>(aText.constData()));
}

// A catalogue-function argument: empty means "not given".
SQLSMALLINT ArgLength(const QString &aText) {
    // Only a null QString gives length 0; an empty but non-null one is passed as an empty
    // terminated text.
    return aText.isNull() ? 0 : SQL_NTS;
}

// Any SQL type not listed falls back to ftWideString, so its value is still read as text.
TFieldType FieldTypeOf(SQLSMALLINT aType) {
    switch (aType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_GUID:
        return ftString;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return ftWideString;
    case SQL_LONGVARCHAR:
        return ftMemo;
    case SQL_WLONGVARCHAR:
        return ftWideMemo;
    case SQL_TINYINT:
        return ftShortint;
    case SQL_SMALLINT:
        return ftSmallint;
    case SQL_INTEGER:
        return ftInteger;
    case SQL_BIGINT:
        return ftLargeint;
    case SQL_BIT:
        return ftBoolean;
    case SQL_REAL:
        return ftSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ftFloat;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ftFMTBcd;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
        return ftVarBytes;
    case SQL_LONGVARBINARY:
        return ftBlob;
    default:
        return ftWideString;
    }
}

} // namespace

QString UnknownOdbcError() {
    return QStringLiteral("Unbekannter ODBC-Fehler");
}

// The environment declares ODBC 3 before the connection handle is allocated. If that allocation
// fails, the environment is freed here, because a throwing constructor gets no destructor.
TOdbcConnection::TOdbcConnection() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &fEnv)))
        throw EADEDatabaseError(QStringLiteral("ODBC ist nicht verfügbar."));
    SQLSetEnvAttr(fEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, fEnv, &fDbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, fEnv);
        throw EADEDatabaseError(QStringLiteral("ODBC ist nicht verfügbar."));
    }
}

// Disconnects only after a successful Open, then frees the connection handle before the
// environment.
TOdbcConnection::~TOdbcConnection() {
    if (fOpen)
        SQLDisconnect(fDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, fDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, fEnv);
}

// The flag and the secret are stored before connecting, so a failed connect already reports
// through the right call family with the secret hidden.
void TOdbcConnection::Open(const QString &aConnectionString, bool aNarrow, const QString &aSecret) {
    fNarrow = aNarrow;
    fSecret = aSecret;
    SQLRETURN result;
    if (fNarrow) {
        const QByteArray text = aConnectionString.toUtf8();
        result =
            SQLDriverConnectA(fDbc, nullptr, Bytes(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        result = SQLDriverConnectW(fDbc, nullptr, Wide(aConnectionString), SQL_NTS, nullptr, 0, nullptr,
                                   SQL_DRIVER_NOPROMPT);
    }
    // On failure Check throws and fOpen stays false, so the destructor skips SQLDisconnect.
    Check(result, SQL_HANDLE_DBC, fDbc);
    fOpen = true;
    // MariaDB's driver miscounts UTF-16: a character whose low byte is D8 to
    // DB ("Ø", "Ù", "Ú", "Û" and many more) is taken for the first half of a
    // surrogate pair, so the length it reports falls one short per such
    // character and a long value loses its end. Its bytes come in the
    // connection's character set with the right length, so its values are
    // fetched as bytes and decoded here; a character set the program cannot
    // decode is left for the caller to refuse, since its values would be cut.
    if (fNarrow) {
        // The narrow path speaks UTF-8 throughout, so values are fetched as bytes and decoded as
        // UTF-8.
        fValueEncoding = "UTF-8";
    } else if (InfoText(SQL_DRIVER_NAME).contains(QLatin1String("maodbc"), Qt::CaseInsensitive)) {
        const QString charset = MariaDBCharsetName(InfoText(SQL_COLLATION_SEQ));
        // An empty encoding leaves fValueEncoding empty, and statements then fetch values as
        // UTF-16.
        fValueEncoding = MariaDBCharsetEncoding(charset);
        // Where a table is filled, Decode maps bytes through it instead of the decoder.
        fHasByteTable = MariaDBByteTable(charset, fByteTable);
        // Set only when a character set was named but cannot be decoded; an empty name is not
        // flagged.
        if (fValueEncoding.isEmpty() && !charset.isEmpty())
            fUnreadableCharset = charset;
    }
}

// The buffers start zeroed so the text is terminated even if the driver writes little. A failing
// call yields a null QString instead of throwing.
QString TOdbcConnection::InfoText(SQLUSMALLINT aInfo) const {
    SQLSMALLINT length = 0;
    if (fNarrow) {
        char buffer[256] = {};
        if (!SQL_SUCCEEDED(SQLGetInfoA(fDbc, aInfo, buffer, sizeof buffer, &length)))
            return QString();
        return QString::fromUtf8(buffer);
    }
    SQLWCHAR buffer[256] = {};
    if (!SQL_SUCCEEDED(SQLGetInfoW(fDbc, aInfo, buffer, sizeof buffer, &length)))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer));
}

// A driver without catalogues fails this call, and the result is then a null QString.
QString TOdbcConnection::CurrentCatalog() const {
    SQLINTEGER length = 0;
    if (fNarrow) {
        char buffer[512] = {};
        if (!SQL_SUCCEEDED(
                SQLGetConnectAttrA(fDbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length)))
            return QString();
        return QString::fromUtf8(buffer);
    }
    SQLWCHAR buffer[512] = {};
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(fDbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length)))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer));
}

void TOdbcConnection::SetAutoCommit(bool aOn) {
    Check(SQLSetConnectAttr(fDbc, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(aOn ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, fDbc);
}

void TOdbcConnection::EndTransaction(bool aCommit) {
    // Passing the connection handle ends the transaction of this connection only; failures throw
    // through Check.
    Check(SQLEndTran(SQL_HANDLE_DBC, fDbc, aCommit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, fDbc);
}

// Reads records from 1 upward until SQLGetDiagRec stops succeeding, one line per message. With no
// record at all, UnknownOdbcError's text is used. The joined text then passes through HideSecret.
QString TOdbcConnection::Diagnostics(SQLSMALLINT aType, SQLHANDLE aHandle) const {
    QStringList lines;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        QString line;
        if (fNarrow) {
            SQLCHAR state[6] = {};
            char message[1024] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRecA(aType, aHandle, record, state, &native,
                                              reinterpret_cast<SQLCHAR *>(message), sizeof message, &length)))
                break;
            line = QString::fromUtf8(message);
        } else {
            SQLWCHAR state[6] = {};
            SQLWCHAR message[1024] = {};
            // The wide message length is given in characters (1024) and the narrow one in bytes,
            // as each call expects.
            if (!SQL_SUCCEEDED(
                    SQLGetDiagRecW(aType, aHandle, record, state, &native, message, 1024, &length)))
                break;
            line = QString::fromUtf16(reinterpret_cast<const char16_t *>(message));
        }
        lines << line;
    }
    if (lines.isEmpty())
        lines << UnknownOdbcError();
    return HideSecret(lines.join(u'\n'), fSecret);
}

void TOdbcConnection::Check(SQLRETURN aResult, SQLSMALLINT aType, SQLHANDLE aHandle) const {
    // SQL_SUCCESS_WITH_INFO and SQL_NO_DATA both pass; any other failing code, such as SQL_ERROR
    // or SQL_INVALID_HANDLE, throws.
    if (!SQL_SUCCEEDED(aResult) && aResult != SQL_NO_DATA)
        throw EADEDatabaseError(Diagnostics(aType, aHandle));
}

// With an empty encoding the decoder stays invalid, which GetText takes to mean "fetch UTF-16". A
// failed allocation reports the connection's diagnostics, since no statement handle exists yet.
TOdbcStatement::TOdbcStatement(TOdbcConnection &aConnection) : fConnection(aConnection) {
    if (!fConnection.ValueEncoding().isEmpty())
        fDecoder = QStringDecoder(fConnection.ValueEncoding().constData());
    fConnection.Check(SQLAllocHandle(SQL_HANDLE_STMT, fConnection.Handle(), &fStmt), SQL_HANDLE_DBC,
                      fConnection.Handle());
}

TOdbcStatement::~TOdbcStatement() {
    SQLFreeHandle(SQL_HANDLE_STMT, fStmt);
}

// Returns the raw code unchecked so the call can run under RunWatched. The converted text lives
// until the call returns.
SQLRETURN TOdbcStatement::ExecDirect(const QString &aSQL) {
    if (fConnection.Narrow()) {
        const QByteArray text = aSQL.toUtf8();
        return SQLExecDirectA(fStmt, Bytes(text), SQL_NTS);
    }
    return SQLExecDirectW(fStmt, Wide(aSQL), SQL_NTS);
}

void TOdbcStatement::LimitRows(int aRows) {
    SQLSetStmtAttr(fStmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(SQLULEN(aRows)), 0);
}

void TOdbcStatement::Check(SQLRETURN aResult) const {
    fConnection.Check(aResult, SQL_HANDLE_STMT, fStmt);
}

// The driver reads the bound buffers and indicators only when the statement executes, so texts,
// bytes and lengths are kept in member vectors sized once here. They must not be resized before
// execution ends, or the bound pointers would dangle.
void TOdbcStatement::BindParameters(const std::vector<QVariant> &aValues) {
    const bool narrow = fConnection.Narrow();
    fParamTexts.assign(aValues.size(), QString());
    fParamBytes.assign(aValues.size(), QByteArray());
    fParamLengths.assign(aValues.size(), 0);
    for (size_t i = 0; i < aValues.size(); ++i) {
        const bool null = aValues[i].isNull();
        SQLPOINTER data = nullptr;
        SQLULEN size = 1;
        if (null) {
            // A null value binds no data pointer, buffer length 0 and indicator SQL_NULL_DATA.
            fParamLengths[i] = SQL_NULL_DATA;
        } else if (narrow) {
            fParamBytes[i] = aValues[i].toString().toUtf8();
            data = fParamBytes[i].data();
            // Lengths are in bytes. "äb" gives 3 bytes on the narrow path; on the wide path it
            // gives 2 units, length 4 and column size 2.
            fParamLengths[i] = fParamBytes[i].size();
            // An empty text binds column size 1 with length 0, so the size is never 0.
            size = std::max<SQLULEN>(1, SQLULEN(fParamBytes[i].size()));
        } else {
            fParamTexts[i] = aValues[i].toString();
            data = const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(fParamTexts[i].utf16()));
            fParamLengths[i] = SQLLEN(fParamTexts[i].size()) * SQLLEN(sizeof(SQLWCHAR));
            size = std::max<SQLULEN>(1, SQLULEN(fParamTexts[i].size()));
        }
        // ODBC numbers parameters from 1, hence i + 1.
        Check(SQLBindParameter(fStmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, narrow ? SQL_C_CHAR : SQL_C_WCHAR,
                               narrow ? SQL_VARCHAR : SQL_WVARCHAR, size, 0, data,
                               null ? 0 : fParamLengths[i], &fParamLengths[i]));
    }
}

// Lists tables of every name ("%") of the types in aTypes. No schema is ever given.
void TOdbcStatement::Tables(const QString &aCatalog, const QString &aTypes) {
    const QString all = QStringLiteral("%");
    if (fConnection.Narrow()) {
        const QByteArray catalog = aCatalog.toUtf8(), pattern = all.toUtf8(), types = aTypes.toUtf8();
        Check(SQLTablesA(fStmt, Bytes(catalog), ArgLength(aCatalog), nullptr, 0, Bytes(pattern), SQL_NTS,
                         Bytes(types), SQL_NTS));
    } else {
        Check(SQLTablesW(fStmt, aCatalog.isNull() ? nullptr : Wide(aCatalog), ArgLength(aCatalog), nullptr, 0,
                         Wide(all), SQL_NTS, Wide(aTypes), SQL_NTS));
    }
}

// aTablePattern is a search pattern, so "_" and "%" in it match any character or characters.
void TOdbcStatement::Columns(const QString &aCatalog, const QString &aTablePattern) {
    const QString all = QStringLiteral("%");
    if (fConnection.Narrow()) {
        const QByteArray catalog = aCatalog.toUtf8(), table = aTablePattern.toUtf8(), pattern = all.toUtf8();
        Check(SQLColumnsA(fStmt, Bytes(catalog), ArgLength(aCatalog), nullptr, 0, Bytes(table), SQL_NTS,
                          Bytes(pattern), SQL_NTS));
    } else {
        Check(SQLColumnsW(fStmt, aCatalog.isNull() ? nullptr : Wide(aCatalog), ArgLength(aCatalog), nullptr,
                          0, Wide(aTablePattern), SQL_NTS, Wide(all), SQL_NTS));
    }
}

// Here aTable is an exact name, not a pattern.
void TOdbcStatement::PrimaryKeys(const QString &aCatalog, const QString &aTable) {
    if (fConnection.Narrow()) {
        const QByteArray catalog = aCatalog.toUtf8(), table = aTable.toUtf8();
        Check(SQLPrimaryKeysA(fStmt, Bytes(catalog), ArgLength(aCatalog), nullptr, 0, Bytes(table), SQL_NTS));
    } else {
        Check(SQLPrimaryKeysW(fStmt, aCatalog.isNull() ? nullptr : Wide(aCatalog), ArgLength(aCatalog),
                              nullptr, 0, Wide(aTable), SQL_NTS));
    }
}

int TOdbcStatement::ColumnCount() const {
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(fStmt, &count));
    return count;
}

// Columns count from 1. Fixed-size types get size 0; others are clamped to int, so a reported
// 4294967295 becomes 2147483647. SQL_NULLABLE_UNKNOWN counts as not required.
TADEColumn TOdbcStatement::Describe(int aColumn) const {
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    TADEColumn column;
    if (fConnection.Narrow()) {
        char name[512] = {};
        Check(SQLDescribeColA(fStmt, SQLUSMALLINT(aColumn), reinterpret_cast<SQLCHAR *>(name), sizeof name,
                              &nameLength, &type, &size, &digits, &nullable));
        column.Name = QString::fromUtf8(name);
    } else {
        SQLWCHAR name[512] = {};
        Check(SQLDescribeColW(fStmt, SQLUSMALLINT(aColumn), name, 512, &nameLength, &type, &size, &digits,
                              &nullable));
        column.Name = QString::fromUtf16(reinterpret_cast<const char16_t *>(name));
    }
    column.DataType = FieldTypeOf(type);
    column.Size = IsFixedSizeFieldType(column.DataType) ? 0 : int(std::min<SQLULEN>(size, 0x7fffffff));
    column.Required = nullable == SQL_NO_NULLS;
    return column;
}

// The driver may report -1 when the count is not available.
qint64 TOdbcStatement::AffectedRows() const {
    SQLLEN rows = 0;
    Check(SQLRowCount(fStmt, &rows));
    return rows;
}

// SQL_NO_DATA ends the rows without throwing; any other failure throws through Check.
bool TOdbcStatement::Fetch() {
    const SQLRETURN result = SQLFetch(fStmt);
    if (result == SQL_NO_DATA)
        return false;
    Check(result);
    return true;
}

// Truncating keeps aValue's capacity when one QString is reused across values, and a NULL value
// leaves it empty. The buffer grows to kValueBufferSize once.
void TOdbcStatement::GetText(int aColumn, QString &aValue) {
    aValue.truncate(0);
    if (fBuffer.size() < kValueBufferSize)
        fBuffer.assign(kValueBufferSize, 0);
    if (fDecoder.isValid())
        GetBytes(aColumn, aValue);
    else
        GetWide(aColumn, aValue);
}

void TOdbcStatement::GetBytes(int aColumn, QString &aValue) {
    fPieces.truncate(0);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(fStmt, SQLUSMALLINT(aColumn), SQL_C_CHAR, fBuffer.data(),
                                            SQLLEN(fBuffer.size()), &indicator);
        // On NULL, or after the last part, the loop ends; any parts already gathered are then
        // decoded below.
        if (result == SQL_NO_DATA || indicator == SQL_NULL_DATA)
            break;
        Check(result);
        // A part of a long value fills the buffer up to its terminator.
        size_t got = fBuffer.size() - 1;
        // On the last part the indicator holds the remaining length. A 5000-byte value first
        // yields 4095 bytes with SQL_SUCCESS_WITH_INFO, then 905 bytes with SQL_SUCCESS.
        if (result == SQL_SUCCESS && indicator != SQL_NO_TOTAL)
            got = std::min(size_t(indicator), got);
        // A value that fits in one part is decoded straight from the buffer, without copying into
        // fPieces.
        if (result == SQL_SUCCESS && fPieces.isEmpty()) {
            Decode(QByteArrayView(fBuffer.data(), qsizetype(got)), aValue);
            return;
        }
        // A part may end inside a character: the parts are decoded together.
        fPieces.append(fBuffer.data(), qsizetype(got));
        if (result == SQL_SUCCESS)
            break;
    }
    Decode(fPieces, aValue);
}

// With a byte table, each byte becomes one UTF-16 unit, so the length equals the byte count.
// Otherwise the decoder state is reset, because the previous value may have ended inside a
// character. The string is sized to the decoder's bound and then cut to what it wrote.
void TOdbcStatement::Decode(QByteArrayView aBytes, QString &aValue) {
    if (const char16_t *table = fConnection.ByteTable()) {
        aValue.resize(aBytes.size());
        QChar *out = aValue.data();
        for (const char byte : aBytes)
            *out++ = QChar(table[uchar(byte)]);
        return;
    }
    fDecoder.resetState();
    aValue.resize(fDecoder.requiredSpace(aBytes.size()));
    const QChar *end = fDecoder.appendToBuffer(aValue.data(), aBytes);
    aValue.truncate(end - aValue.constData());
}

void TOdbcStatement::GetWide(int aColumn, QString &aValue) {
    constexpr size_t unit = sizeof(SQLWCHAR);
    const auto *text = reinterpret_cast<const char16_t *>(fBuffer.data());
    // A part holds 4096 / 2 - 1 = 2047 units, leaving one for the terminator.
    const size_t capacity = fBuffer.size() / unit - 1;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(fStmt, SQLUSMALLINT(aColumn), SQL_C_WCHAR, fBuffer.data(),
                                            SQLLEN(fBuffer.size()), &indicator);
        if (result == SQL_NO_DATA || indicator == SQL_NULL_DATA)
            break;
        if (!SQL_SUCCEEDED(result)) {
            // The buffer is zeroed before Check throws, so the next value still finds its
            // terminator.
            std::fill(fBuffer.begin(), fBuffer.end(), 0);
            Check(result);
        }
        // A part of a long value fills the buffer up to its terminator; a
        // whole value ends at its terminator even where the driver reports a
        // shorter length.
        size_t got = capacity;
        if (result == SQL_SUCCESS && indicator != SQL_NO_TOTAL) {
            // If the driver reports 6 bytes but 4 units sit in the buffer, got starts at 3 and the
            // scan stops at 4, at the zero.
            got = std::min(size_t(indicator) / unit, capacity);
            while (got < capacity && text[got] != 0)
                ++got;
        }
        aValue.append(reinterpret_cast<const QChar *>(text), qsizetype(got));
        // Zeroing the units written plus the terminator restores fBuffer's all-zero state without
        // clearing all of it.
        std::fill_n(fBuffer.begin(), (got + 1) * unit, 0);
        if (result == SQL_SUCCESS)
            break;
    }
}

// Cancel is called from this thread while aCall runs on the worker. aCancelled is set at most
// once, and polling goes on until the call returns.
SQLRETURN RunWatched(TOdbcStatement &aStatement, const std::function<SQLRETURN()> &aCall,
                     const std::function<bool(int aPolls)> &aStop, bool &aCancelled) {
    if (!aStop)
        return aCall();
    std::atomic<bool> done{false};
    SQLRETURN result = SQL_ERROR;
    std::thread worker([&] {
        // result is written only by the worker and read after join, which makes the write visible.
        result = aCall();
        done = true;
    });
    try {
        // polls counts slices of about 1 ms, so aStop sees 1000 after roughly a second or more,
        // since sleeps can overrun.
        for (int polls = 0; !done; ++polls) {
            if (!aCancelled && aStop(polls)) {
                aCancelled = true;
                aStatement.Cancel();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (...) {
        // The worker still uses the statement: stop it before unwinding.
        aStatement.Cancel();
        // The join is required before rethrowing, because destroying a joinable std::thread calls
        // std::terminate.
        worker.join();
        throw;
    }
    worker.join();
    return result;
}
