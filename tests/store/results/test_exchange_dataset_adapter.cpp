/*
 * Checks TExchangeDatasetAdapter, which gives the in-memory dataset and the row-by-row SQLite
 * reader one interface for walking rows and reading fields. A small table with a NULL name is read
 * through both, and both must give the same rows in the same order and the column kinds of the
 * declared types.
 */
#include "datasets/sqlite3_row.h"
#include "datasets/sqlite_mem_dataset.h"
#include "results/exchange_dataset_adapter.h"
#include "sqlite_test_support.h"

#include <memory>

namespace {

class ExchangeDatasetAdapterTest : public SQLiteFileTest {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME NVARCHAR(50), AMOUNT FLOAT)"));
        fDb.Execute(
            QStringLiteral("INSERT INTO T VALUES (1, 'Müller', 1.5), (2, 'Meier', NULL), (3, NULL, 2)"));
    }

    // Every row as "id|name" in the order the adapter walks them.
    static QStringList Walk(IExchangeDataset &aData) {
        QStringList rows;
        for (; !aData.Eof(); aData.Next())
            rows << QStringLiteral("%1|%2").arg(aData.FieldAsLargeInt(0)).arg(aData.FieldAsString(1));
        return rows;
    }
};

TEST_F(ExchangeDatasetAdapterTest, WalksEveryRowOfBothDatasetKinds) {
    const QString sql = QStringLiteral("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID");
    const QStringList expected = {QStringLiteral("1|Müller"), QStringLiteral("2|Meier"),
                                  QStringLiteral("3|")};

    TSQLiteMemDataset memory(nullptr, fDb, sql);
    TExchangeDatasetAdapter memoryAdapter(memory);
    EXPECT_EQ(Walk(memoryAdapter), expected);

    // The row reader gets the same query, so both adapters must produce the same list.
    TSQLite3Row row(nullptr, fDb, sql);
    TExchangeDatasetAdapter rowAdapter(row);
    ASSERT_EQ(rowAdapter.FieldCount(), 3);
    // The kinds follow the declared column types: INTEGER, NVARCHAR and FLOAT.
    EXPECT_EQ(rowAdapter.FieldKind(0), TDatasetFieldKind::Integer);
    EXPECT_EQ(rowAdapter.FieldKind(1), TDatasetFieldKind::Text);
    EXPECT_EQ(rowAdapter.FieldKind(2), TDatasetFieldKind::Float);
    EXPECT_EQ(Walk(rowAdapter), expected);
}

TEST_F(ExchangeDatasetAdapterTest, EmptyQueryIsAtItsEnd) {
    // No row matches, so the adapter is at its end before any Next.
    TSQLite3Row row(nullptr, fDb, QStringLiteral("SELECT ID FROM T WHERE ID > 10"));
    TExchangeDatasetAdapter adapter(row);
    EXPECT_TRUE(adapter.IsEmpty());
    EXPECT_TRUE(adapter.Eof());
}

} // namespace
