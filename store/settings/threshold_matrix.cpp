/*
 * Holds one comparison matrix's columns as owned pointers in list order, with its label,
 * visibility and deletion marks. Deleting a column only marks it, so only Clear removes columns
 * from the list. Modified joins the matrix's own mark with every column's, so a saver sees any
 * change.
 */
#include "settings/threshold_matrix.h"

#include <algorithm>

TThresholdMatrix::TThresholdMatrix(bool aVisible, int aID, const QString &aLabel)
    : fID(aID), fDisplayLabel(aLabel), fVisible(aVisible) {}

void TThresholdMatrix::Clear() {
    fColumns.clear();
    // After Clear the matrix still has one column with default values, so column 0 exists
    // afterwards.
    fColumns.push_back(std::make_unique<TThresholdColumn>());
}

void TThresholdMatrix::Delete() {
    fDeleted = true;
    fVisible = false;
}

int TThresholdMatrix::IndexOf(const TThresholdColumn *aItem) const {
    const auto it =
        std::find_if(fColumns.begin(), fColumns.end(), [aItem](const auto &c) { return c.get() == aItem; });
    // Gives -1 for a pointer this matrix does not own, which DelColumn then rejects by its range
    // check.
    return it == fColumns.end() ? -1 : int(it - fColumns.begin());
}

TThresholdColumn *TThresholdMatrix::AddColumn(const TThresholdColumn *aCopyFrom) {
    fColumns.push_back(std::make_unique<TThresholdColumn>(aCopyFrom));
    // A new column has no row yet, even when copied from a stored one: sharing
    // the source's id would make a save overwrite the source's row.
    fColumns.back()->fID = 0;
    fColumns.back()->fModified = true;
    return fColumns.back().get();
}

int TThresholdMatrix::LiveColumns() const {
    return int(std::count_if(fColumns.begin(), fColumns.end(), [](const auto &c) { return !c->Deleted(); }));
}

bool TThresholdMatrix::DelColumn(int aColumn) {
    if (aColumn < 0 || aColumn >= Count())
        return false;
    TThresholdColumn *column = fColumns[aColumn].get();
    // Deleted columns still count in Count(), so the live count decides. With A live and B
    // deleted, deleting A is refused and one usable column remains.
    if (LiveColumns() < 2 || column->Deleted())
        return false;
    column->Delete();
    return true;
}

bool TThresholdMatrix::DelColumn(TThresholdColumn *aItem) {
    return DelColumn(IndexOf(aItem));
}

void TThresholdMatrix::SetDisplayLabel(const QString &aValue) {
    if (aValue == fDisplayLabel)
        return;
    fDisplayLabel = aValue;
    fModified = true;
}

bool TThresholdMatrix::Modified() const {
    return fModified ||
           std::any_of(fColumns.begin(), fColumns.end(), [](const auto &c) { return c->Modified(); });
}
