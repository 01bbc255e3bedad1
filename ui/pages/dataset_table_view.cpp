/*
 * A table view over a TMemDataset model that keeps the view's current row and the dataset's cursor
 * in step both ways. Choosing a row sets the dataset's record number, and the dataset's scrolls,
 * resets and inserts move the selection. fSyncing stops the echo while the view follows the
 * dataset. The connections live in fConnections, so binding another dataset drops them first.
 */
#include "pages/dataset_table_view.h"

#include "datasets/mem_dataset.h"

#include <QHeaderView>
#include <QItemSelectionModel>

using SQLite3Datasets::TMemDataset;

TDatasetTableView::TDatasetTableView(QWidget *aParent) : QTableView(aParent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0xDF, 0xEB, 0xFF));
    colours.setColor(QPalette::AlternateBase, QColor(0xF9, 0xFF, 0xE1));
    setPalette(colours);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    horizontalHeader()->setMinimumHeight(24);
    horizontalHeader()->setStretchLastSection(true);
}

// Passing nullptr detaches the view, and no connections are made then.
void TDatasetTableView::SetDataSet(TMemDataset *aDataSet) {
    for (const QMetaObject::Connection &connection : fConnections)
        disconnect(connection);
    fConnections.clear();
    QItemSelectionModel *oldSelection = selectionModel();
    fDataSet = aDataSet;
    setModel(aDataSet);
    // setModel leaves the old selection model to its caller.
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();
    if (!aDataSet)
        return;
    fConnections << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                            &TDatasetTableView::CurrentRowChanged);
    fConnections << connect(aDataSet, &TMemDataset::AfterScroll, this, &TDatasetTableView::FollowCursor);
    fConnections << connect(aDataSet, &QAbstractItemModel::modelReset, this, [this] {
        ApplyDisplayWidths();
        FollowCursor();
    });
    fConnections << connect(aDataSet, &QAbstractItemModel::rowsInserted, this,
                            &TDatasetTableView::FollowCursor);
    ApplyDisplayWidths();
    FollowCursor();
}

void TDatasetTableView::ApplyDisplayWidths() {
    if (!fDataSet)
        return;
    // Example: a DisplayWidth of 12 with an average character of 7 pixels gives 12*7+8 = 92
    // pixels. Widths below 4 count as 4, so they get at least 36 pixels.
    const int character = fontMetrics().averageCharWidth();
    for (int column = 0; column < fDataSet->columnCount(); ++column)
        if (const auto *field = fDataSet->ColumnField(column))
            setColumnWidth(column, std::max(4, field->DisplayWidth()) * character + 8);
}

// Record numbers start at 1, so view row 0 is record 1. The cursor moves only in browse state and
// only when it differs.
void TDatasetTableView::CurrentRowChanged(const QModelIndex &aCurrent) {
    if (fSyncing || !fDataSet || !aCurrent.isValid() || fDataSet->State() != SQLite3Datasets::dsBrowse)
        return;
    if (fDataSet->RecNo() != aCurrent.row() + 1)
        fDataSet->SetRecNo(aCurrent.row() + 1);
}

void TDatasetTableView::FollowCursor() {
    if (!fDataSet || !selectionModel())
        return;
    // Set so that the currentRowChanged caused by the following lines does not write the record
    // number back. A record number outside the rows, such as 0 on an empty dataset, clears the
    // selection.
    fSyncing = true;
    const int row = fDataSet->RecNo() - 1;
    if (row >= 0 && row < fDataSet->rowCount())
        selectionModel()->setCurrentIndex(fDataSet->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clear();
    fSyncing = false;
}
