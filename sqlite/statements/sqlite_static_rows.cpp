/*
 * Implements an SQLite virtual-table module over rows that the caller owns. The constructor
 * registers the module under the given name with this object as client data. Connect declares
 * columns c0 to cN-1 and keeps that object in the table. Each cursor walks row indexes from 0
 * while Column hands the current static value to SQLite without copying texts. Because every
 * callback reads the rows and Count through the object, rows set with SetRows after a statement
 * was prepared are the ones read.
 */
#include "statements/sqlite_static_rows.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "connection/sqlite_api.h"

#include <new>

namespace {

struct TTable : sqlite3_vtab {
    TSQLiteStaticRows *rows = nullptr;
};

struct TCursor : sqlite3_vtab_cursor {
    int row = 0;
};

const TSQLiteStaticRows &RowsOf(sqlite3_vtab_cursor *aCursor) {
    return *static_cast<TTable *>(aCursor->pVtab)->rows;
}

int Connect(sqlite3 *aDb, void *aRows, int, const char *const *, sqlite3_vtab **aTable, char **) {
    auto *rows = static_cast<TSQLiteStaticRows *>(aRows);
    // With 3 columns the declaration is "CREATE TABLE x(c0, c1, c2)".
    QByteArray sql = "CREATE TABLE x(";
    for (int i = 0; i < rows->Columns(); ++i)
        sql += (i > 0 ? ", c" : "c") + QByteArray::number(i);
    sql += ')';
    const int rc = rows->Api().declare_vtab(aDb, sql.constData());
    if (rc != SQLITE_OK)
        return rc;
    // The nothrow form turns an allocation failure into SQLITE_NOMEM instead of an exception
    // thrown through SQLite's C callbacks.
    auto *table = new (std::nothrow) TTable();
    if (!table)
        return SQLITE_NOMEM;
    table->rows = rows;
    *aTable = table;
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab *, sqlite3_index_info *aInfo) {
    // No constraint is used, so every query is a full scan, which is why Filter ignores its
    // arguments.
    aInfo->estimatedCost = 1e6;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab *aTable) {
    delete static_cast<TTable *>(aTable);
    return SQLITE_OK;
}

int Open(sqlite3_vtab *, sqlite3_vtab_cursor **aCursor) {
    auto *cursor = new (std::nothrow) TCursor();
    if (!cursor)
        return SQLITE_NOMEM;
    *aCursor = cursor;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor *aCursor) {
    delete static_cast<TCursor *>(aCursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor *aCursor, int, const char *, int, sqlite3_value **) {
    // Restarting at row 0 lets a rescan, such as the inner loop of a join, read all rows again.
    static_cast<TCursor *>(aCursor)->row = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor *aCursor) {
    ++static_cast<TCursor *>(aCursor)->row;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor *aCursor) {
    // Count is read at each call, so the end follows the rows last set.
    return static_cast<TCursor *>(aCursor)->row >= RowsOf(aCursor).Count() ? 1 : 0;
}

int Column(sqlite3_vtab_cursor *aCursor, sqlite3_context *aContext, int aColumn) {
    const TSQLiteStaticRows &rows = RowsOf(aCursor);
    const TSQLite3StaticValue &value = rows.Value(static_cast<TCursor *>(aCursor)->row, aColumn);
    // A null pointer would read as NULL instead of an empty text.
    static const char16_t empty[1] = {0};
    switch (value.kind) {
    case TSQLite3StaticValue::TKind::Null:
        rows.Api().result_null(aContext);
        break;
    case TSQLite3StaticValue::TKind::Integer:
        rows.Api().result_int64(aContext, value.integer);
        break;
    case TSQLite3StaticValue::TKind::Float:
        rows.Api().result_double(aContext, value.real);
        break;
    case TSQLite3StaticValue::TKind::Text:
        // A text of 4 characters is passed as 8 bytes. With SQLITE_STATIC, SQLite keeps the
        // caller's pointer, so the characters must outlive the reading.
        rows.Api().result_text16(aContext, value.length > 0 ? value.text : empty, value.length * 2,
                                 SQLITE_STATIC);
        break;
    }
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor *aCursor, sqlite3_int64 *aRowid) {
    *aRowid = static_cast<TCursor *>(aCursor)->row;
    return SQLITE_OK;
}

// No xCreate: the table exists by its name alone, in no schema. SQLite may
// disconnect a table after the module is dropped (up to the closing of the
// connection), so the functions live as long as the program.
constexpr sqlite3_module MakeModule() {
    sqlite3_module module{};
    module.iVersion = 1;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = Rowid;
    return module;
}
constexpr sqlite3_module kModule = MakeModule();

} // namespace

bool TSQLiteStaticRows::Available(const TSQLite3Database &aDatabase) {
    const TSQLiteApi &api = aDatabase.Api();
    // All six functions must be present in the library's table of entry points.
    return api.create_module_v2 && api.declare_vtab && api.result_text16 && api.result_int64 &&
           api.result_double && api.result_null;
}

TSQLiteStaticRows::TSQLiteStaticRows(TSQLite3Database &aDatabase, const QString &aName, int aColumns)
    : fApi(aDatabase.Api()), fDb(aDatabase.Handle()), fName(aName.toUtf8()), fColumns(aColumns) {
    // The checks run before any registration, so a missing function, no handle or fewer than one
    // column leave nothing registered.
    if (!Available(aDatabase) || !fDb || aColumns < 1)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Rows table %1 not available").arg(aName));
    // The module is the static kModule, so it outlives any later disconnect.
    const int rc = fApi.create_module_v2(fDb, fName.constData(), &kModule, this, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Rows table %1 not registered: %2")
                                                     .arg(aName, QString::fromUtf8(fApi.errstr(rc))));
}

TSQLiteStaticRows::~TSQLiteStaticRows() {
    // Registering a null module under the name drops it, and the result is not checked.
    fApi.create_module_v2(fDb, fName.constData(), nullptr, nullptr, nullptr);
}
