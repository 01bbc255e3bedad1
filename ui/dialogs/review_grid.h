#pragma once

class QTableView;

namespace SQLite3Datasets {
class TMemDataset;
}

// The look of the review dialogs' grids: whole-row selection, the odd and
// even row colours of the program's grids, columns as wide as the widths the
// store computes (in characters).
void SetupReviewGrid(QTableView &aGrid);
void ApplyDisplayWidths(QTableView &aGrid, const SQLite3Datasets::TMemDataset &aData);
