/*
 * Imports a CSV of the generated German list into an open project, the way the import dialog does.
 * Each of the eleven columns is mapped to its address field, and the file is read through an
 * import stream. After that, one FIELDS row per column records the mapping for the new import, all
 * inside one transaction. The two name arrays are parallel: column i takes entry i of each.
 */
#pragma once

// The generated German list imported into an open project as the import
// dialog imports it: one transaction, then the field map.

#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <memory>

namespace vetak::bench {

// Anrede;Vorname;Nachname;Firma;Strasse;Hausnummer;PLZ;Ort;Land;Telefon;EMail,
// each to its address field.
inline constexpr const char *kGermanListTargets[] = {
    "_VT_SEXCODE_", "_VT_FIRSTNAME_", "_VT_LASTNAME_", "_VT_COMPANY1_",       "_VT_STREET1_", "_VT_HNO_",
    "_VT_ZIPCODE_", "_VT_LOCATION1_", "_VT_COUNTRY_",  "_VT_IMPPHONENUMBER_", "_VT_IMPEMAIL_"};
// Parallel to kGermanListTargets: both loops take column i from each array, so the two must keep
// the same order and eleven entries.
inline constexpr const char *kGermanListLabels[] = {"Anrede",  "Vorname",    "Nachname", "Firma",
                                                    "Strasse", "Hausnummer", "PLZ",      "Ort",
                                                    "Land",    "Telefon",    "EMail"};

inline void ImportGermanList(TDedupDatabase &aProject, const QString &aCsv) {
    // A notifier that returns true on every call; ImportData receives it and nothing else uses it.
    const TADEIdleNotify idle = [](void *, int, int, void *) { return true; };
    TvtImportFields fields;
    for (int i = 0; i < 11; ++i)
        fields.AddField(i + 1, QLatin1String(kGermanListTargets[i]), QString(), QString());
    std::unique_ptr<TImportStream> source = CreateImportStream(aCsv);
    // The descriptor matches what the generator writes: a header line, fields split at character
    // 59 (the semicolon), values quoted with character 34 (the double quote), and UTF-8 text, with
    // the path passed through EscapeValue.
    source->Open(QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                     .arg(TDescriptorParser::EscapeValue(aCsv)));
    // ImportData leaves the new import's id here, and the FIELDS rows below are keyed by it.
    int importID = 0;
    int counter = 0;
    aProject.StartTransaction();
    aProject.ImportData(QStringLiteral("Adressen"), QStringLiteral("FILE: adressen.csv"), importID, fields,
                        *source, imOverride, 2, QStringLiteral("A"), counter, idle, 617);
    // Each row stores the target field as FLDNAME and its German label as both FLDMAPTO and
    // FLDDISPLAYLABEL.
    for (int i = 0; i < 11; ++i)
        aProject.Execute(QStringLiteral("INSERT INTO FIELDS(FLDPROJECTID, FLDIMPORTID, FLDTABLENAME, "
                                        "FLDNAME, FLDMAPTO, FLDDISPLAYLABEL) VALUES (-1, %1, 'TABLE01', "
                                        "'%2', '%3', '%3')")
                             .arg(importID)
                             .arg(QLatin1String(kGermanListTargets[i]), QLatin1String(kGermanListLabels[i])));
    // Ends the transaction begun above, which covers both the imported rows and the FIELDS rows.
    aProject.Commit();
}

} // namespace vetak::bench
