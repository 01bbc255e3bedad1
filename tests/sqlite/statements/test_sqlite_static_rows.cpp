/*
 * Tests TSQLiteStaticRows, which offers caller-owned rows of values as a table under the name
 * given to its constructor, with columns c0, c1 and so on. An INSERT ... SELECT from that table
 * stores them. SetRows swaps the rows between executions of the same prepared statement. The table
 * is gone after the object is destroyed and leaves nothing in the file's schema.
 */
#include "sqlite_test_support.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite_static_rows.h"

#include <stdexcept>

namespace {

using TKind = TSQLite3StaticValue::TKind;

// Builds a text value of aLength UTF-16 units that points at aText; the characters are not copied.
TSQLite3StaticValue Text(const char16_t *aText, int aLength) {
    TSQLite3StaticValue value;
    value.kind = TKind::Text;
    value.text = aText;
    value.length = aLength;
    return value;
}

TSQLite3StaticValue Integer(qint64 aValue) {
    TSQLite3StaticValue value;
    value.kind = TKind::Integer;
    value.integer = aValue;
    return value;
}

TEST_F(SQLiteFileTest, HandedOverRowsAreInsertedWithEveryKindOfValueAsBound) {
    // The test cannot go on when the connection cannot offer such tables.
    ASSERT_TRUE(TSQLiteStaticRows::Available(fDb));
    fDb.Execute(QStringLiteral("CREATE TABLE t(a INTEGER, b NVARCHAR(20), c, d)"));
    {
        TSQLiteStaticRows rows(fDb, QStringLiteral("handed_rows"), 4);
        TSQLite3Command insert(fDb);
        insert.Prepare(QStringLiteral("INSERT INTO t(a, b, c, d) SELECT c0, c1, c2, c3 FROM handed_rows"));
        const char16_t umlauts[] = u"Müßig";
        TSQLite3StaticValue real;
        real.kind = TKind::Float;
        real.real = 0.5;
        // A text "12" into an INTEGER column takes the column's affinity, an
        // empty text stays a text and a null pointer of length 0 too.
        const TSQLite3StaticValue first[] = {Text(u"12", 2), Text(umlauts, 5), real, TSQLite3StaticValue()};
        const TSQLite3StaticValue second[] = {Integer(5000000000LL), Text(umlauts, 3), Text(nullptr, 0),
                                              Text(u"", 0)};
        const TSQLite3StaticValue *both[] = {first, second};
        // Two rows are inserted. The first gives 12 as integer, Müßig, 0.5 and NULL from a default
        // value. The second gives 5000000000, Müß (3 of 5 units) and two empty texts.
        rows.SetRows(both, 2);
        EXPECT_EQ(insert.ExecuteKeepingParams(), 2);
        // Only the second row again, then none, so the same insert reports 1 and then 0.
        rows.SetRows(both + 1, 1);
        EXPECT_EQ(insert.ExecuteKeepingParams(), 1);
        rows.SetRows(nullptr, 0);
        EXPECT_EQ(insert.ExecuteKeepingParams(), 0);
    }
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(quote(a) || typeof(a) || ' ' || b || ' ' || quote(c) || "
                              "' ' || quote(d), ' | ') FROM t")),
        QStringLiteral("12integer Müßig 0.5 NULL | 5000000000integer Müß '' '' | "
                       "5000000000integer Müß '' ''"));
    // Gone with its object, and nothing of it in the file's schema.
    EXPECT_THROW(fDb.Execute(QStringLiteral("SELECT * FROM handed_rows")), std::exception);
    // Only table t remains in sqlite_master.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringLiteral("1"));
}

} // namespace
