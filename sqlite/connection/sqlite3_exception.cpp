/*
 * Builds the layer's SQLite exceptions and their texts. ESQLite3Error keeps the message, the full
 * result code and the detail, and LogText joins them for a log. SQLite3::ESQLiteException makes
 * connection errors in one of two ways: from a fixed text per primary code (Create, which
 * SQLiteCheck uses) or from the connection's own sqlite3_errmsg (CreateDB).
 * SQLite3Resultset::ESQLiteException only adds a fallback text per code. ExceptionMessage turns
 * any std::exception back into a QString.
 */
#include "connection/sqlite3_exception.h"

#include "connection/sqlite_api.h"

#include <array>
#include <utility>

// what() carries the message converted by toStdString, which is UTF-8, so ExceptionMessage can
// decode it again.
ESQLite3Error::ESQLite3Error(const QString &aMessage, int aErrorCode, const QString &aDetail)
    : std::runtime_error(aMessage.toStdString()), fMessage(aMessage), fErrorCode(aErrorCode),
      fDetail(aDetail) {}

QString ESQLite3Error::LogText() const {
    QString text = fMessage;
    // Code 0 means there is no SQLite code, so only the message is logged. The detail is left out
    // when it is empty or equal to the message. For example, message "Cannot open", code 14 and
    // detail "unable to open database file" give "Cannot open (SQLite code 14: unable to open
    // database file)".
    if (fErrorCode != 0)
        text += QStringLiteral(" (SQLite code %1").arg(fErrorCode) +
                (fDetail.isEmpty() || fDetail == fMessage ? QString() : QStringLiteral(": ") + fDetail) +
                QLatin1Char(')');
    return text;
}

namespace SQLite3 {

ESQLiteException::ESQLiteException(const QString &aMessage, int aErrorCode, const QString &aDetail)
    : ESQLite3Error(aMessage, aErrorCode, aDetail) {}

QString ESQLiteException::ResourceText(int aErrorCode) {
    static const std::array<std::pair<int, const char *>, 28> texts{{
        {1, "SQL error or missing database"},
        {2, "Internal logic error in SQLite"},
        {3, "Access permission denied"},
        {4, "Callback routine requested an abort"},
        {5, "The database file is locked"},
        {6, "A table in the database is locked"},
        {7, "A malloc() failed"},
        {8, "Attempt to write a readonly database"},
        {9, "Operation terminated by sqlite3_interrupt()"},
        {10, "Some kind of disk I/O error occurred"},
        {11, "The database disk image is malformed"},
        {12, "NOT USED. Table or record not found"},
        {13, "Insertion failed because database is full"},
        {14, "Unable to open the database file"},
        {15, "Database lock protocol error"},
        {16, "Database is empty"},
        {17, "The database schema changed"},
        {18, "String or BLOB exceeds size limit"},
        {19, "Abort due to constraint violation"},
        {20, "Data type mismatch"},
        {21, "Library used incorrectly"},
        {22, "Uses OS features not supported on host"},
        {23, "Authorization denied"},
        {24, "Auxiliary database format error"},
        {25, "2nd parameter to sqlite3_bind out of range"},
        {26, "File opened that is not a database file"},
        {100, "sqlite3_step() has another row ready"},
        {101, "sqlite3_step() has finished executing"},
    }};
    // An extended code keeps its primary code in the low byte. For example, 266 & 0xFF = 10 picks
    // the disk I/O text, while ErrorCode still reports 266.
    const int primary = aErrorCode & 0xFF;
    for (const auto &[code, text] : texts)
        if (code == primary)
            return QString::fromLatin1(text);
    // A code with no entry reports the full code as given, not its low byte.
    return QStringLiteral("Unknown error %1").arg(aErrorCode);
}

ESQLiteException ESQLiteException::Create(int aErrorCode) {
    return ESQLiteException(QStringLiteral("SQLite: ") + ResourceText(aErrorCode), aErrorCode);
}

ESQLiteException ESQLiteException::CreateDB(const TSQLiteApi &aApi, sqlite3 *aDb, int aErrorCode) {
    // With no connection handle the detail is empty and the message is just "SQLite: ".
    const QString detail = aDb ? QString::fromUtf8(aApi.errmsg(aDb)) : QString();
    return ESQLiteException(QStringLiteral("SQLite: ") + detail, aErrorCode, detail);
}

// Any nonzero code raises, so results such as 100 (row ready) or 101 (done) raise here too and
// must not be passed as success.
void SQLiteCheck(int aCode) {
    if (aCode != 0)
        throw ESQLiteException::Create(aCode);
}

} // namespace SQLite3

namespace SQLite3Resultset {

ESQLiteException::ESQLiteException(const QString &aMessage, int aErrorCode, const QString &aDetail)
    : ESQLite3Error(aMessage, aErrorCode, aDetail) {}

QString ESQLiteException::FallbackText(int aErrorCode) {
    static const std::array<const char *, 27> texts{{
        nullptr,
        "SQL logic error or missing database",
        "Internal SQLite implementation flaw",
        "Access permission denied",
        "Callback requested query abort",
        "Database is locked",
        "Database table is locked",
        "Out of memory",
        "Attempt to write a readonly database",
        "Interrupted",
        "Disk I/O error",
        "Database disk image is malformed",
        "Table or record not found",
        "Database is full",
        "Unable to open database file",
        "Database locking protocol failure",
        "Table contains no data",
        "Database schema has changed",
        "Too much data for one table row",
        "Constraint failed",
        "Datatype mismatch",
        "Library routine called out of sequence",
        "Kernel lacks large file support",
        "Authorization denied",
        "Auxiliary database format error",
        "Bind index out of range",
        "File is encrypted or is not a database",
    }};
    // By the full code: an extended code has no fallback text of its own.
    if (aErrorCode > 0 && aErrorCode < static_cast<int>(texts.size()))
        return QString::fromLatin1(texts[static_cast<size_t>(aErrorCode)]);
    // Zero, negative values and every code from 27 up, extended codes such as 266 included, land
    // here.
    return QStringLiteral("Unknown error");
}

} // namespace SQLite3Resultset

QString ExceptionMessage(const std::exception &aError) {
    return QString::fromUtf8(aError.what());
}
