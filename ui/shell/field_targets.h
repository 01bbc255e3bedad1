#pragma once

// The targets offered in the mapping row of the import preview and the rules
// that assign them to source columns by name. The preview frame reads them.

#include <QString>

#include <array>

struct TFieldTarget {
    const char *fTarget;
    const char *fLabel;
    // Several source columns may be mapped to the target.
    bool fSeveral;
};

// The fixed targets, in the order the mapping row lists them.
inline constexpr std::array<TFieldTarget, 20> FixedFieldTargets{{
    {"IGNORE", "(ignorieren)", true},
    {"IMPORT", "(importieren)", true},
    {"_VT_PRIO_", "Prio", false},
    {"_VT_COMPANY1_", "Firma 1", false},
    {"_VT_COMPANY2_", "Firma 2", false},
    {"_VT_COMPANY3_", "Firma 3", false},
    {"_VT_SEXCODE_", "Anrede", false},
    {"_VT_TITLE_", "Titel", false},
    {"_VT_FIRSTNAME_", "Vorname", false},
    {"_VT_LASTNAME_", "Nachname", false},
    {"_VT_STREET1_", "Strasse", false},
    {"_VT_HNO_", "Hausnummer", false},
    {"_VT_ZIPCODE_", "PLZ", false},
    {"_VT_LOCATION1_", "Ort", false},
    {"_VT_COUNTRY_", "Land", false},
    {"_VT_IMPORTKEY_", "Primärschlüssel", false},
    {"_VT_IMPCOUNTRYCODE_", "Landesvorwahl", false},
    {"_VT_IMPAREACODE_", "Telefonvorwahl", false},
    {"_VT_IMPPHONENUMBER_", "Telefonnummer", false},
    {"_VT_IMPEMAIL_", "E-Mail", false},
}};

// "target=[name],[name],...": each target goes to the source column that
// matches one of its names best, the names written from the most telling. The texts stand as users' files
// have long been matched against them (blanks and the spelling "Orstvorwahl" included).
inline constexpr std::array<const char *, 18> AutoAssignRules{{
    "_VT_COMPANY1_=[Firma 1],[Firma1],[Firma],[Firmenname],[Company1], [Company 1], [Name1], [Name 1], "
    "[Company]",
    "_VT_COMPANY2_=[Firma 2],[Firma2],[Firma],[Firmenname],[Company2], [Company 2], [Name2], [Name 2], "
    "[Company]",
    "_VT_COMPANY3_=[Firma 3],[Firma3],[Firma],[Firmenname],[Company3], [Company 3], [Name3], [Name 3], "
    "[Company]",
    "_VT_SEXCODE_=[KORANREDE],[Anrede],[Sexcode]",
    "_VT_TITLE_=[KORTITEL],[Titel],[Title],[SAL],[SALUTATION]",
    "_VT_FIRSTNAME_=[KORVORNAME],[KORVNAME],[Vorname],[VNAME],[Firstname],[Forename],[Prename],[FNAME],["
    "SNAME]",
    "_VT_LASTNAME_=[KORNACHNAME],[KORNNAME],[NNAME],[Nachname],[Lastname],[Surename],[LNAME],[Name]",
    "_VT_STREET1_=[KORSTRASSE],[KORSTR],[Strasse],[Street 1],[Street],[Str]",
    "_VT_HNO_=[KORHAUSNR],[KORHNR],[Hausnummer],[Hausnr],[Hausno],[HNr],[HNo],[Nr],[StreetNo]",
    "_VT_ZIPCODE_=[KORPLZ],[PLZ],[Postleitzahl],[Postal Code],[ZIPCode],[ZIP],[Postal]",
    "_VT_LOCATION1_=[KORORT],[Ort],[Ort 1],[Wohnort],[Stadt],[City 1],[City],[CIT],[Location 1],[Location]",
    "_VT_COUNTRY_=[Land],[Country]",
    "_VT_IMPORTKEY_=[ID]",
    "_VT_IMPEMAIL_=[EMail],[E-Mail],[Mailto],[Mail]",
    "_VT_IMPCOUNTRYCODE_=[Landesvorwahl],[Landvorwahl],[LVW]",
    "_VT_IMPAREACODE_=[Orstvorwahl],[Telefonvorwahl],[Vorwahl],[VWAHL]",
    "_VT_IMPPHONENUMBER_=[Telefonnummer1],[Telefonnummer],[TELNUMMER],[Telefon],[TELNO],[TELNR],[PHONE]",
    "_VT_PRIO_=[Priorität],[Prio]",
}};

// One target as the mapping row offers it: the fixed ones and the extra
// columns that earlier imports of the open project created.
struct TFieldAlias {
    QString fTarget;
    QString fLabel;
    bool fSeveral = false;
};
