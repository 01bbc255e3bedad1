// Threshold matrices in memory and in the matrix tables (a plain SQLite file
// with the tables of the projects database).

#include "connection/sqlite3_database.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_resultset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <vector>

namespace {

using Values = std::array<int, TThresholdColumn::tvCount>;

// Reads every value by casting the loop index to TValue, so the array follows the enum order and
// one array comparison checks all values of a column.
Values ValuesOf(const TThresholdColumn &aColumn) {
    Values v{};
    for (int i = 0; i < TThresholdColumn::tvCount; ++i)
        v[i] = aColumn.Value(TThresholdColumn::TValue(i));
    return v;
}

// The inverse of ValuesOf: writes aValues[i] to the value with enum index i.
void SetValues(TThresholdColumn &aColumn, const Values &aValues) {
    for (int i = 0; i < TThresholdColumn::tvCount; ++i)
        aColumn.SetValue(TThresholdColumn::TValue(i), aValues[i]);
}

// Sets every slot to the same number, so a column built from Uniform(70) can be recognised later
// by that single number.
Values Uniform(int aPercent) {
    Values v;
    v.fill(aPercent);
    return v;
}

// Each test gets a new SQLite file in its own temporary directory, with the header and detail
// tables created from the SQL that TvetakThresholds itself provides.
class MatrixTables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fDir.isValid());
        fDb.OpenDatabase(fDir.filePath(QStringLiteral("matrices.sdb")));
        fDb.Execute(QString::fromLatin1(TvetakThresholds::CreateHeaderSQL));
        fDb.Execute(QString::fromLatin1(TvetakThresholds::CreateDetailSQL));
    }

    // Every detail row as "header:id:company..min" in id order.
    std::vector<QString> DetailRows() {
        std::vector<QString> rows;
        // Field 0 goes before the colon and the other fields are joined by commas. Two rows
        // compare equal only if every stored column matches, and ordering by SMDID keeps the
        // before and after lists aligned.
        auto q = fDb.RunQuery(QStringLiteral("SELECT * FROM SIMMATRIXDETAIL ORDER BY SMDID"));
        for (; q && !q->Eof(); q->Next()) {
            QStringList parts;
            for (int i = 1; i < q->FieldCount(); ++i)
                parts << q->Fields(i).AsString();
            rows.push_back(q->Fields(0).AsString() + QLatin1Char(':') + parts.join(QLatin1Char(',')));
        }
        return rows;
    }
    qint64 Count(const QString &aTable) {
        // Reads the first row without checking it, which is fine because count(*) always returns
        // one row.
        auto q = fDb.RunQuery(QStringLiteral("SELECT count(*) FROM ") + aTable);
        return q->Fields(0).AsInteger();
    }

    // A new matrix with columns of the given uniform values, saved.
    TThresholdMatrix *SaveNew(TvetakThresholds &aList, const QString &aLabel,
                              std::initializer_list<int> aColumns) {
        // The matrix starts with id 0 and no label. Each number in aColumns becomes one column
        // whose values all equal that number. The save writes the whole list, so earlier unsaved
        // changes in it are stored too.
        TThresholdMatrix *m = aList.AddThreshold(true, 0, QString());
        m->SetDisplayLabel(aLabel);
        for (int percent : aColumns)
            SetValues(*m->AddColumn(), Uniform(percent));
        aList.SaveToDatabase(fDb);
        return m;
    }

    // Members are destroyed in reverse order, so fDb is destroyed before fDir removes the
    // directory with the database file.
    QTemporaryDir fDir;
    TSQLite3Database fDb;
};

} // namespace

// The three built-ins have ids -1 to -3, are hidden and unlabeled, and hold one unmodified column
// each. ThresholdsByID returns nullptr for an unknown id.
TEST(ThresholdsInMemory, FreshListHoldsTheThreeBuiltInMatrices) {
    TvetakThresholds list;
    ASSERT_EQ(list.Count(), 3);
    // Each row lists the ten values in TValue order.
    const Values expected[3] = {{75, 80, 85, 85, 80, 50, 75, 80, 55, 90},
                                {65, 80, 80, 85, 75, 30, 70, 75, 80, 86},
                                {55, 80, 75, 85, 75, 25, 55, 55, 55, 84}};
    for (int i = 0; i < 3; ++i) {
        const TThresholdMatrix *m = list.GetItem(i);
        EXPECT_EQ(m->ID(), -(i + 1));
        EXPECT_FALSE(m->Visible());
        EXPECT_TRUE(m->DisplayLabel().isEmpty());
        ASSERT_EQ(m->Count(), 1);
        EXPECT_EQ(ValuesOf(*m->GetColumn(0)), expected[i]);
        EXPECT_FALSE(m->Modified());
    }
    EXPECT_FALSE(list.Modified());
    EXPECT_EQ(list.ThresholdsByID(-2), list.GetItem(1));
    EXPECT_EQ(list.ThresholdsByID(7), nullptr);
}

TEST(ThresholdsInMemory, ColumnMarksOnlyRealChanges) {
    TThresholdColumn column;
    // These are the values of a default-constructed column. StreetNo starts at 50, so setting it
    // to 50 is not a change.
    EXPECT_EQ(ValuesOf(column), (Values{80, 80, 80, 80, 80, 50, 60, 80, 80, 85}));
    column.SetStreetNo(50);
    EXPECT_FALSE(column.Modified());
    column.SetStreetNo(40);
    EXPECT_TRUE(column.Modified());
    column.Delete();
    // The copy takes over the values and both the modified and deleted marks.
    const TThresholdColumn copy(&column);
    EXPECT_EQ(copy.StreetNo(), 40);
    EXPECT_TRUE(copy.Modified());
    EXPECT_TRUE(copy.Deleted());
    // Reset clears both marks and restores the default, turning 40 back into 50.
    column.Reset();
    EXPECT_FALSE(column.Modified() || column.Deleted());
    EXPECT_EQ(column.StreetNo(), 50);
}

// DelColumn refuses the last live column, a column from outside the matrix, an index out of range
// and a column that is already deleted. A deleted column stays in Count and keeps its index.
TEST(ThresholdsInMemory, DelColumnRefusals) {
    TThresholdMatrix m(true, 0, QStringLiteral("M"));
    TThresholdColumn *first = m.AddColumn();
    EXPECT_FALSE(m.DelColumn(first)); // the only live column
    EXPECT_FALSE(first->Deleted());
    TThresholdColumn *second = m.AddColumn();
    TThresholdColumn foreign;
    EXPECT_FALSE(m.DelColumn(&foreign));
    EXPECT_FALSE(m.DelColumn(5));
    EXPECT_TRUE(m.DelColumn(0));
    EXPECT_FALSE(m.DelColumn(first));  // already deleted
    EXPECT_FALSE(m.DelColumn(second)); // now the only live one
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.IndexOf(second), 1);
}

TEST(ThresholdsInMemory, MatrixModifiedByLabelOrColumn) {
    TThresholdMatrix m(true, 3, QStringLiteral("M"));
    // Clear leaves exactly one column and no modified mark.
    m.Clear();
    ASSERT_EQ(m.Count(), 1);
    EXPECT_FALSE(m.Modified());
    m.SetDisplayLabel(QStringLiteral("M"));
    EXPECT_FALSE(m.Modified());
    // A change in a column makes the whole matrix Modified, while setting an unchanged label does
    // not.
    m.GetColumn(0)->SetCity(70);
    EXPECT_TRUE(m.Modified());
    m.Delete();
    EXPECT_TRUE(m.Deleted());
    EXPECT_FALSE(m.Visible());
}

// Without rows LoadFromDatabase returns false and the built-ins stay.
TEST_F(MatrixTables, LoadingAnEmptyDatabaseKeepsTheBuiltIns) {
    TvetakThresholds list;
    EXPECT_FALSE(list.LoadFromDatabase(fDb));
    EXPECT_EQ(list.Count(), 3);
}

// Saved matrices load after the three built-ins at indexes 3 and 4. Their columns come back in
// saving order with positive, increasing ids, and the ids the save assigned match those the load
// reads.
TEST_F(MatrixTables, MatricesAndColumnsComeBackInTheirOrder) {
    TvetakThresholds list;
    SaveNew(list, QStringLiteral("Erste"), {70, 60, 50});
    SaveNew(list, QStringLiteral("Zweite"), {90});
    EXPECT_FALSE(list.Modified());

    TvetakThresholds loaded;
    ASSERT_TRUE(loaded.LoadFromDatabase(fDb));
    ASSERT_EQ(loaded.Count(), 5);
    const TThresholdMatrix *first = loaded.GetItem(3);
    EXPECT_EQ(first->DisplayLabel(), QStringLiteral("Erste"));
    EXPECT_TRUE(first->Visible());
    ASSERT_EQ(first->Count(), 3);
    const int expected[3] = {70, 60, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ValuesOf(*first->GetColumn(i)), Uniform(expected[i])) << i;
        EXPECT_GT(first->GetColumn(i)->ID(), 0);
        EXPECT_FALSE(first->GetColumn(i)->Modified());
    }
    EXPECT_LT(first->GetColumn(0)->ID(), first->GetColumn(2)->ID());
    EXPECT_EQ(loaded.GetItem(4)->DisplayLabel(), QStringLiteral("Zweite"));
    EXPECT_FALSE(loaded.Modified());
    // The ids the save gave are those the load reads.
    EXPECT_EQ(list.GetItem(3)->ID(), first->ID());
    EXPECT_EQ(list.GetItem(3)->GetColumn(1)->ID(), first->GetColumn(1)->ID());
}

// A copy of a stored column is inserted as a new row instead of overwriting its source, and the
// two existing rows stay unchanged.
TEST_F(MatrixTables, ColumnAddedToAStoredMatrixGetsItsOwnRow) {
    TvetakThresholds list;
    TThresholdMatrix *m = SaveNew(list, QStringLiteral("M"), {70, 60});
    const std::vector<QString> before = DetailRows();
    TThresholdColumn *added = m->AddColumn(m->GetColumn(0)); // a copy of a stored column
    added->SetCity(33);
    list.SaveToDatabase(fDb);
    const std::vector<QString> after = DetailRows();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_GT(added->ID(), m->GetColumn(1)->ID());
    EXPECT_FALSE(list.Modified());
}

// After the save the changed column is unmarked, but the deleted column stays marked. On load the
// deleted column is gone, leaving the column with company 11 and the one built from Uniform(50).
TEST_F(MatrixTables, ChangedAndDeletedColumnsOfAStoredMatrix) {
    TvetakThresholds list;
    TThresholdMatrix *m = SaveNew(list, QStringLiteral("M"), {70, 60, 50});
    m->GetColumn(0)->SetCompany(11);
    ASSERT_TRUE(m->DelColumn(1));
    m->SetDisplayLabel(QStringLiteral("Neu"));
    list.SaveToDatabase(fDb);
    // The deleted column keeps its mark until the next load.
    EXPECT_TRUE(m->GetColumn(1)->Modified());
    EXPECT_FALSE(m->GetColumn(0)->Modified());

    TvetakThresholds loaded;
    loaded.LoadFromDatabase(fDb);
    const TThresholdMatrix *back = loaded.ThresholdsByID(m->ID());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DisplayLabel(), QStringLiteral("Neu"));
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetColumn(0)->Company(), 11);
    EXPECT_EQ(back->GetColumn(1)->Company(), 50);
}

// The deleted matrix stays in the list, so the count is 3 built-ins + 2 = 4. Only its header and
// detail rows are removed from the database.
TEST_F(MatrixTables, DeletingAMatrixLeavesNoDetailRows) {
    TvetakThresholds list;
    TThresholdMatrix *keep = SaveNew(list, QStringLiteral("Bleibt"), {70});
    TThresholdMatrix *gone = SaveNew(list, QStringLiteral("Weg"), {70, 60});
    const int keepId = keep->ID();
    gone->Delete();
    EXPECT_TRUE(list.Modified());
    list.SaveToDatabase(fDb);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(Count(QStringLiteral("SIMMATRIXHEADER")), 1);
    EXPECT_EQ(Count(QStringLiteral("SIMMATRIXDETAIL")), 1);
    TvetakThresholds loaded;
    loaded.LoadFromDatabase(fDb);
    ASSERT_EQ(loaded.Count(), 4);
    EXPECT_EQ(loaded.GetItem(3)->ID(), keepId);
}

// Because the header was removed outside the list, the save writes nothing for this matrix and it
// stays Modified. The single detail row still holds ten 70s, so neither the new title nor the
// added column was stored.
TEST_F(MatrixTables, MatrixWhoseHeaderWasDeletedElsewhereIsNotWritten) {
    TvetakThresholds list;
    TThresholdMatrix *m = SaveNew(list, QStringLiteral("M"), {70});
    fDb.Execute(QStringLiteral("DELETE FROM SIMMATRIXHEADER"));
    m->GetColumn(0)->SetTitle(1);
    m->AddColumn();
    list.SaveToDatabase(fDb);
    EXPECT_TRUE(m->Modified());
    EXPECT_EQ(Count(QStringLiteral("SIMMATRIXDETAIL")), 1);
    EXPECT_EQ(DetailRows()[0].count(QStringLiteral("70")), 10);
}

// A detail row whose header id is unknown (42) and one pointing at built-in -1 are both skipped.
// The load finds nothing, and the built-in keeps its one column.
TEST_F(MatrixTables, OrphanedDetailRowsAreSkipped) {
    fDb.Execute(QStringLiteral("INSERT INTO SIMMATRIXDETAIL(SMDHEADERID, SMDCOMPANY) VALUES (42, 10)"));
    fDb.Execute(QStringLiteral("INSERT INTO SIMMATRIXDETAIL(SMDHEADERID, SMDCOMPANY) VALUES (-1, 10)"));
    TvetakThresholds list;
    EXPECT_FALSE(list.LoadFromDatabase(fDb));
    EXPECT_EQ(list.ThresholdsByID(-1)->Count(), 1);
}

// Loading replaces the list contents instead of adding to them, so the unsaved deletion is dropped
// and the matrix is listed once.
TEST_F(MatrixTables, ReloadAfterAnUnsavedDeletionListsTheMatrixOnce) {
    TvetakThresholds list;
    SaveNew(list, QStringLiteral("M"), {70});
    list.GetItem(3)->Delete();
    list.LoadFromDatabase(fDb);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_FALSE(list.Modified());
}

// With the detail table gone the save throws and the transaction is rolled back. No header row
// remains, the ids stay 0 and the matrix stays Modified, so a later save writes it as new.
TEST_F(MatrixTables, FailedSaveRollsBackAndLeavesTheMatrixUnsaved) {
    TvetakThresholds list;
    TThresholdMatrix *m = list.AddThreshold(true, 0, QStringLiteral("M"));
    SetValues(*m->AddColumn(), Uniform(70));
    fDb.Execute(QStringLiteral("DROP TABLE SIMMATRIXDETAIL"));
    EXPECT_ANY_THROW(list.SaveToDatabase(fDb));
    EXPECT_FALSE(fDb.InTransaction());
    EXPECT_EQ(Count(QStringLiteral("SIMMATRIXHEADER")), 0);
    EXPECT_EQ(m->ID(), 0);
    EXPECT_TRUE(m->Modified());
    EXPECT_EQ(m->GetColumn(0)->ID(), 0);

    // Once the table is recreated, the same list saves and assigns a positive id.
    fDb.Execute(QString::fromLatin1(TvetakThresholds::CreateDetailSQL));
    list.SaveToDatabase(fDb);
    EXPECT_GT(m->ID(), 0);
    EXPECT_EQ(Count(QStringLiteral("SIMMATRIXDETAIL")), 1);
}
