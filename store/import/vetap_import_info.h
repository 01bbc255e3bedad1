#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The counters of one import into the address table; stored as JSON with the
// import's working step.
class TVetapImportInfo {
public:
    explicit TVetapImportInfo(QString aDatasource) : fDatasource(std::move(aDatasource)) {}

    const QString &Datasource() const { return fDatasource; }
    int RecordCount() const { return fRecordCount; }
    int EmptyLines() const { return fEmptyLines; }
    int EmptyCompanies() const { return fEmptyCompanies; }
    int EmptySexcodes() const { return fEmptySexcodes; }
    int EmptyFirstnames() const { return fEmptyFirstnames; }
    int EmptyLastnames() const { return fEmptyLastnames; }
    int EmptyStreets1() const { return fEmptyStreets1; }
    int EmptyHNo() const { return fEmptyHNo; }
    int EmptyZipCodes() const { return fEmptyZipCodes; }
    int EmptyLocations1() const { return fEmptyLocations1; }
    int EmptyCountries() const { return fEmptyCountries; }

    void IncRecordCount() { ++fRecordCount; }
    void IncEmptyLines() { ++fEmptyLines; }
    void IncEmptyCompanies() { ++fEmptyCompanies; }
    void IncEmptySexcodes() { ++fEmptySexcodes; }
    void IncEmptyFirstnames() { ++fEmptyFirstnames; }
    void IncEmptyLastnames() { ++fEmptyLastnames; }
    void IncEmptyStreets1() { ++fEmptyStreets1; }
    void IncEmptyHNo() { ++fEmptyHNo; }
    void IncEmptyZipCodes() { ++fEmptyZipCodes; }
    void IncEmptyLocations1() { ++fEmptyLocations1; }
    void IncEmptyCountries() { ++fEmptyCountries; }

    // What the source said of itself (German lines), not part of the JSON.
    const QStringList &Warnings() const { return fWarnings; }
    void AddWarning(const QString &aText) { fWarnings.append(aText); }
    // What the import could not store as read (German lines), not part of the JSON.
    const QStringList &ValueNotes() const { return fValueNotes; }
    void AddValueNote(const QString &aText) { fValueNotes.append(aText); }

    // 1 company, 2 salutation, 3 first name, 4 last name, 5 street, 6 house number,
    // 7 zip code, 8 city, 9 country; anything else changes nothing.
    void IncEmptyField(int aField);

    // The ten "Empty..." counters as one compact JSON object of string values.
    QString AsJSON() const;

    // A counter as the JSON names it and as the import dialog and the
    // protocol label it, in the order of the JSON.
    struct TCounter {
        const char *Name;
        const char *Label;
        int TVetapImportInfo::*Count;
    };
    static const std::array<TCounter, 10> Counters;
    // The label of a counter's JSON name; any other name as it is.
    static QString CounterLabel(const QString &aName);

private:
    QString fDatasource;
    int fRecordCount = 0;
    int fEmptyLines = 0;
    int fEmptyCompanies = 0;
    int fEmptySexcodes = 0;
    int fEmptyFirstnames = 0;
    int fEmptyLastnames = 0;
    int fEmptyStreets1 = 0;
    int fEmptyHNo = 0;
    int fEmptyZipCodes = 0;
    int fEmptyLocations1 = 0;
    int fEmptyCountries = 0;
    QStringList fWarnings;
    QStringList fValueNotes;
};
