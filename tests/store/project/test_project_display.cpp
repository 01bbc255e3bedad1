/*
 * Checks how project data becomes display text and grid layout. Single-row in-memory datasets
 * built by Record are passed to TDedupDatabase::DisplayGetText. The import-name, step-details,
 * column-label, width, view-column and small string helpers are called directly with literal
 * inputs. The parameterised suites pair each input with the exact German text expected, so
 * separators, tabs and carriage returns are part of every expectation. Several cases change only
 * the letter case of a field or column name to show that the name is matched regardless of case.
 */
#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "project/project_columns.h"
#include "sqlite_test_support.h"

#include <gtest/gtest.h>

using SQLite3Datasets::TField;

namespace {

// One field of a test record: its name, and the value whose QVariant type also picks the column
// type.
struct Value {
    const char *field;
    QVariant value;
};

// One record of the given fields, typed by their values.
std::unique_ptr<TSQLiteMemDataset> Record(const std::vector<Value> &aValues) {
    auto dataset = std::make_unique<TSQLiteMemDataset>();
    for (const Value &v : aValues) {
        // The column type follows the value: a double gives ftExtended, a qint64 gives ftLargeint,
        // and anything else, plain int included, gives a wide string of 255 characters. So a date
        // must be passed as a double and a count as qint64(...).
        const auto type = v.value.typeId() == QMetaType::Double     ? SQLite3Datasets::ftExtended
                          : v.value.typeId() == QMetaType::LongLong ? SQLite3Datasets::ftLargeint
                                                                    : SQLite3Datasets::ftWideString;
        dataset->AddField(QString::fromUtf8(v.field), type, type == SQLite3Datasets::ftWideString ? 255 : 0);
    }
    // The order is: define the fields, Open, Append, set the values, Post. The returned dataset
    // holds that one posted row.
    dataset->Open();
    dataset->Append();
    for (const Value &v : aValues)
        dataset->FieldByName(QString::fromUtf8(v.field)).SetValue(v.value);
    dataset->Post();
    return dataset;
}

struct DisplayCase {
    std::vector<Value> record; // the first field is the one shown
    const char *text;
};

class DisplayText : public testing::TestWithParam<DisplayCase> {};

// DisplayGetText is called with true for every case; its results with false are not checked here.
TEST_P(DisplayText, ShowsFieldByItsName) {
    auto dataset = Record(GetParam().record);
    TField &field = dataset->Fields(0);
    EXPECT_EQ(TDedupDatabase::DisplayGetText(field, true), QString::fromUtf8(GetParam().text));
}

// Step details stored beside a file import. They are shown after the file name, with "\r\n" before
// the first pair and "\r" between the pairs.
const QString kDetails = QStringLiteral("{\"EmptyLines\":0,\"Read\":4}");

// A qint64 of 1234567 gets dots as thousands separators. For a double, the whole part is the day
// and the fraction the time: .5 gives 12:00:00 and .25 gives 06:00:00, while 0.0 and 1.0 show
// nothing. Table id "A" or "B" is named, but a lower "a" or an empty value reads "unbekannt".
// IMPPRIO -1 reads "importiert". An empty IMPIMPORTNAME falls back to the name taken from
// IMPFILENAME.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayText,
    testing::Values(
        DisplayCase{{{"PRJNAME", "Kunden 2024"}}, "Kunden 2024"},
        DisplayCase{{{"IMPRECORDCOUNT", qint64(1234567)}}, "1.234.567"},
        DisplayCase{{{"imprecordcount", qint64(12)}}, "12"},
        DisplayCase{{{"IMPIMPORTDATE", 45636.5}}, "10.12.2024 12:00:00"},
        DisplayCase{{{"PRJCREATED", 45636.25}}, "10.12.2024 06:00:00"},
        DisplayCase{{{"IMPIMPORTDATE", 0.0}}, ""}, DisplayCase{{{"IMPIMPORTDATE", 1.0}}, ""},
        DisplayCase{{{"IMPTABLEID", "A"}}, "Abgleichpool"}, DisplayCase{{{"IMPTABLEID", "B"}}, "Negativpool"},
        DisplayCase{{{"IMPTABLEID", "a"}}, "unbekannt"}, DisplayCase{{{"TABLEA", ""}}, "unbekannt"},
        DisplayCase{{{"TableB", "B"}}, "Negativpool"},
        DisplayCase{{{"IMPFILENAME", "FILE: C:\\Daten\\Kunden.csv"}}, "Kunden.csv"},
        DisplayCase{{{"IMPFILENAME", "FILE: /home/anna/daten/kunden.csv"}}, "kunden.csv"},
        DisplayCase{{{"IMPFILENAME", "FILE: /tmp/k.csv"}, {"WSDSTEPSDETAILS", kDetails}},
                    "k.csv\r\nLeere Zeilen im Import: \t0\rRead: \t4"},
        // A database import by its table and source; its port is no drive letter.
        DisplayCase{{{"IMPFILENAME", "DB: \"kunden\" aus 127.0.0.1:33417.kundendb"}},
                    "kunden aus 127.0.0.1:33417.kundendb"},
        DisplayCase{{{"IMPFILENAME", "FILE: /daten/Liste 10:30.csv"}}, "Liste 10:30.csv"},
        DisplayCase{{{"IMPFILENAME", "FILE: C:Kunden.csv"}}, "Kunden.csv"},
        DisplayCase{{{"IMPIMPORTNAME", "Altbestand"}, {"IMPFILENAME", "FILE: /tmp/x.csv"}}, "Altbestand"},
        DisplayCase{{{"IMPIMPORTNAME", ""}, {"IMPFILENAME", "FILE: /tmp/x.csv"}}, "x.csv"},
        DisplayCase{{{"IMPIMPORTNAME", ""}, {"IMPFILENAME", "DB: \"KUNDEN\" aus crm.dbo"}},
                    " \"KUNDEN\" aus crm.dbo"},
        DisplayCase{{{"IMPPRIO", qint64(-1)}}, "importiert"}, DisplayCase{{{"IMPPRIO", qint64(0)}}, "0"},
        DisplayCase{{{"IMPPRIO", qint64(3)}}, "3"}, DisplayCase{{{"KUNDENNR", "A-17"}}, "A-17"}));

struct NameCase {
    const char *description;
    const char *name;
};

class ImportName : public testing::TestWithParam<NameCase> {};

// For a path, ImportNameFromDescription gives what follows its last slash or backslash. Without a
// path, the text after "FILE:" or "DB:" (in any letter case) is kept with its leading blank. A
// text with neither prefix, like "abc", gives an empty name.
TEST_P(ImportName, FromDescription) {
    EXPECT_EQ(TDedupDatabase::ImportNameFromDescription(QString::fromUtf8(GetParam().description)),
              QString::fromUtf8(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportName,
    testing::Values(NameCase{"FILE: C:\\Daten\\Kunden 2024.csv", "Kunden 2024.csv"},
                    NameCase{"FILE: \\\\server\\freigabe\\a.txt", "a.txt"},
                    NameCase{"FILE: /home/anna/daten/kunden.csv", "kunden.csv"},
                    NameCase{"FILE: ./relativ/liste.xls", "liste.xls"},
                    // No path: the blank after "FILE:" stays.
                    NameCase{"FILE: kunden.csv", " kunden.csv"},
                    NameCase{"DB: \"ADRESSEN\" aus crm.dbo", " \"ADRESSEN\" aus crm.dbo"},
                    NameCase{"db: x", " x"}, NameCase{"FILE:", ""}, NameCase{"abc", ""}, NameCase{"", ""}));

// 600 characters after "DB:" come back as 512, so an overlong name is cut rather than refused.
TEST(ImportName, LongDescriptionsAreCut) {
    const QString name = TDedupDatabase::ImportNameFromDescription("DB:" + QString(600, u'x'));
    EXPECT_EQ(name.size(), 512);
}

struct DetailsCase {
    const char *json;
    const char *text;
};

class StepDetails : public testing::TestWithParam<DetailsCase> {};

// Anything but a JSON object, an empty object included, gives an empty text. Otherwise each pair
// becomes "key: \tvalue", joined by "\r" with none after the last.
TEST_P(StepDetails, OneLinePerPairInTextOrder) {
    EXPECT_EQ(TDedupDatabase::StepDetailsAsText(QString::fromUtf8(GetParam().json)),
              QString::fromUtf8(GetParam().text));
}

// Known keys are shown under German labels. EmptyCompanies' "1234" gains a separator as 1.234,
// while "x" stays as it is and the unknown key Rest keeps 1234 plain. Nested objects, true and
// null are shown as their JSON text, and an escaped quote in a key is unescaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepDetails,
    testing::Values(DetailsCase{"", ""}, DetailsCase{"kein JSON", ""}, DetailsCase{"[1,2]", ""},
                    DetailsCase{"{}", ""},
                    // Not alphabetical: the order of the text counts.
                    DetailsCase{"{\"Read\":4,\"EmptyLines\":0,\"Name\":\"Müller\"}",
                                "Read: \t4\rLeere Zeilen im Import: \t0\rName: \tMüller"},
                    // Import counters under the import dialog's labels, counted as it counts.
                    DetailsCase{"{\"EmptyCompanies\":\"1234\",\"EmptyHNo\":\"x\",\"Rest\":\"1234\"}",
                                "Anzahl Einträge ohne Firma: \t1.234\rAnzahl Einträge ohne Hausnummer: "
                                "\tx\rRest: \t1234"},
                    DetailsCase{"{\"a\\\"b\":1.5, \"c\": {\"d\":[1,\"}\"]}, \"e\":true, \"f\":null}",
                                "a\"b: \t1.5\rc: \t{\"d\":[1,\"}\"]}\re: \ttrue\rf: \tnull"}));

struct LabelCase {
    const char *name;
    const char *label;
};

class ColumnLabel : public testing::TestWithParam<LabelCase> {};

// GetColumnLabel matches the name regardless of case and returns an unknown name, such as KUNDENNR
// or _VT_INTPHONE_, unchanged.
TEST_P(ColumnLabel, ByName) {
    EXPECT_EQ(GetColumnLabel(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnLabel,
                         testing::Values(LabelCase{"_vt_hno_", "Hausnummer"}, LabelCase{"FNAVGBYEAR", "Jahr"},
                                         LabelCase{"_VT_IMPORTKEY_", "Primärschlüssel"},
                                         LabelCase{"_VT_IMPPHONENUMBER_", "Telefonnummer"},
                                         LabelCase{"fnsexcode", "Geschlecht"},
                                         LabelCase{"KUNDENNR", "KUNDENNR"},
                                         LabelCase{"_VT_INTPHONE_", "_VT_INTPHONE_"}));

TEST(ColumnWidths, AddressTableDefaults) {
    auto dataset = Record(
        {{"_VT_COMPANY1_", "x"}, {"_vt_zipcode_", "x"}, {"_VT_HNO_", "x"}, {"SCHMAL", "x"}, {"BREIT", "x"}});
    dataset->FieldByName("SCHMAL").SetDisplayWidth(9);
    dataset->FieldByName("BREIT").SetDisplayWidth(40);
    // Known address columns take fixed widths whatever their letter case: company 15, zip code 7,
    // house number 8. Of the other columns, SCHMAL keeps its 9 while BREIT's 40 becomes 15.
    ApplyColumnWidths(dataset.get());
    std::vector<int> widths;
    for (int i = 0; i < dataset->FieldCount(); ++i)
        widths.push_back(dataset->Fields(i).DisplayWidth());
    EXPECT_EQ(widths, (std::vector<int>{15, 7, 8, 9, 15}));

    // Only a known column's label changes. The field named _vt_zipcode_ is found here under its
    // upper-case name.
    ApplyColumnLabels(dataset.get());
    EXPECT_EQ(dataset->FieldByName("_VT_ZIPCODE_").DisplayLabel(), "PLZ");
    EXPECT_EQ(dataset->FieldByName("BREIT").DisplayLabel(), "BREIT");
    // Both functions accept a null dataset; the test only requires that they return.
    ApplyColumnWidths(nullptr);
    ApplyColumnLabels(nullptr);
}

TEST(ColumnWidths, DuplicateViews) {
    struct Case {
        const char *column;
        std::optional<int> dataset;
        std::optional<int> grid;
    };
    // std::nullopt means no width is set. A K__ or D__ prefix, in either letter case, keeps the
    // dataset width but gives its own grid width: company1 has 120 plain and 80 with K__. An
    // unknown prefix such as X__ gives no width at all.
    const Case cases[] = {
        {"_VT_PRIO_", std::nullopt, 24},
        {"K__VT_PRIO_", std::nullopt, 24},
        {"_VT_COMPANY1_", 15, 120},
        {"K__VT_COMPANY1_", 15, 80},
        {"d__vt_company2_", 15, 16},
        {"_VT_COMPANY2_", 15, 40},
        {"D__VT_LOCATION1_", 15, 80},
        {"_VT_LOCATION1_", 15, 120},
        {"_VT_ZIPCODE_", 5, 40},
        {"_VT_INTPHONE_", std::nullopt, std::nullopt},
        {"X__VT_COMPANY1_", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DuplicateViewDatasetWidth(c.column), c.dataset) << c.column;
        EXPECT_EQ(DuplicateViewGridWidth(c.column), c.grid) << c.column;
    }
    auto dataset = Record({{"K__VT_IMPORTKEY_", "x"}, {"_VT_PRIO_", qint64(1)}});
    // The width is read before ApplyWidth to show that _VT_PRIO_, which has no dataset width, is
    // left untouched, while K__VT_IMPORTKEY_ is set to 10.
    const int prioWidth = dataset->FieldByName("_VT_PRIO_").DisplayWidth();
    TDedupDatabase::ApplyWidth(dataset.get());
    EXPECT_EQ(dataset->FieldByName("K__VT_IMPORTKEY_").DisplayWidth(), 10);
    EXPECT_EQ(dataset->FieldByName("_VT_PRIO_").DisplayWidth(), prioWidth);
    TDedupDatabase::ApplyWidth(nullptr);
}

TEST(ViewColumns, ChosenByName) {
    // Columns are chosen by name regardless of case. _VT_TITLE_ is not a view column, and neither
    // is a K__-prefixed name.
    EXPECT_TRUE(TDedupDatabase::IsDuplicateViewColumn("_vt_intemail_"));
    EXPECT_TRUE(TDedupDatabase::IsDuplicateViewColumn("_VT_SIMVALUE_"));
    EXPECT_FALSE(TDedupDatabase::IsDuplicateViewColumn("_VT_TITLE_"));
    EXPECT_FALSE(TDedupDatabase::IsDuplicateViewColumn("K__VT_ID_"));
}

TEST(SmallHelpers, JoinChooseHide) {
    // Blank parts are dropped, so "  " and "A" give just "A", and two empty parts give "".
    EXPECT_EQ(JoinWithComma("  ", "A"), "A");
    EXPECT_EQ(JoinWithComma(" a ", "b "), "a, b ");
    EXPECT_EQ(JoinWithComma("", ""), "");
    EXPECT_EQ(ChooseString(true, "ja", "nein"), "ja");
    EXPECT_EQ(ChooseString(false, "ja", "nein"), "nein");

    // HideAllFields accepts null and a dataset without fields. With fields, it hides each one and
    // leaves the dataset with no columns.
    HideAllFields(nullptr);
    TSQLiteMemDataset empty;
    HideAllFields(&empty);
    auto dataset = Record({{"A", "1"}, {"B", "2"}});
    HideAllFields(dataset.get());
    EXPECT_FALSE(dataset->Fields(0).Visible() || dataset->Fields(1).Visible());
    EXPECT_EQ(dataset->columnCount(), 0);
}

// Only ASCII letters are folded, so "ä" and "Ä" differ, and the lengths must match as well.
TEST(SameText, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(SameText("Imports", "IMPORTS"));
    EXPECT_FALSE(SameText("ä", "Ä"));
    EXPECT_FALSE(SameText("IMPORT", "IMPORTS"));
}

} // namespace
