#pragma once

// One threshold set of a comparison matrix: a whole percentage per address
// attribute plus the minimum overall similarity.

#include <array>

class TSQLite3Resultset;

class TThresholdColumn {
public:
    // The ten values in their stored order: the nine attributes of the system,
    // then the minimum similarity.
    enum TValue {
        tvCompany,
        tvTitle,
        tvFirstname,
        tvLastname,
        tvStreet,
        tvStreetNo,
        tvZIPCode,
        tvCity,
        tvCountry,
        tvMinSimularity,
        tvCount
    };

    explicit TThresholdColumn(const TThresholdColumn *aCopyFrom = nullptr);

    void Reset();
    void Delete();
    // Id and values from the current row of a result set over SIMMATRIXDETAIL.
    void LoadFromDataset(const TSQLite3Resultset &aDataset);

    int Value(TValue aValue) const { return fValues[aValue]; }
    void SetValue(TValue aValue, int aPercent);

    int Company() const { return fValues[tvCompany]; }
    void SetCompany(int aValue) { SetValue(tvCompany, aValue); }
    int Title() const { return fValues[tvTitle]; }
    void SetTitle(int aValue) { SetValue(tvTitle, aValue); }
    int Firstname() const { return fValues[tvFirstname]; }
    void SetFirstname(int aValue) { SetValue(tvFirstname, aValue); }
    int Lastname() const { return fValues[tvLastname]; }
    void SetLastname(int aValue) { SetValue(tvLastname, aValue); }
    int Street() const { return fValues[tvStreet]; }
    void SetStreet(int aValue) { SetValue(tvStreet, aValue); }
    int StreetNo() const { return fValues[tvStreetNo]; }
    void SetStreetNo(int aValue) { SetValue(tvStreetNo, aValue); }
    int ZIPCode() const { return fValues[tvZIPCode]; }
    void SetZIPCode(int aValue) { SetValue(tvZIPCode, aValue); }
    int City() const { return fValues[tvCity]; }
    void SetCity(int aValue) { SetValue(tvCity, aValue); }
    int Country() const { return fValues[tvCountry]; }
    void SetCountry(int aValue) { SetValue(tvCountry, aValue); }
    int MinSimularity() const { return fValues[tvMinSimularity]; }
    void SetMinSimularity(int aValue) { SetValue(tvMinSimularity, aValue); }

    // The column of SIMMATRIXDETAIL that holds a value.
    static const char *DetailColumn(TValue aValue);

    int ID() const { return fID; }
    bool Modified() const { return fModified; }
    bool Deleted() const { return fDeleted; }

private:
    friend class TThresholdMatrix; // marks a column it adds
    friend class TvetakThresholds; // sets id and marks once a save is committed

    int fID = 0;
    bool fModified = false;
    bool fDeleted = false;
    std::array<int, tvCount> fValues{};
};
