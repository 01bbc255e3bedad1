#include "datasets/sqlite3_row.h"
#include "datasets/sqlite_mem_dataset.h"
#include "results/exchange_dataset_adapter.h"
#include "results/export_query_rows.h"
#include "sqlite_test_support.h"

#include <limits>

namespace {

// The export reads every value straight from the query; each must read as the
// row view's field reads it, whatever the column's kind and stored value.
class ExportQueryRowsTest : public SQLiteFileTest {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME NVARCHAR(50), AMOUNT FLOAT, RAW)"));
        const qint64 smallest = std::numeric_limits<qint64>::min();
        fDb.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'Müller \"Söhne\"', 1.5, 'x'), "
                                   "(-42, ' 12,5 ', NULL, 7), (NULL, NULL, 2, NULL), "
                                   "(%1, '', -0.25, 3.5), (0, '0', 1e20, '')")
                        .arg(smallest));
    }
};

TEST_F(ExportQueryRowsTest, ReadsEachValueAsTheRowView) {
    // RAW has no declared type: its kind comes from the first row's value, as
    // for an expression of the export statement.
    const QString sql =
        QStringLiteral("SELECT ID, NAME, AMOUNT, RAW, NAME || '!' AS E FROM T ORDER BY rowid");
    TSQLiteMemDataset expected(nullptr, fDb, sql);
    TExchangeDatasetAdapter reference(expected);
    TSQLite3Row row(nullptr, fDb, sql);
    TExportQueryRows rows(row);

    ASSERT_EQ(rows.FieldCount(), reference.FieldCount());
    for (int i = 0; i < rows.FieldCount(); ++i) {
        EXPECT_EQ(rows.FieldName(i), reference.FieldName(i));
        EXPECT_EQ(rows.FieldKind(i), reference.FieldKind(i)) << i;
    }
    int count = 0;
    QString buffer;
    for (; !rows.Eof(); rows.Next(), reference.Next(), ++count) {
        ASSERT_FALSE(reference.Eof());
        for (int i = 0; i < rows.FieldCount(); ++i) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(count).arg(i).toStdString());
            EXPECT_EQ(rows.FieldAsString(i), reference.FieldAsString(i));
            EXPECT_EQ(rows.FieldText(i, buffer).toString(), reference.FieldAsString(i));
            EXPECT_EQ(rows.FieldDisplayText(i), reference.FieldDisplayText(i));
            EXPECT_EQ(rows.FieldAsLargeInt(i), reference.FieldAsLargeInt(i));
            EXPECT_EQ(rows.FieldAsFloat(i), reference.FieldAsFloat(i));
        }
    }
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(reference.Eof());
}

TEST_F(ExportQueryRowsTest, EmptyQueryIsAtItsEnd) {
    TSQLite3Row row(nullptr, fDb, QStringLiteral("SELECT ID FROM T WHERE ID > 10"));
    TExportQueryRows rows(row);
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_TRUE(rows.Eof());
}

} // namespace
