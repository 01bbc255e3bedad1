/*
 * Checks that TExportQueryRows, which reads values straight from a TSQLite3Row, reads each one
 * exactly as the in-memory dataset behind TExchangeDatasetAdapter reads it, for names, kinds,
 * texts and numbers. The second test also copies rows into a TExportRowBatch, under a connection
 * lock held for each copy, and compares batch, view and a second direct reader against a table of
 * expected kinds and texts, row by row. The table holds values stored with a kind that differs
 * from their column's declared type, NULL and the most negative 64-bit integer, so the readings
 * are checked where conversions differ most.
 */
#include "connection/sqlite3_database.h"
#include "connection/sqlite_api.h"
#include "datasets/sqlite3_row.h"
#include "datasets/sqlite_mem_dataset.h"
#include "results/exchange_dataset_adapter.h"
#include "results/export_query_rows.h"
#include "results/export_row_batch.h"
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
        // The most negative qint64 tests that an integer at the end of the 64-bit range reads back
        // unchanged.
        const qint64 smallest = std::numeric_limits<qint64>::min();
        // The rows hold quotes, surrounding spaces, a comma text, NULLs, an empty text, a negative
        // fraction and 1e20, which are values whose texts and numbers are easy to read
        // differently.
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
    // The memory dataset read through the adapter is the reference every value is compared with.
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
    // Both readers advance together; the check below makes the reference run out no earlier than
    // the rows under test.
    for (; !rows.Eof(); rows.Next(), reference.Next(), ++count) {
        ASSERT_FALSE(reference.Eof());
        for (int i = 0; i < rows.FieldCount(); ++i) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(count).arg(i).toStdString());
            EXPECT_EQ(rows.FieldAsString(i), reference.FieldAsString(i));
            // FieldText fills a buffer the caller passes and gives back a result that is turned
            // into a QString here; the same buffer is reused for every field.
            EXPECT_EQ(rows.FieldText(i, buffer).toString(), reference.FieldAsString(i));
            EXPECT_EQ(rows.FieldDisplayText(i), reference.FieldDisplayText(i));
            EXPECT_EQ(rows.FieldAsLargeInt(i), reference.FieldAsLargeInt(i));
            EXPECT_EQ(rows.FieldAsFloat(i), reference.FieldAsFloat(i));
        }
    }
    // All five rows must be read, and the reference must also be at its end.
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(reference.Eof());
}

TEST_F(ExportQueryRowsTest, EachValueReadsByTheKindItIsStoredWith) {
    // Number columns keep texts that are no numbers (appended from a text
    // source), a REAL or BLOB column keeps numbers: each value exports as it is
    // stored, through the query rows, a copied batch and the row view alike.
    fDb.Execute(QStringLiteral("CREATE TABLE S (N INTEGER, F FLOAT, R REAL, M BLOB, W NVARCHAR(20));"
                               "INSERT INTO S VALUES ('K-7', 'k.A.', 2.5, 'Notiz', 1), "
                               "('12 b', 1.5, 'x', 42, 'y'), (7, 3, NULL, 0.5, '')"));
    using K = TDatasetFieldKind;
    struct Value {
        K kind;
        const char16_t *text;
    };
    // Each value's kind and text follow how it is stored: a float shows with a decimal comma, as
    // "2,5", and the 1 written into the NVARCHAR column reads as the text "1".
    const Value expected[3][5] = {
        {{K::Text, u"K-7"}, {K::Text, u"k.A."}, {K::Float, u"2,5"}, {K::Text, u"Notiz"}, {K::Text, u"1"}},
        {{K::Text, u"12 b"}, {K::Float, u"1,5"}, {K::Text, u"x"}, {K::Integer, u"42"}, {K::Text, u"y"}},
        {{K::Integer, u"7"}, {K::Float, u"3"}, {K::Text, u""}, {K::Float, u"0,5"}, {K::Text, u""}},
    };
    const QString sql = QStringLiteral("SELECT N, F, R, M, W FROM S ORDER BY rowid");
    TSQLiteMemDataset memory(nullptr, fDb, sql);
    TExchangeDatasetAdapter view(memory);
    TSQLite3Row row(nullptr, fDb, sql);
    TExportQueryRows rows(row);
    ASSERT_EQ(rows.FieldCount(), 5) << "the BLOB column has its field";
    ASSERT_EQ(view.FieldCount(), 5);
    // The batch shares one column set taken from the query rows.
    TExportRowBatch batch(std::make_shared<const TExportColumns>(rows.Columns()));
    for (; !rows.Eof(); rows.Next()) {
        // Each row is copied while a TSQLiteConnectionLock on the connection's handle is held.
        const TSQLiteConnectionLock lock(fDb.Api(), fDb.Handle());
        rows.CopyRow(batch);
    }
    ASSERT_EQ(batch.RowCount(), 3);
    QString buffer;
    // The batch and the view move forward together, one row per pass.
    for (int r = 0; r < 3; ++r, view.Next(), batch.Next()) {
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r).arg(c).toStdString());
            const Value &want = expected[r][c];
            // NULL keeps its column's kind.
            if (!(r == 2 && c == 2)) {
                EXPECT_EQ(batch.ValueKind(c), want.kind);
                EXPECT_EQ(view.ValueKind(c), want.kind);
            }
            EXPECT_EQ(batch.FieldText(c, buffer).toString(), QString::fromUtf16(want.text));
            EXPECT_EQ(view.FieldAsString(c), QString::fromUtf16(want.text));
        }
    }
    // Read in place, row by row.
    TSQLite3Row again(nullptr, fDb, sql);
    TExportQueryRows direct(again);
    for (int r = 0; r < 3; ++r, direct.Next())
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r).arg(c).toStdString());
            if (!(r == 2 && c == 2)) {
                EXPECT_EQ(direct.ValueKind(c), expected[r][c].kind);
            }
            EXPECT_EQ(direct.FieldText(c, buffer).toString(), QString::fromUtf16(expected[r][c].text));
            EXPECT_EQ(direct.FieldAsString(c), QString::fromUtf16(expected[r][c].text));
        }
    // After three rows the direct reader must be at its end.
    EXPECT_TRUE(direct.Eof());
}

TEST_F(ExportQueryRowsTest, EmptyQueryIsAtItsEnd) {
    // No row matches, so the query rows are empty and at their end from the start.
    TSQLite3Row row(nullptr, fDb, QStringLiteral("SELECT ID FROM T WHERE ID > 10"));
    TExportQueryRows rows(row);
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_TRUE(rows.Eof());
}

} // namespace
