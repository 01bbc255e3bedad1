/*
 * A read-only, single-row-select table view over a TMemDataset that keeps two things in step.
 * Column widths follow the fields' display widths whenever the model resets, changes its layout or
 * changes header data. The view's current row and the dataset's one-based record number follow
 * each other. fSyncing stops the echo between CurrentRowChanged and FollowCursor, and fConnections
 * holds every connection to the current dataset so SetDataSet can drop them before switching.
 */
#include "shell/data_grid.h"

#include "datasets/mem_dataset.h"
#include "shell/look.h"

#include <QHeaderView>

using SQLite3Datasets::TField;
using SQLite3Datasets::TMemDataset;

TDataGrid::TDataGrid(QWidget *aParent) : QTableView(aParent) {
    // The first row counts as odd: Base, then AlternateBase.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, VetakLook::OddRowColor);
    colors.setColor(QPalette::AlternateBase, VetakLook::EvenRowColor);
    colors.setColor(QPalette::Text, Qt::black);
    setPalette(colors);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Row height is the font's line height plus 6 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
}

void TDataGrid::SetDataSet(TMemDataset *aDataSet) {
    // Connections to the previous dataset go first; otherwise its signals would keep resizing
    // columns or moving the current row of this grid.
    for (const QMetaObject::Connection &connection : fConnections)
        disconnect(connection);
    fConnections.clear();
    fDataSet = aDataSet;
    setModel(aDataSet);
    if (aDataSet == nullptr)
        return;
    fConnections << connect(aDataSet, &QAbstractItemModel::modelReset, this, &TDataGrid::ApplyDisplayWidths);
    fConnections << connect(aDataSet, &QAbstractItemModel::layoutChanged, this,
                            &TDataGrid::ApplyDisplayWidths);
    // A display width set later (the store's ApplyWidth) reaches the grid this way.
    fConnections << connect(aDataSet, &QAbstractItemModel::headerDataChanged, this,
                            &TDataGrid::ApplyDisplayWidths);
    fConnections << connect(aDataSet, &TMemDataset::AfterScroll, this, &TDataGrid::FollowCursor);
    fConnections << connect(aDataSet, &QAbstractItemModel::modelReset, this, &TDataGrid::FollowCursor);
    // selectionModel() is read after setModel, because setting a model gives the view a new
    // selection model.
    fConnections << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                            [this](const QModelIndex &aCurrent) { CurrentRowChanged(aCurrent); });
    ApplyDisplayWidths();
    FollowCursor();
}

int TDataGrid::ColumnWidthFor(int aCharacters) const {
    // Characters times the advance of '0', plus 8 pixels; with a 7-pixel '0', 10 characters give
    // 78 pixels.
    return aCharacters * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

void TDataGrid::ApplyDisplayWidths() {
    if (!fDataSet)
        return;
    const QFontMetrics heading(horizontalHeader()->font());
    for (int column = 0; column < fDataSet->columnCount(); ++column) {
        const TField *field = fDataSet->ColumnField(column);
        // A column whose field has no positive display width keeps the width the view already
        // gives it.
        if (field == nullptr || field->DisplayWidth() <= 0)
            continue;
        // Never narrower than the heading, so no caption is clipped.
        const int label =
            heading.horizontalAdvance(fDataSet->headerData(column, Qt::Horizontal).toString()) + 16;
        setColumnWidth(column, qMax(ColumnWidthFor(field->DisplayWidth()), label));
    }
}

void TDataGrid::CurrentRowChanged(const QModelIndex &aCurrent) {
    if (fSyncing || !fDataSet || !aCurrent.isValid() || !fDataSet->Active())
        return;
    // View rows are zero-based and RecNo one-based, so row 0 is record 1; when they already match,
    // the dataset is not moved.
    if (fDataSet->RecNo() == aCurrent.row() + 1)
        return;
    fSyncing = true;
    fDataSet->SetRecNo(aCurrent.row() + 1);
    fSyncing = false;
}

void TDataGrid::FollowCursor() {
    if (fSyncing || !fDataSet || !fDataSet->Active() || fDataSet->IsEmpty())
        return;
    // The column stays where the user had it, or 0 when there is no current index (column -1);
    // RecNo 5 maps to row 4.
    const QModelIndex index = fDataSet->index(fDataSet->RecNo() - 1, qMax(0, currentIndex().column()));
    // Already on that row: no setCurrentIndex, so the view's current cell is left as it is.
    if (!index.isValid() || index.row() == currentIndex().row())
        return;
    fSyncing = true;
    setCurrentIndex(index);
    fSyncing = false;
}
