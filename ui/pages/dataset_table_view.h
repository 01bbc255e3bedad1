#pragma once

// A table view over a store dataset with the design's row colours, column
// widths from the fields' display widths and the view's current row kept in
// step with the dataset's cursor in both directions.

#include "datasets/mem_dataset.h"

#include <QPointer>
#include <QTableView>

class TDatasetTableView : public QTableView {
    Q_OBJECT

public:
    explicit TDatasetTableView(QWidget *aParent = nullptr);

    // Shows aDataSet (null: nothing); the view does not own it and lets go of
    // it when it is destroyed.
    void SetDataSet(SQLite3Datasets::TMemDataset *aDataSet);
    SQLite3Datasets::TMemDataset *DataSet() const { return fDataSet; }
    void ApplyDisplayWidths();

private:
    void CurrentRowChanged(const QModelIndex &aCurrent);
    void FollowCursor();

    QPointer<SQLite3Datasets::TMemDataset> fDataSet;
    QList<QMetaObject::Connection> fConnections;
    bool fSyncing = false;
};
