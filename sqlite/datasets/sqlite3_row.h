#pragma once

#include "datasets/mem_dataset.h"

#include <QVariantList>

#include <memory>

class TSQLite3Database;
class TSQLite3Resultset;

// A one-record view that walks a query row by row, so that any number of rows
// can be streamed through a dataset with memory for one row only.
class TSQLite3Row : public SQLite3Datasets::TMemDataset {
    Q_OBJECT

public:
    // Opens the query, aParams bound by position to its "?", and holds its
    // first row (no record for an empty result).
    TSQLite3Row(QObject *aOwner, TSQLite3Database &aDatabase, const QString &aSQL,
                const QVariantList &aParams = {});
    ~TSQLite3Row() override;

    TSQLite3Database *Database() const { return fDatabase; }
    // Moves to the next row; false at the end (the last row stays held).
    bool NextRow();
    // For a reader that takes each row's values straight from the query:
    // moves the query on without holding the row, so the record keeps the
    // first row; false at the end.
    bool SkipRow();
    const TSQLite3Resultset &Query() const { return *fRecordset; }

private:
    bool LoadRow();

    TSQLite3Database *fDatabase;
    std::unique_ptr<TSQLite3Resultset> fRecordset;
};
