#pragma once

// A named comparison matrix: its columns are threshold sets, column 0 also
// gives the minimum similarity, the first five are handed to the library.

#include "settings/threshold_column.h"

#include <QString>

#include <memory>
#include <vector>

class TSQLite3Resultset;

class TThresholdMatrix {
public:
    TThresholdMatrix(bool aVisible, int aID, const QString &aLabel);

    // Frees all columns and adds one with the default values.
    void Clear();
    void Delete();
    int IndexOf(const TThresholdColumn *aItem) const;
    TThresholdColumn *AddColumn(const TThresholdColumn *aCopyFrom = nullptr);
    // Marks a column deleted; refused while fewer than two columns are live,
    // for a column already deleted, or one not in this matrix. The column stays
    // in the list until the next load.
    bool DelColumn(int aColumn);
    bool DelColumn(TThresholdColumn *aItem);

    // Kept for callers of the matrix alone: they only clear its own mark (the
    // columns are loaded and saved with the whole list).
    void LoadFrom(const TSQLite3Resultset &) { fModified = false; }
    void SaveTo(TSQLite3Resultset &) { fModified = false; }

    int Count() const { return int(fColumns.size()); }
    TThresholdColumn *GetColumn(int aIndex) const { return fColumns.at(aIndex).get(); }
    TThresholdColumn *Columns(int aIndex) const { return GetColumn(aIndex); }

    QString DisplayLabel() const { return fDisplayLabel; }
    void SetDisplayLabel(const QString &aValue);
    // Its own mark or that of any column.
    bool Modified() const;
    int ID() const { return fID; }
    bool Visible() const { return fVisible; }
    bool Deleted() const { return fDeleted; }

private:
    friend class TvetakThresholds; // loads and saves the matrix

    int LiveColumns() const;

    bool fModified = false;
    int fID = 0;
    QString fDisplayLabel;
    std::vector<std::unique_ptr<TThresholdColumn>> fColumns;
    bool fVisible = true;
    bool fDeleted = false;
};
