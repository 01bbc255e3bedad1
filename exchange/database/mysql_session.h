#pragma once

#include "database/ade_dataset.h"

#include <QString>

#include <mysql.h>

#include <memory>
#include <vector>

class IADEWaitSession;

// The values of a MySQL connection description. Each one reaches the client
// library as its own argument, so blanks and ";" in a password are harmless.
struct TMySQLParams {
    QString Host;
    unsigned Port = 0;
    QString User;
    QString Password;
    QString Database;
};

// Reads "Source=..;ID=..;Password=..;Catalog=..;" and the ADO-style names
// ("Data Source", "User ID", "Initial Catalog", Server, Port, ...); split at
// ";" only, quoted values honoured. "host:port" in the server name sets the port.
TMySQLParams ParseMySQLDescription(const QString &aDescription);

// One MariaDB connection in the client library's non-blocking mode. While the
// server works, the socket is polled in short slices and the wait dialog hook
// keeps the window alive; when it asks to cancel, "KILL QUERY" goes over a
// second short connection and the statement ends with ECancelException.
class TMySQLSession {
public:
    TMySQLSession();
    ~TMySQLSession();
    TMySQLSession(const TMySQLSession &) = delete;
    TMySQLSession &operator=(const TMySQLSession &) = delete;

    void Connect(const TMySQLParams &aParams);
    // Sends a statement; its result (if any) must be stored or used next.
    void Query(const QString &aSQL);
    // The whole result of the last statement; nullptr for one without rows.
    MYSQL_RES *StoreResult();
    MYSQL_RES *UseResult();
    // The next row of a used result; nullptr after the last.
    MYSQL_ROW FetchRow(MYSQL_RES *aResult);
    void FreeResult(MYSQL_RES *aResult);
    // aText as a string literal in the connection's character set.
    QString Literal(const QString &aText);
    qint64 AffectedRows() { return qint64(mysql_affected_rows(fMysql)); }
    unsigned FieldCount() { return mysql_field_count(fMysql); }
    unsigned ErrorNumber() { return mysql_errno(fMysql); }

    // The columns of a result and the values of a row as field-layer text.
    static void ReadColumns(MYSQL_RES *aResult, std::vector<TADEColumn> &aColumns);
    static void ReadRow(MYSQL_RES *aResult, MYSQL_ROW aRow, const std::vector<TADEColumn> &aColumns,
                        std::vector<QString> &aValues);

private:
    template <class TStart, class TCont>
    void Run(TStart aStart, TCont aCont);
    int WaitFor(int aStatus, IADEWaitSession *aWait);
    void KillQuery();
    [[noreturn]] void Raise();

    MYSQL *fMysql = nullptr;
    TMySQLParams fParams;
    bool fCancelled = false;
    bool fCancellable = false;
};

// Frees a stored result; a used one goes through TMySQLSession::FreeResult.
struct TMySQLResultDeleter {
    void operator()(MYSQL_RES *aResult) const { mysql_free_result(aResult); }
};
using TMySQLStoredResult = std::unique_ptr<MYSQL_RES, TMySQLResultDeleter>;
