#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class TSQLite3Database;
class TSQLiteMemDataset;
struct sqlite3_stmt;

// Queries and statements whose values travel as bound parameters ("?" or
// "?NNN" in the text), so ids and values from data never become SQL text.

// The whole result of aSQL with aParams bound by position, as a snapshot
// (changes stay in memory). Columns are typed like the layer's datasets (by
// the declared type, else by the first row's storage class), each value kept
// as it is stored; NULL stays NULL. The connection's command events frame the
// query as they do every other statement, so a long one can be cancelled.
std::unique_ptr<TSQLiteMemDataset> RunBoundQuery(TSQLite3Database &aDatabase, const QString &aSQL,
                                                 const QVariantList &aParams);

// Runs one data-changing statement with aParams bound by position; the rows changed.
int ExecuteBound(TSQLite3Database &aDatabase, const QString &aSQL, const QVariantList &aParams);

// Binds aParams by position to a prepared statement of aDatabase: an invalid
// or null value as NULL, a double as a float, a text as UTF-16 text, anything
// else as a 64-bit integer. Raises the layer's exception on a failed bind.
void BindParams(const TSQLite3Database &aDatabase, sqlite3_stmt *aStmt, const QVariantList &aParams);
