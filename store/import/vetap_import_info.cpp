#include "import/vetap_import_info.h"

#include <QStringList>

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

QString TVetapImportInfo::AsJSON() const {
    // Member order is part of the stored format, so the text is built by hand
    // rather than through QJsonObject (which sorts its keys).
    const std::pair<const char *, int> members[] = {
        {"EmptyLines", fEmptyLines},
        {"EmptyCompanies", fEmptyCompanies},
        {"EmptySexcodes", fEmptySexcodes},
        {"EmptyFirstnames", fEmptyFirstnames},
        {"EmptyLastnames", fEmptyLastnames},
        {"EmptyStreets1", fEmptyStreets1},
        {"EmptyHNo", fEmptyHNo},
        {"EmptyZipCodes", fEmptyZipCodes},
        {"EmptyLocations1", fEmptyLocations1},
        {"EmptyCountries", fEmptyCountries},
    };
    QStringList parts;
    for (const auto &[name, value] : members)
        parts << QStringLiteral("\"%1\":\"%2\"").arg(QLatin1String(name)).arg(value);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}
