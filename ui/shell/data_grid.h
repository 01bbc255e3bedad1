#pragma once

// The grid every page uses: a table view over a store dataset with the
// program's odd and even row colours, column widths from the fields' display
// widths, and the view's current row kept in step with the dataset's cursor.

#include "datasets/mem_dataset.h"

#include <QPointer>
#include <QTableView>

class TDataGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDataGrid(QWidget *aParent = nullptr);

    // Shows aDataSet (null: nothing); the grid does not own it.
    void SetDataSet(SQLite3Datasets::TMemDataset *aDataSet);
    SQLite3Datasets::TMemDataset *DataSet() const { return fDataSet; }
    // Column widths from the display widths (in characters) of the shown fields.
    void ApplyDisplayWidths();
    // The width in pixels of a column of aCharacters characters.
    int ColumnWidthFor(int aCharacters) const;

private:
    void CurrentRowChanged(const QModelIndex &aCurrent);
    void FollowCursor();

    QPointer<SQLite3Datasets::TMemDataset> fDataSet;
    QList<QMetaObject::Connection> fConnections;
    bool fSyncing = false;
};
