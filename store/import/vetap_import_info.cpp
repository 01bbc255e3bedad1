/*
 * Turns a field number into the matching empty-field counter, and gives one fixed table of the ten
 * "Empty..." counters, each with its JSON name, its German label and a pointer to the member it
 * reads. AsJSON walks that table in order and CounterLabel searches it by name, so the JSON, the
 * labels and the members stay in one sequence.
 */
#include "import/vetap_import_info.h"

#include <QStringList>

// Numbers 1 to 9 match rows 1 to 9 of Counters, which follow EmptyLines; 0, negative and larger
// numbers fall through to the default branch and count nothing.
void TVetapImportInfo::IncEmptyField(int aField) {
    switch (aField) {
    case 1:
        IncEmptyCompanies();
        break;
    case 2:
        IncEmptySexcodes();
        break;
    case 3:
        IncEmptyFirstnames();
        break;
    case 4:
        IncEmptyLastnames();
        break;
    case 5:
        IncEmptyStreets1();
        break;
    case 6:
        IncEmptyHNo();
        break;
    case 7:
        IncEmptyZipCodes();
        break;
    case 8:
        IncEmptyLocations1();
        break;
    case 9:
        IncEmptyCountries();
        break;
    default:
        break;
    }
}

// Ten rows with EmptyLines first; fRecordCount has no row, so it never appears in the JSON or in
// CounterLabel.
const std::array<TVetapImportInfo::TCounter, 10> TVetapImportInfo::Counters{{
    {"EmptyLines", "Leere Zeilen im Import", &TVetapImportInfo::fEmptyLines},
    {"EmptyCompanies", "Anzahl Einträge ohne Firma", &TVetapImportInfo::fEmptyCompanies},
    {"EmptySexcodes", "Anzahl Einträge ohne Anrede", &TVetapImportInfo::fEmptySexcodes},
    {"EmptyFirstnames", "Anzahl Einträge ohne Vornamen", &TVetapImportInfo::fEmptyFirstnames},
    {"EmptyLastnames", "Anzahl Einträge ohne Nachnamen", &TVetapImportInfo::fEmptyLastnames},
    {"EmptyStreets1", "Anzahl Einträge ohne Straße", &TVetapImportInfo::fEmptyStreets1},
    {"EmptyHNo", "Anzahl Einträge ohne Hausnummer", &TVetapImportInfo::fEmptyHNo},
    {"EmptyZipCodes", "Anzahl Einträge ohne PLZ", &TVetapImportInfo::fEmptyZipCodes},
    {"EmptyLocations1", "Anzahl Einträge ohne Ort", &TVetapImportInfo::fEmptyLocations1},
    {"EmptyCountries", "Anzahl Einträge ohne Land", &TVetapImportInfo::fEmptyCountries},
}};

// A linear search over the ten rows; labels are decoded as UTF-8 because they hold umlauts such as
// in "Einträge".
QString TVetapImportInfo::CounterLabel(const QString &aName) {
    for (const TCounter &counter : Counters)
        if (aName == QLatin1String(counter.Name))
            return QString::fromUtf8(counter.Label);
    return aName;
}

QString TVetapImportInfo::AsJSON() const {
    // Member order is part of the stored format, so the text is built by hand
    // rather than through QJsonObject (which sorts its keys).
    QStringList parts;
    // Each value is read through the row's member pointer and written as a quoted string, e.g.
    // {"EmptyLines":"0","EmptyCompanies":"3",...}.
    for (const TCounter &counter : Counters)
        parts << QStringLiteral("\"%1\":\"%2\"").arg(QLatin1String(counter.Name)).arg(this->*counter.Count);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}
