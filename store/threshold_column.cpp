/*
 * Holds one threshold set's ten percentages with its stored id and modified and deleted marks;
 * SetValue marks the column only when a value really changes.
 */
#include "threshold_column.h"

TThresholdColumn::TThresholdColumn(const TThresholdColumn *aCopyFrom)
{
    Reset();
    if (aCopyFrom) {
        fID = aCopyFrom->fID;
        fModified = aCopyFrom->fModified;
        fDeleted = aCopyFrom->fDeleted;
        fValues = aCopyFrom->fValues;
    }
}

void TThresholdColumn::Reset()
{
    fID = 0;
    fModified = false;
    fDeleted = false;
    fValues = {80, 80, 80, 80, 80, 50, 60, 80, 80, 85};
}

void TThresholdColumn::Delete()
{
    fDeleted = true;
    // The column is marked modified as well, so a save visits it and removes its row.
    fModified = true;
}

void TThresholdColumn::SetValue(TValue aValue, int aPercent)
{
    if (fValues[aValue] == aPercent)
        return;
    fValues[aValue] = aPercent;
    fModified = true;
}
