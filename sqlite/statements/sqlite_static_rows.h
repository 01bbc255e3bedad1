#pragma once

#include "statements/sqlite3_value.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

class TSQLite3Database;

// A table of the connection whose rows the program hands over in place, as
// rows of static values (columns c0, c1, ...): a statement such as INSERT ...
// SELECT then takes many rows in one execution without binding each value.
// It lives in no schema and is gone with the object.
class TSQLiteStaticRows {
public:
    // Whether the connection's library offers such tables.
    static bool Available(const TSQLite3Database &aDatabase);
    // Registers the table aName of aColumns columns; raises when it cannot.
    TSQLiteStaticRows(TSQLite3Database &aDatabase, const QString &aName, int aColumns);
    // Statements that read the table must be finalized before.
    ~TSQLiteStaticRows();
    TSQLiteStaticRows(const TSQLiteStaticRows &) = delete;
    TSQLiteStaticRows &operator=(const TSQLiteStaticRows &) = delete;

    // The rows read from now on: aRows[i] points at the aColumns values of
    // row i. Texts are read in place and must stay until the reading is done.
    void SetRows(const TSQLite3StaticValue *const *aRows, int aCount) {
        fRows = aRows;
        fCount = aCount;
    }
    int Columns() const { return fColumns; }
    int Count() const { return fCount; }
    const TSQLite3StaticValue &Value(int aRow, int aColumn) const { return fRows[aRow][aColumn]; }
    const TSQLiteApi &Api() const { return fApi; }

private:
    const TSQLiteApi &fApi;
    sqlite3 *fDb;
    QByteArray fName;
    int fColumns;
    const TSQLite3StaticValue *const *fRows = nullptr;
    int fCount = 0;
};
