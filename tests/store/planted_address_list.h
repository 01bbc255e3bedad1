#pragma once

#include "import/vt_import_fields.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// A synthetic German address list with planted duplicates and the truth about
// them: which rows are the same address. Fully determined by the seed.
struct PlantedAddress {
    // In the order of the file's columns (PlantedListHeader).
    QString firma, anrede, vorname, nachname, strasse, hausnummer, plz, ort, telefon, email, id;
    // The id of the row this one copies with small changes; empty for an original.
    QString copyOf;

    QStringList Values() const {
        return {firma, anrede, vorname, nachname, strasse, hausnummer, plz, ort, telefon, email, id};
    }
};

// Firma;Anrede;Vorname;Nachname;Strasse;Hausnummer;PLZ;Ort;Telefon;E-Mail;ID
const QStringList &PlantedListHeader();

// aOriginals different addresses and, for aCopyPercent of them, one or two
// copies each; copies are spread over the list. With copies, one original in
// a hundred has two more people at its address whose names cross only as the
// beginning of each other's. Ids are "K" + a running number.
std::vector<PlantedAddress> PlantedAddressList(int aOriginals, int aCopyPercent, std::uint64_t aSeed);

// Two ids of the same address, the earlier row first (ids sort as text in row order).
using AddressPair = std::pair<QString, QString>;

// The pairs of ids that are the same address, each pair once, from copyOf.
std::vector<AddressPair> TruePairs(const std::vector<PlantedAddress> &aRows);

// The pairs a project's marks call the same address: every two rows of a
// group (head and members), by import key.
std::set<AddressPair> MarkedPairs(const QString &aProjectFile);

// Pairwise precision and recall of the marked pairs against the truth.
struct TruthFigures {
    std::size_t found = 0, right = 0, truth = 0;
    double precision = 1.0, recall = 1.0;
};
TruthFigures CompareWithTruth(const std::set<AddressPair> &aFound, const std::vector<AddressPair> &aTruth);

// ";" separated, values quoted where needed, header line, CR LF, UTF-8.
void WritePlantedCsv(const QString &aPath, const std::vector<PlantedAddress> &aRows);
// One sheet "Adressen" with the header row, written by Debian's python3-xlwt.
// Raises std::runtime_error when the script fails.
void WritePlantedXls(const QString &aPath, const std::vector<PlantedAddress> &aRows);

// The mapping of the file's columns (numbered from 1) to the address table;
// the id goes to the import key.
TvtImportFields PlantedListMapping();
