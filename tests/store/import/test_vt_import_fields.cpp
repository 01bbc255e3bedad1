/*
 * Checks the import field list and the import info counters. A field list is searched by target
 * name, through FindByName and ExistsField that answer with null or false, or through FieldByName
 * that throws. Items is indexed from zero and checks its bounds. A field takes part only with both
 * a field number and a real target. The info's JSON always holds ten counters in a fixed order;
 * the record count is read apart from it.
 */
#include "import/vetap_import_info.h"
#include "import/vt_import_fields.h"
#include "streams/ade_base.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Two fields share _VT_LASTNAME_, and the lookup gives the one added first ("Name", not "Name2"),
// matching "_vt_prio_" and "_Vt_LastName_" regardless of ASCII case.
TEST(ImportFields, LookupByTargetIgnoresAsciiCaseAndTakesTheFirst) {
    TvtImportFields fields;
    fields.AddField(1, QStringLiteral("_VT_LASTNAME_"), QStringLiteral("Name"), QStringLiteral("Nachname"));
    TvtImportField *prio = fields.AddField(2, QStringLiteral("_VT_PRIO_"), QStringLiteral("P"), QString());
    fields.AddField(3, QStringLiteral("_VT_LASTNAME_"), QStringLiteral("Name2"), QString());
    // Adding a null field adds nothing and returns null, so the count stays at 3.
    EXPECT_EQ(fields.AddField(nullptr), nullptr);
    ASSERT_EQ(fields.Count(), 3);

    EXPECT_EQ(fields.FindByName(QStringLiteral("_vt_prio_")), prio);
    EXPECT_EQ(fields.FindByName(QStringLiteral("_VT_LASTNAME_"))->ImportField(), QStringLiteral("Name"));
    EXPECT_TRUE(fields.ExistsField(QStringLiteral("_Vt_LastName_")));
    EXPECT_FALSE(fields.ExistsField(QStringLiteral("_VT_CITY_")));
    // Items counts from zero: index 2 is the third field added (field number 3), and index 3 is
    // past the end.
    EXPECT_THROW(fields.Items(3), std::out_of_range);
    EXPECT_EQ(fields.Items(2)->FieldNo(), 3);

    // FieldByName throws EADEError for a missing target, and the message names it in quotes.
    try {
        fields.FieldByName(QStringLiteral("_VT_CITY_"));
        FAIL() << "no error for a missing target";
    } catch (const EADEError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TvtImportFields:Fieldname \"_VT_CITY_\" not found!"));
    }
    fields.Clear();
    EXPECT_EQ(fields.Count(), 0);
}

TEST(ImportFields, TakesPartNeedsTargetAndFieldNumber) {
    EXPECT_TRUE(TvtImportField(1, QStringLiteral("_VT_CITY_"), {}, {}).TakesPart());
    EXPECT_FALSE(TvtImportField(0, QStringLiteral("_VT_CITY_"), {}, {}).TakesPart());
    EXPECT_FALSE(TvtImportField(4, QString(), {}, {}).TakesPart());
    // The target "ignore" keeps a field out just as an empty target does.
    EXPECT_FALSE(TvtImportField(4, QStringLiteral("ignore"), {}, {}).TakesPart());
}

TEST(ImportInfo, JsonHasTheTenCountersInOrder) {
    TVetapImportInfo info(QStringLiteral("FILENAME=a.csv"));
    EXPECT_EQ(info.AsJSON(),
              QStringLiteral("{\"EmptyLines\":\"0\",\"EmptyCompanies\":\"0\",\"EmptySexcodes\":\"0\","
                             "\"EmptyFirstnames\":\"0\",\"EmptyLastnames\":\"0\",\"EmptyStreets1\":\"0\","
                             "\"EmptyHNo\":\"0\",\"EmptyZipCodes\":\"0\",\"EmptyLocations1\":\"0\","
                             "\"EmptyCountries\":\"0\"}"));
    // After this loop and the eleven direct calls, EmptyCompanies ends at 12 (11 + 1) and every
    // other field counter at 1, so the loop raises each of the nine field counters once.
    for (int field = 0; field <= 10; ++field)
        info.IncEmptyField(field);
    for (int i = 0; i < 11; ++i)
        info.IncEmptyCompanies();
    info.IncEmptyLines();
    // The record count is not part of the JSON; only RecordCount shows it.
    info.IncRecordCount();
    EXPECT_EQ(info.AsJSON(),
              QStringLiteral("{\"EmptyLines\":\"1\",\"EmptyCompanies\":\"12\",\"EmptySexcodes\":\"1\","
                             "\"EmptyFirstnames\":\"1\",\"EmptyLastnames\":\"1\",\"EmptyStreets1\":\"1\","
                             "\"EmptyHNo\":\"1\",\"EmptyZipCodes\":\"1\",\"EmptyLocations1\":\"1\","
                             "\"EmptyCountries\":\"1\"}"));
    EXPECT_EQ(info.RecordCount(), 1);
}
