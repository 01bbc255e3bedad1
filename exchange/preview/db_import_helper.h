#pragma once

#include "preview/import_helper.h"

#include <QString>
#include <QStringList>

class TADEDatabase;

// A table of a database as the source of an import: an ODBC source ("ADO:"
// and its connection string) or a MySQL server ("MySQL:" and its key list).
// Holds the open database and the import stream over it.
class TDBImportHelper : public TImportHelper {
public:
    TDBImportHelper();
    ~TDBImportHelper() override;

    // Connects anew unless the open database was made from exactly the same
    // driver and string. Any other prefix raises "Datenbank wird zur Zeit
    // nicht unterstützt!" and changes nothing; a failed connect leaves no
    // database and no stream.
    void Connect(const QString &aConStr, bool aShowLoginDialog);
    // The tables and views of the open database; nothing without one.
    void GetTables(QStringList &aItems) const;
    // The statement that previews a table from its first row: at most 500
    // rows where the source's SQL can say so; the name quoted for the source.
    QString GetTopSQL(int aCount, const QString &aTable, const QString &aOrderBy) const;
    // The statement that reads a whole table.
    QString GetAllSQL(const QString &aTable) const;

    // The string of the last successful connect, without its prefix.
    const QString &ConnectionString() const { return fConnectionString; }
    TADEDatabase *Database() const { return fDatabase.get(); }

private:
    QString QuotedTable(const QString &aTable) const;

    std::unique_ptr<TADEDatabase> fDatabase;
    QString fDBDriver;
    QString fConnectionString;
};
