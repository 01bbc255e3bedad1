#pragma once

// All comparison matrices: the three built-in precisions (ids -1 to -3, never
// stored) and the user's own, kept in SIMMATRIXHEADER and SIMMATRIXDETAIL of
// the projects database.

#include "settings/threshold_matrix.h"

#include <memory>
#include <vector>

class TSQLite3Database;

class TvetakThresholds {
public:
    // The matrix tables of the projects database (the missing blank is part of
    // the statement as older files have it).
    static constexpr const char *CreateHeaderSQL =
        "CREATE TABLE SIMMATRIXHEADER(SMHID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "SMHNAME NVARCHAR(255) NOT NULL, SMHLABEL NVARCHAR(255) NULL)";
    static constexpr const char *CreateDetailSQL =
        "CREATE TABLE SIMMATRIXDETAIL(SMDID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "SMDHEADERID INTEGER NOT NULL,SMDCOMPANY FLOAT NULL, SMDTITLE FLOAT NULL, SMDFIRSTTIME FLOAT NULL, "
        "SMDLASTNAME FLOAT NULL, SMDSTREET1 FLOAT NULL, SMDHNO FLOAT NULL, SMDZIPCODE FLOAT NULL, "
        "SMDCITY1 FLOAT NULL, SMDCOUNTRY FLOAT NULL, SMDMINSIMILARITY FLOAT NULL)";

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
    // Writes every changed own matrix in list order, each in a transaction of
    // its own; a failure rolls back that matrix, leaves it as it was in memory
    // and passes on (matrices before it stay saved).
    void SaveToDatabase(TSQLite3Database &aDatabase);

private:
    // True when the matrix was deleted and is to leave the list.
    bool SaveMatrix(TSQLite3Database &aDatabase, TThresholdMatrix &aMatrix);

    std::vector<std::unique_ptr<TThresholdMatrix>> fThresholds;
};
