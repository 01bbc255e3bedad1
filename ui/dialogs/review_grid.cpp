/*
 * Gives the review dialogs' grids a common look: read-only single-row selection, alternating row
 * colours and compact rows. Column widths are taken from the dataset's display widths.
 */
#include "dialogs/review_grid.h"

#include "datasets/mem_dataset.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

void SetupReviewGrid(QTableView &aGrid) {
    aGrid.setSelectionBehavior(QAbstractItemView::SelectRows);
    aGrid.setSelectionMode(QAbstractItemView::SingleSelection);
    aGrid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    aGrid.setAlternatingRowColors(true);
    QPalette palette = aGrid.palette();
    palette.setColor(QPalette::Base, QColor(0xDF, 0xEB, 0xFF));
    palette.setColor(QPalette::AlternateBase, QColor(0xF9, 0xFF, 0xE1));
    palette.setColor(QPalette::Highlight, QColor(0x46, 0x54, 0x66));
    aGrid.setPalette(palette);
    // Row height is the font's height plus 6 pixels.
    aGrid.verticalHeader()->setDefaultSectionSize(aGrid.fontMetrics().height() + 6);
}

void ApplyDisplayWidths(QTableView &aGrid, const SQLite3Datasets::TMemDataset &aData) {
    const int charWidth = aGrid.fontMetrics().averageCharWidth();
    const QFontMetrics header(aGrid.horizontalHeader()->font());
    for (int column = 0; column < aData.columnCount(); ++column) {
        const SQLite3Datasets::TField *field = aData.ColumnField(column);
        // Fields without a positive display width keep the grid's own column width.
        if (!field || field->DisplayWidth() <= 0)
            continue;
        // Never narrower than the heading, so no caption is clipped.
        const int label = header.horizontalAdvance(aData.headerData(column, Qt::Horizontal).toString()) + 16;
        // The width is capped at 60 characters plus 12 pixels, and is at least the heading plus
        // 16. Example: 5 characters at 7 px give 47, but a 60 px heading needs 76, so the column
        // is 76.
        aGrid.setColumnWidth(column, std::max(std::min(field->DisplayWidth(), 60) * charWidth + 12, label));
    }
}
