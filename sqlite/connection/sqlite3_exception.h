#pragma once

#include <QString>

#include <stdexcept>

struct TSQLiteApi;
struct sqlite3;

// Common base of the layer's SQLite failures. The message is SQLite's English
// text; ErrorCode (the full, possibly extended result code), Detail (the
// connection's sqlite3_errmsg at the time of the failure) and FileName (the
// main file of the connection, empty when unknown) let the layers above tell
// the user in their own words what happened to which file.
class ESQLite3Error : public std::runtime_error {
public:
    explicit ESQLite3Error(const QString &aMessage, int aErrorCode = 0, const QString &aDetail = {});

    QString Message() const { return fMessage; }
    int ErrorCode() const { return fErrorCode; }
    QString Detail() const { return fDetail; }
    QString FileName() const { return fFileName; }
    void SetFileName(const QString &aFileName) { fFileName = aFileName; }
    // Message, result code and detail in one line for a log.
    QString LogText() const;

private:
    QString fMessage;
    int fErrorCode;
    QString fDetail;
    QString fFileName;
};

namespace SQLite3 {

// A connection that could not be opened: "SQLite: " and a fixed text per code.
class ESQLiteException : public ESQLite3Error {
public:
    ESQLiteException(const QString &aMessage, int aErrorCode, const QString &aDetail = {});

    // Text by the primary code (low 8 bits); ErrorCode keeps the full code.
    static ESQLiteException Create(int aErrorCode);
    // Text from sqlite3_errmsg of the given connection.
    static ESQLiteException CreateDB(const TSQLiteApi &aApi, sqlite3 *aDb, int aErrorCode);
    // The fixed text of a primary result code ("Unknown error <code>" for others).
    static QString ResourceText(int aErrorCode);
};

// Raises Create(aCode) for any code but 0.
void SQLiteCheck(int aCode);

} // namespace SQLite3

namespace SQLite3Resultset {

// Every other failure the library reports, and the layer's own checks.
class ESQLiteException : public ESQLite3Error {
public:
    explicit ESQLiteException(const QString &aMessage, int aErrorCode = 0, const QString &aDetail = {});
    // The fallback text of a result code, used when sqlite3_errstr gives none.
    static QString FallbackText(int aErrorCode);
};

} // namespace SQLite3Resultset

// The text of any exception as QString (std::exception texts are UTF-8).
QString ExceptionMessage(const std::exception &aError);
