/*
 * Holds one column of similarity thresholds as whole percentages, with flags telling whether it
 * was changed or marked deleted; DetailColumn names the result-set column for each value.
 */
#include "settings/threshold_column.h"

#include "statements/sqlite3_resultset.h"

#include <QtMath>

// A null aCopyFrom keeps Reset's defaults; otherwise the ID, both flags and all values are copied.
TThresholdColumn::TThresholdColumn(const TThresholdColumn *aCopyFrom) {
    Reset();
    if (aCopyFrom) {
        fID = aCopyFrom->fID;
        fModified = aCopyFrom->fModified;
        fDeleted = aCopyFrom->fDeleted;
        fValues = aCopyFrom->fValues;
    }
}

void TThresholdColumn::Reset() {
    fID = 0;
    fModified = false;
    fDeleted = false;
    fValues = {80, 80, 80, 80, 80, 50, 60, 80, 80, 85};
}

void TThresholdColumn::Delete() {
    fDeleted = true;
    fModified = true;
}

// Setting the percentage a value already has leaves fModified as it is.
void TThresholdColumn::SetValue(TValue aValue, int aPercent) {
    if (fValues[aValue] == aPercent)
        return;
    fValues[aValue] = aPercent;
    fModified = true;
}

const char *TThresholdColumn::DetailColumn(TValue aValue) {
    static constexpr const char *columns[tvCount] = {
        "SMDCOMPANY", "SMDTITLE",   "SMDFIRSTTIME", "SMDLASTNAME", "SMDSTREET1",
        "SMDHNO",     "SMDZIPCODE", "SMDCITY1",     "SMDCOUNTRY",  "SMDMINSIMILARITY"};
    return columns[aValue];
}

// Stored values are read as doubles and rounded, e.g. 79.6 becomes 80; both flags are cleared.
void TThresholdColumn::LoadFromDataset(const TSQLite3Resultset &aDataset) {
    fID = int(aDataset.FieldByName(QStringLiteral("SMDID")).AsInteger());
    for (int v = 0; v < tvCount; ++v)
        fValues[v] = qRound(aDataset.FieldByName(QLatin1String(DetailColumn(TValue(v)))).AsDouble());
    fModified = false;
    fDeleted = false;
}
