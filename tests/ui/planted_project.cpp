/*
 * Writes a project file whose address table holds a fixed set of planted duplicate groups plus
 * seeded filler rows, and reads back the groups a search marked. CreatePlantedProject writes the
 * planted rows with ids 1 to 11 and the fillers from id 1000 in one transaction, then closes the
 * project so the file can be opened elsewhere. MarkedGroups opens the file on a plain connection
 * and groups the marked rows by their head id; MarkedRows counts their members. The planted groups
 * returned by the first call are meant to be compared with what MarkedGroups finds after a search.
 */
#include "planted_project.h"

#include "../../bench/common/address_table.h"
#include "connection/sqlite3_database.h"
#include "project/dedup_database.h"
#include "statements/sqlite3_resultset.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <map>

namespace {

// One planted address; an empty phone or e-mail string is written as an empty value.
struct TRow {
    int fID;
    const char *fSalutation, *fFirstName, *fLastName, *fStreet, *fHouseNo, *fZip, *fCity, *fPhone, *fEMail;
};

// Pairs a user would call the same address: umlaut and abbreviation, a typing
// error, a house-number suffix written apart (with a third, exact copy); then
// a pair sharing only the phone number and one sharing only the e-mail
// address in other casing.
const TRow kPlanted[] = {
    {1, "Herr", "Wilhelm", "Größer", "Schulstraße", "14", "83022", "Rosenheim", "", ""},
    {2, "Herr", "Wilhelm", "Groesser", "Schulstr.", "14", "83022", "Rosenheim", "", ""},
    {3, "Frau", "Cornelia", "Hackenberg", "Am Kirchplatz", "3", "24937", "Flensburg", "", ""},
    {4, "Frau", "Cornelia", "Hackenbreg", "Am Kirchplatz", "3", "24937", "Flensburg", "", ""},
    {5, "Herr", "Bernhard", "Vogt", "Wiesenweg", "8b", "79098", "Freiburg", "", ""},
    {6, "Herr", "Bernhard", "Vogt", "Wiesenweg", "8 b", "79098", "Freiburg", "", ""},
    {7, "Herr", "Bernhard", "Vogt", "Wiesenweg", "8b", "79098", "Freiburg", "", ""},
    {8, "Frau", "Edith", "Sommer", "Talweg", "21", "34117", "Kassel", "+49561778899", ""},
    {9, "Herr", "Armin", "Keller", "Uferstraße", "6", "39104", "Magdeburg", "+49561778899", ""},
    {10, "Herr", "Tobias", "Lang", "Ringstraße", "40", "06108", "Halle", "", "t.lang@beispiel.de"},
    {11, "Frau", "Mona", "Reuter", "Brunnenweg", "2", "99084", "Erfurt", "", "T.Lang@Beispiel.DE"},
};
// The expected answer of a search, by the ids of kPlanted. Rows 5 and 7 are identical, and row 6
// differs only by the space in its house number.
const std::set<std::set<int>> kPlantedGroups = {{1, 2}, {3, 4}, {5, 6, 7}, {8, 9}, {10, 11}};

// splitmix64: the same rows on every machine.
class TSeeded {
public:
    explicit TSeeded(std::uint64_t aSeed) : fState(aSeed) {}
    // Each call advances the state by a fixed step and mixes it, so a given seed always yields the
    // same sequence.
    std::uint64_t Next() {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A made-up word of aSyllables syllables, capitalised.
    QString Word(int aSyllables) {
        // Each syllable is chosen by the next number modulo 24. aSyllables must be at least one,
        // since the first character is upper-cased.
        static const std::array<const char *, 24> syllables = {
            "ka", "lo", "mi", "ne", "ru", "ta", "be", "di", "fo", "gu", "ha", "je",
            "ki", "la", "mo", "nu", "pe", "ri", "so", "tu", "we", "zi", "ba", "de"};
        QString word;
        for (int i = 0; i < aSyllables; ++i)
            word += QLatin1String(syllables[Next() % syllables.size()]);
        word[0] = word[0].toUpper();
        return word;
    }

private:
    std::uint64_t fState;
};

} // namespace

TPlantedGroups CreatePlantedProject(const QString &aFile, int aFillers) {
    TDedupDatabase project;
    project.OpenDatabase(aFile);
    // The table is sized for every row written below, planted and filler alike.
    vetak::bench::CreateAddressTable(project, aFillers + int(std::size(kPlanted)));
    vetak::bench::TAddressWriter writer(project);
    // Values come in the order salutation, first name, last name, street, house number, zip, city,
    // phone, e-mail. The empty company goes after the last name, giving ten values.
    auto write = [&writer](int aID, const QStringList &aValues) {
        // No company: the rows are private addresses.
        writer.Write(aID, QStringList(aValues.mid(0, 3)) << QString() << aValues.mid(3));
    };
    project.StartTransaction();
    for (const TRow &row : kPlanted)
        write(row.fID,
              {QString::fromUtf8(row.fSalutation), QString::fromUtf8(row.fFirstName),
               QString::fromUtf8(row.fLastName), QString::fromUtf8(row.fStreet),
               QString::fromUtf8(row.fHouseNo), QString::fromUtf8(row.fZip), QString::fromUtf8(row.fCity),
               QString::fromUtf8(row.fPhone), QString::fromUtf8(row.fEMail)});
    TSeeded random(20261212);
    // Fillers start at id 1000, above every planted id. Each carries a phone number and e-mail
    // address built from its id, so no filler shares either with any other row.
    for (int i = 0; i < aFillers; ++i) {
        const int id = 1000 + i;
        // Zip codes run from 10000 to 99998 and so always have five digits; for example, i = 2
        // gives 10074. House numbers run from 1 to 150.
        write(id, {i % 2 ? QStringLiteral("Herr") : QStringLiteral("Frau"), random.Word(2), random.Word(4),
                   random.Word(3) + QStringLiteral("weg"), QString::number(1 + random.Next() % 150),
                   QString::number(10000 + (i * 37) % 89999).rightJustified(5, u'0'), random.Word(3),
                   QStringLiteral("+4930%1").arg(id), QStringLiteral("p%1@beispiel.de").arg(id)});
    }
    // Closing releases the file for whatever opens it next.
    project.Commit();
    project.Close();
    return kPlantedGroups;
}

TPlantedGroups MarkedGroups(const QString &aFile) {
    // A connection of its own, not a second project: the window under test
    // keeps the project open, and a project file is open once at a time.
    TSQLite3Database file;
    file.OpenDatabase(aFile);
    std::map<int, std::set<int>> groups;
    auto rows = file.RunQuery(QStringLiteral(
        "SELECT _VT_ID_, _VT_DUBHEADID_ FROM TABLE01 WHERE _VT_DUBHEADID_ IS NOT NULL ORDER BY _VT_ID_"));
    // A head row carries 0 as its head id and groups under its own id, while the others group
    // under their head. For example, 5 with 0 and 6 and 7 with 5 give {5, 6, 7}.
    for (; rows && !rows->Eof(); rows->Next()) {
        const int id = int(rows->Fields(0).AsInteger());
        const int head = int(rows->Fields(1).AsInteger());
        groups[head == 0 ? id : head].insert(id);
    }
    // The result set is released before its connection closes.
    rows.reset();
    file.Close();
    TPlantedGroups result;
    // Head ids are dropped, so only the member sets are compared.
    for (const auto &[head, members] : groups)
        result.insert(members);
    return result;
}

int MarkedRows(const QString &aFile) {
    // Counts every marked row, heads included.
    int count = 0;
    for (const std::set<int> &group : MarkedGroups(aFile))
        count += int(group.size());
    return count;
}
