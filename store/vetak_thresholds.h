#pragma once

// All comparison matrices: the three built-in precisions (ids -1 to -3, never
// stored) and the user's own, kept in SIMMATRIXHEADER and SIMMATRIXDETAIL of
// the projects database.

#include "threshold_matrix.h"

#include <memory>
#include <vector>

class TSQLite3Database;

class TvetakThresholds
{
public:
    TvetakThresholds();

    // Removes every own matrix; the built-in ones stay.
    void Clear();
    TThresholdMatrix *AddThreshold(bool aVisible, int aID, const QString &aLabel);
    TThresholdMatrix *ThresholdsByID(int aID) const;
    int Count() const { return int(fThresholds.size()); }
    TThresholdMatrix *GetItem(int aIndex) const { return fThresholds.at(aIndex).get(); }
    TThresholdMatrix *Items(int aIndex) const { return GetItem(aIndex); }
    // Any own matrix changed or marked deleted.
    bool Modified() const;

    // Replaces the own matrices by those stored; true when at least one exists.
    bool LoadFromDatabase(TSQLite3Database &aDatabase);
    // Writes every changed own matrix, each in a transaction of its own.
    void SaveToDatabase(TSQLite3Database &aDatabase);

private:
    void SaveMatrix(TSQLite3Database &aDatabase, TThresholdMatrix &aMatrix);

    std::vector<std::unique_ptr<TThresholdMatrix>> fThresholds;
};
