#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class TSQLite3Database;
class TSQLiteMemDataset;

// Queries and statements whose values travel as bound parameters ("?" or
// "?NNN" in the text), so ids and values from data never become SQL text.

// The whole result of aSQL with aParams bound by position, as a snapshot
// (changes stay in memory). Columns are typed like the layer's datasets (by
// the declared type, else by the first row's storage class; BLOBs left out);
// NULL stays NULL. The connection's command events frame the query as they do
// every other statement, so a long one can be cancelled.
std::unique_ptr<TSQLiteMemDataset> RunBoundQuery(TSQLite3Database &aDatabase, const QString &aSQL,
                                                 const QVariantList &aParams);

// Runs one data-changing statement with aParams bound by position; the rows changed.
int ExecuteBound(TSQLite3Database &aDatabase, const QString &aSQL, const QVariantList &aParams);
