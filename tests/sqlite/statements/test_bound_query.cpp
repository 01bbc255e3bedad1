/*
 * Tests RunBoundQuery and ExecuteBound against a real file whose five-column table holds a row of
 * values, a row of NULLs and a third row before each test. The tests check how result fields are
 * named and typed, that bound values reach SQLite whole instead of being spliced into the SQL
 * text, which exceptions failures raise, and how the connection's start, progress and end
 * callbacks frame a query.
 */
#include "datasets/sqlite_mem_dataset.h"
#include "sqlite_test_support.h"
#include "statements/bound_query.h"

using SQLite3Datasets::TField;

namespace {

class BoundQuery : public SQLiteFileTest {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(
            "CREATE TABLE T(A INTEGER NULL, B FLOAT NULL, C NVARCHAR(255) NULL, D BLOB NULL, E TEXT NULL)");
        fDb.Execute("INSERT INTO T VALUES (1, 1.5, 'eins', x'00ff', 'x'), (NULL, NULL, NULL, NULL, NULL), "
                    "(3, 3.25, 'drei', NULL, 'z')");
    }
};

// The bound 'drei' excludes the third row, while C IS NULL keeps the second, so two rows remain in
// ROWID order. F has no declared type and is typed from its first value, 1 + 1 = 2.
TEST_F(BoundQuery, TypesFieldsLikeTheDatasetsAndKeepsNull) {
    auto result = RunBoundQuery(
        fDb, "SELECT A, B, C, D, E, A + 1 AS F FROM T WHERE (C IS NULL OR C <> ?) ORDER BY ROWID",
        {QStringLiteral("drei")});
    ASSERT_NE(result, nullptr);
    QStringList fields;
    for (int i = 0; i < result->FieldCount(); ++i)
        fields << result->Fields(i).FieldName();
    EXPECT_EQ(fields, (QStringList{"A", "B", "C", "D", "E", "F"})) << "the BLOB column reads as text";
    EXPECT_EQ(result->FieldByName("A").DataType(), SQLite3Datasets::ftLargeint);
    EXPECT_EQ(result->FieldByName("B").DataType(), SQLite3Datasets::ftExtended);
    EXPECT_EQ(result->FieldByName("E").DataType(), SQLite3Datasets::ftWideString);
    EXPECT_EQ(result->FieldByName("F").DataType(), SQLite3Datasets::ftLargeint) << "typed by the first row";
    ASSERT_EQ(result->RecordCount(), 2);
    result->First();
    EXPECT_EQ(result->FieldByName("C").AsString(), "eins");
    EXPECT_EQ(result->FieldByName("E").AsString(), "x");
    EXPECT_DOUBLE_EQ(result->FieldByName("B").AsFloat(), 1.5);
    EXPECT_EQ(result->FieldByName("F").AsInteger(), 2);
    result->Next();
    for (const char *name : {"A", "B", "C", "D", "E", "F"})
        EXPECT_TRUE(result->FieldByName(name).IsNull()) << name;
    // A snapshot: edits stay in memory.
    result->Edit();
    result->FieldByName("C").SetAsString("neu");
    result->Post();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T WHERE C = 'neu'"), "0");
}

TEST_F(BoundQuery, EachValueReadsAsItIsStored) {
    // Texts appended into number columns stay texts, numbers in a BLOB column numbers.
    fDb.Execute("INSERT INTO T(A, B, D) VALUES ('K-7', '12 b', 42), ('00123', 'k.A.', 2.5)");
    auto result = RunBoundQuery(fDb, "SELECT A, B, D FROM T WHERE rowid > 3 ORDER BY rowid", {});
    ASSERT_EQ(result->RecordCount(), 2);
    // 'K-7' cannot become a number, so it stays text in the INTEGER column A, and 42 in the BLOB
    // column D stays an integer.
    EXPECT_EQ(result->Fields(0).AsString(), "K-7");
    EXPECT_EQ(result->Fields(1).AsString(), "12 b");
    EXPECT_EQ(result->Fields(2).Value(), QVariant(qint64(42)));
    result->Next();
    EXPECT_EQ(result->Fields(0).Value(), QVariant(qint64(123))) << "the column's affinity made it a number";
    EXPECT_EQ(result->Fields(1).AsString(), "k.A.");
    // 2.5 in D keeps its numeric value, and the test expects its display text to use a comma as
    // decimal separator.
    EXPECT_EQ(result->Fields(2).DisplayText(), "2,5");
}

TEST_F(BoundQuery, ValuesAreBoundWholeAndNeverParsed) {
    const QString longText(3000, u'ß');
    EXPECT_EQ(ExecuteBound(fDb, "UPDATE T SET C = ? WHERE A = ?", {longText, 1}), 1);
    // ?1 occurs twice and binds the same 3000-character value both times. Only the first
    // comparison matches, so exactly one row comes back.
    auto result = RunBoundQuery(fDb, "SELECT C FROM T WHERE C = ?1 OR C = ?1 || 'x'", {longText});
    ASSERT_EQ(result->RecordCount(), 1);
    EXPECT_EQ(result->Fields(0).AsString(), longText);
    // A text that would widen the WHERE clause if pasted into the SQL is only compared as a value,
    // so no row matches.
    EXPECT_TRUE(
        RunBoundQuery(fDb, "SELECT C FROM T WHERE C = ?", {QStringLiteral("' OR '1'='1")})->IsEmpty());
    // An invalid QVariant binds SQL NULL, and A IS NULL matches only the second row.
    EXPECT_EQ(
        RunBoundQuery(fDb, "SELECT COUNT(*) AS N FROM T WHERE A IS ?", {QVariant()})->Fields(0).AsInteger(),
        1);
    // B holds 1.5, NULL and 3.25, and only 3.25 exceeds 2.5, giving a count of 1.
    EXPECT_EQ(RunBoundQuery(fDb, "SELECT COUNT(*) AS N FROM T WHERE B > ?", {2.5})->Fields(0).AsInteger(), 1);
}

// An unknown column, more values than placeholders and a statement without result columns each
// raise the layer's exception. A closed connection fails with some std::exception.
TEST_F(BoundQuery, FailuresRaiseTheLayersException) {
    EXPECT_THROW(RunBoundQuery(fDb, "SELECT X FROM T", {}), SQLite3Resultset::ESQLiteException);
    EXPECT_THROW(RunBoundQuery(fDb, "SELECT A FROM T WHERE A = ?", {1, 2}),
                 SQLite3Resultset::ESQLiteException);
    EXPECT_EQ(
        ThrownMessage<SQLite3Resultset::ESQLiteException>([&] { RunBoundQuery(fDb, "DELETE FROM T", {}); }),
        "Invalid resultset in \"DELETE FROM T\"");
    fDb.Close();
    EXPECT_THROW(RunBoundQuery(fDb, "SELECT A FROM T", {}), std::exception);
}

// The start callback returns true and lets the query start. The progress callback returns false,
// which stops the endless recursive query with the message "interrupted". Going by the expected
// events, start receives a null object, progress fires once and end receives the database itself.
TEST_F(BoundQuery, CommandEventsFrameTheQueryAndCanStopIt) {
    QStringList events;
    fDb.SetOnStartCmd([&](TSQLite3CustomObj *aObj) {
        events << (aObj ? "start obj" : "start");
        return true;
    });
    fDb.SetOnEndCmd([&](TSQLite3CustomObj *aObj) { events << (aObj == &fDb ? "end" : "end other"); });
    fDb.SetOnProgressCmd([&](TSQLite3CustomObj *) {
        events << "progress";
        return false;
    });
    const QString endless =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT MAX(i) FROM n";
    EXPECT_EQ(ThrownMessage<SQLite3Resultset::ESQLiteException>([&] { RunBoundQuery(fDb, endless, {}); }),
              "interrupted");
    EXPECT_EQ(events, (QStringList{"start", "progress", "end"}));
}

} // namespace
