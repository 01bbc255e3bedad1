#include "program_mapping_rules.h"

#include "preview/preview_mapping.h"

void AddProgramTargetsAndRules(TPreviewMapping &aMapping) {
    struct Target {
        const char *key;
        const char *label;
        bool multiple;
    };
    static const Target kTargets[] = {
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
    };
    for (const Target &t : kTargets)
        aMapping.AddFieldAlias(QString::fromUtf8(t.key), QString::fromUtf8(t.label), t.multiple);
    aMapping.AutoAssignFields() = QStringList{
        QStringLiteral("_VT_COMPANY1_=[Firma 1],[Firma1],[Firma],[Company1], [Company 1], [Name1], [Name 1], "
                       "[Company]"),
        QStringLiteral("_VT_COMPANY2_=[Firma 2],[Firma2],[Firma],[Company2], [Company 2], [Name2], [Name 2], "
                       "[Company]"),
        QStringLiteral("_VT_COMPANY3_=[Firma 3],[Firma3],[Firma],[Company3], [Company 3], [Name3], [Name 3], "
                       "[Company]"),
        QStringLiteral("_VT_SEXCODE_=[KORANREDE],[Anrede],[Sexcode]"),
        QStringLiteral("_VT_TITLE_=[KORTITEL],[Titel],[Title],[SAL],[SALUTATION]"),
        QStringLiteral(
            "_VT_FIRSTNAME_=[KORVORNAME],[KORVNAME],[Vorname],[VNAME],[Firstname],[Forename],[Prename],"
            "[FNAME],[SNAME]"),
        QStringLiteral(
            "_VT_LASTNAME_=[KORNACHNAME],[KORNNAME],[NNAME],[Nachname],[Lastname],[Surename],[LNAME],"
            "[Name]"),
        QStringLiteral("_VT_STREET1_=[KORSTRASSE],[KORSTR],[Strasse],[Street 1],[Street],[Str]"),
        QStringLiteral(
            "_VT_HNO_=[KORHAUSNR],[KORHNR],[Hausnummer],[Hausnr],[Hausno],[HNr],[HNo],[Nr],[StreetNo]"),
        QStringLiteral("_VT_ZIPCODE_=[KORPLZ],[PLZ],[Postleitzahl],[Postal Code],[ZIPCode],[ZIP],[Postal]"),
        QStringLiteral("_VT_LOCATION1_=[KORORT],[Ort],[Ort 1],[Stadt],[City 1],[City],[CIT],[Location 1],"
                       "[Location]"),
        QStringLiteral("_VT_COUNTRY_=[Land],[Country]"),
        QStringLiteral("_VT_IMPORTKEY_=[ID]"),
        QStringLiteral("_VT_IMPEMAIL_=[EMail],[E-Mail],[Mailto],[Mail]"),
        QStringLiteral("_VT_IMPCOUNTRYCODE_=[Landesvorwahl],[Landvorwahl],[LVW]"),
        QStringLiteral("_VT_IMPAREACODE_=[Orstvorwahl],[Telefonvorwahl],[Vorwahl],[VWAHL]"),
        QStringLiteral("_VT_IMPPHONENUMBER_=[Telefonnummer1],[Telefonnummer],[TELNUMMER],[Telefon],[TELNO],"
                       "[TELNR],[PHONE]"),
        QStringLiteral("_VT_PRIO_=[Priorität],[Prio]"),
    };
}
