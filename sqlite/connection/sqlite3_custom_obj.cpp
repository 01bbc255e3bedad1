/*
 * Shared helpers of the connection and statement classes: trimming, identifier and literal
 * quoting, the checked statement buffer, and turning a non-zero SQLite result code into an
 * exception. CheckError uses the connection returned by GetDatabase for the library's error text,
 * the connection's message, the extended code and the file name; without a connection it falls
 * back to the exception's fallback text.
 */
#include "connection/sqlite3_custom_obj.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"

#include <stdexcept>

TSQLite3CustomObj::~TSQLite3CustomObj() = default;

qint64 TSQLite3CustomObj::GetLastInsertID() const {
    const TSQLite3Database *db = GetDatabase();
    // Without a connection the result is -1 and not a row id.
    return db ? db->LastInsertRowID() : -1;
}

QString TSQLite3CustomObj::TrimText(const QString &aText) {
    qsizetype first = 0;
    qsizetype last = aText.size();
    // Any UTF-16 unit up to 0x20 counts as blank, e.g. "\t SELECT 1 \n" gives "SELECT 1"; an
    // all-blank text gives an empty string because first meets last.
    while (first < last && aText.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && aText.at(last - 1).unicode() <= 0x20)
        --last;
    return aText.mid(first, last - first);
}

QString TSQLite3CustomObj::QuoteName(const QString &aName) {
    QString name = TrimText(aName);
    // Only one enclosing pair is removed, and only after trimming: "[my name]" gives "my name",
    // and "[]" gives an empty name, quoted as "".
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // Inner quotes are doubled, so a"b becomes "a""b" and cannot close the identifier early.
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString TSQLite3CustomObj::QuoteString(const QString &aText) {
    QString text = aText;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

const QString &TSQLite3CustomObj::SetSQLBuffer(const QString &aSQL) {
    QString trimmed = TrimText(aSQL);
    // Both bounds apply to the trimmed length, so surrounding blanks never count; "SEL" with any
    // padding is still too short.
    if (trimmed.size() > cMaxSQLLength)
        throw std::runtime_error("SQL - Statement has more than 16380 characters!");
    if (trimmed.size() < cMinSQLLength)
        throw std::runtime_error("SQL - Statement is empty or to short!");
    // The buffer is replaced only after both checks pass, so a rejected statement leaves the
    // previous text in place.
    fWideSQL = std::move(trimmed);
    return fWideSQL;
}

void TSQLite3CustomObj::CheckError(int aCode) const {
    if (aCode == 0)
        return;
    const TSQLite3Database *db = GetDatabase();
    QString text;
    QString detail;
    QString file;
    int code = aCode;
    if (db) {
        file = db->Filename();
        const TSQLiteApi &api = db->Api();
        if (const char *libraryText = api.errstr(aCode))
            text = TrimText(QString::fromUtf8(libraryText));
        if (sqlite3 *handle = db->Handle()) {
            detail = QString::fromUtf8(api.errmsg(handle));
            const int extended = api.extended_errcode(handle);
            // The extended code is used only when its low byte equals the primary code: for aCode
            // 5 and extended 261 (0x105) the low bytes match and 261 is raised. An extended code
            // left over from an earlier error with another primary code is ignored.
            if ((extended & 0xFF) == (aCode & 0xFF))
                code = extended;
        }
    }
    if (text.isEmpty())
        text = SQLite3Resultset::ESQLiteException::FallbackText(aCode);
    SQLite3Resultset::ESQLiteException error(text, code, detail);
    error.SetFileName(file);
    throw error;
}

bool TSQLite3CustomObj::CheckResult(int aCode, bool aRaise) const {
    if (aCode != 0 && aRaise)
        CheckError(aCode);
    // Without aRaise the caller decides from the returned flag.
    return aCode != 0;
}
