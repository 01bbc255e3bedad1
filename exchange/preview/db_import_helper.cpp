/*
 * Picks a MySQL or ADO database from the prefix of the connection string, keeps it open together
 * with a stream that reads through it, and builds the SQL for the preview and the full import; the
 * stream is always dropped before the database.
 */
#include "preview/db_import_helper.h"

#include "database/ade_ado_stream.h"
#include "database/ade_database.h"
#include "database/ado_database.h"
#include "database/mysql_database.h"

namespace {

const QString cMySQL = QStringLiteral("MySQL:");
const QString cADO = QStringLiteral("ADO:");
constexpr int cMaxConnectionString = 2048;

} // namespace

TDBImportHelper::TDBImportHelper() = default;

TDBImportHelper::~TDBImportHelper() {
    // The stream reads through the database: it goes first.
    fStream.reset();
    fDatabase.reset();
}

void TDBImportHelper::Connect(const QString &aConStr, bool aShowLoginDialog) {
    QString driver;
    if (aConStr.startsWith(cMySQL, Qt::CaseInsensitive))
        driver = cMySQL;
    else if (aConStr.startsWith(cADO, Qt::CaseInsensitive))
        driver = cADO;
    else
        throw EADEError(QStringLiteral("Datenbank wird zur Zeit nicht unterstützt!"));
    // Only the part after the prefix counts, cut to at most 2048 characters, so two longer strings
    // with the same start count as the same source.
    const QString connection = aConStr.mid(driver.size(), cMaxConnectionString);

    // File names in connection strings are case-sensitive here: only the very
    // same string is the same source.
    if (fDatabase && driver == fDBDriver && connection == fConnectionString)
        return;
    // The old stream goes before its database, and both go before the new database is made.
    fStream.reset();
    fDatabase.reset();
    fDBDriver = driver;
    if (driver == cADO)
        fDatabase = CreateADODatabase(connection, aShowLoginDialog);
    else
        fDatabase = CreateMySQLDatabase(connection);
    // Without a database the old connection string stays, but the early return above needs a
    // database, so the next call tries again.
    if (!fDatabase)
        return;
    fConnectionString = connection;
    fDatabase->SetCursorLocation(aclServer);
    fStream = TADEADOStream::Create(*fDatabase);
}

void TDBImportHelper::GetTables(QStringList &aItems) const {
    if (fDatabase)
        fDatabase->GetTables(aItems);
}

QString TDBImportHelper::QuotedTable(const QString &aTable) const {
    if (!fDatabase)
        throw EADEError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return fDatabase->QuoteName(aTable);
}

QString TDBImportHelper::GetTopSQL(int, const QString &aTable, const QString &aOrderBy) const {
    const QString order = aOrderBy.isEmpty() ? QString() : aOrderBy + u' ';
    // Each branch quotes the table through the database, so without a connection each one throws
    // EADEError.
    if (fDBDriver == cMySQL)
        return QStringLiteral("SELECT * FROM ") + QuotedTable(aTable) + u' ' + order +
               QStringLiteral("LIMIT 500");
    const TADEDatabaseType type = fDatabase ? fDatabase->DatabaseType() : adtUnknown;
    // For example, Access with order "ORDER BY ID" gives "SELECT TOP 500 * FROM <quoted> ORDER BY
    // ID ".
    if (type == adtAccess || type == adtMSSQL)
        return QStringLiteral("SELECT TOP 500 * FROM ") + QuotedTable(aTable) + u' ' + order;
    // Other ODBC sources have no common way to say it; the preview reads its rows from the start.
    return QStringLiteral("SELECT * FROM ") + QuotedTable(aTable) + u' ' + order;
}

QString TDBImportHelper::GetAllSQL(const QString &aTable) const {
    return QStringLiteral("SELECT * FROM ") + QuotedTable(aTable);
}
