/*
 * Tests TSQLite3Command::ExecuteIntegers with an INSERT of two integers that is prepared once per
 * test. Values bind by position and each call inserts one row. A failing row raises and leaves the
 * command usable. A wrong number of values or a statement that returns rows is refused.
 */
#include "sqlite_test_support.h"
#include "statements/sqlite3_command.h"

#include <stdexcept>

namespace {

class ExecuteIntegers : public SQLiteFileTest {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, A INTEGER NOT NULL)"));
        fInsert.Prepare(QStringLiteral("INSERT INTO T(ID, A) VALUES (?, ?)"));
    }
    TSQLite3Command fInsert{fDb};
};

TEST_F(ExecuteIntegers, BindsByPositionRowAfterRow) {
    fInsert.ExecuteIntegers({1, 10});
    fInsert.ExecuteIntegers({2, -3});
    // 0x7FFFFFFFFFFF needs more than 32 bits and must read back unchanged as 140737488355327.
    fInsert.ExecuteIntegers({3, 0x7FFFFFFFFFFFLL});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID || '=' || A, ' ') FROM T")),
              QStringLiteral("1=10 2=-3 3=140737488355327"));
}

TEST_F(ExecuteIntegers, AFailedRowRaisesAndTheNextStillRuns) {
    fInsert.ExecuteIntegers({1, 10});
    // ID 1 already exists, so the primary key rejects this row, yet the following row with ID 2 is
    // still inserted.
    EXPECT_THROW(fInsert.ExecuteIntegers({1, 11}), SQLite3Resultset::ESQLiteException);
    fInsert.ExecuteIntegers({2, 20});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID || '=' || A, ' ') FROM T")),
              QStringLiteral("1=10 2=20"));
}

TEST_F(ExecuteIntegers, RefusesAWrongNumberOfValuesAndAStatementThatReturnsRows) {
    // One or three values for two placeholders throw invalid_argument, and the final count of 0
    // shows that no row was inserted.
    EXPECT_THROW(fInsert.ExecuteIntegers({1}), std::invalid_argument);
    EXPECT_THROW(fInsert.ExecuteIntegers({1, 2, 3}), std::invalid_argument);
    TSQLite3Command select(fDb);
    select.Prepare(QStringLiteral("SELECT ?"));
    EXPECT_THROW(select.ExecuteIntegers({1}), SQLite3Resultset::ESQLiteException);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
}

} // namespace
