/*
 * Tests that TSQLiteIntegerFunction makes a SQL function over 64-bit integer arguments callable on
 * a connection while the object lives, and passes its context pointer to the callback. The fixture
 * gives table T three rows with A = B = 5. Answer counts its calls through that pointer in fCalls.
 * The tests run a statement through the function, check that the name is gone after destruction,
 * and check the exceptions for unusable connections or arguments.
 */
#include "connection/sqlite_integer_function.h"
#include "sqlite_test_support.h"
#include "statements/sqlite3_command.h"

#include <stdexcept>

namespace {

// Answers id * 10 for what 0, NULL for what 1, the sum of both for any other.
bool Answer(void *aCalls, const std::int64_t *aArgs, std::int64_t &aResult) {
    // The context is always the fixture's fCalls, so the cast holds only because each test passes
    // &fCalls.
    ++*static_cast<int *>(aCalls);
    // Returning false turns the SQL result into NULL, which is why column B ends up NULL below.
    if (aArgs[1] == 1)
        return false;
    aResult = aArgs[1] == 0 ? aArgs[0] * 10 : aArgs[0] + aArgs[1];
    return true;
}

class IntegerFunction : public SQLiteFileTest {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, A INTEGER, B INTEGER); "
                                   "INSERT INTO T(ID, A, B) VALUES (1, 5, 5), (2, 5, 5), (3, 5, 5);"));
    }
    // Call counter handed to every registration as the void* context.
    int fCalls = 0;
};

TEST_F(IntegerFunction, AnswersEachRowOfOneStatement) {
    const TSQLiteIntegerFunction function(fDb, "T_ANSWER", 2, &Answer, &fCalls);
    TSQLite3Command update(fDb);
    // The WHERE term is ID + 7 > 8. ID 1 gives 8 and is skipped, while IDs 2 and 3 give 9 and 10.
    // So A becomes 20 and 30 and B becomes NULL, and row 1 keeps 5:5.
    update.Prepare(QStringLiteral("UPDATE T SET A = T_ANSWER(ID, 0), B = T_ANSWER(ID, 1) "
                                  "WHERE ID BETWEEN ? AND ? AND T_ANSWER(ID, 7) > 8"));
    // The two integers bind to the two placeholders in order, giving the range 1 to 3.
    update.ExecuteIntegers({1, 3});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID || ':' || IFNULL(A, 'n') || ':' || "
                                    "IFNULL(B, 'n'), ' ') FROM T")),
              QStringLiteral("1:5:5 2:20:n 3:30:n"));
    // A NULL argument reads as 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT T_ANSWER(NULL, 4)")), QStringLiteral("4"));
    EXPECT_GT(fCalls, 0);
}

TEST_F(IntegerFunction, IsGoneWithItsObject) {
    { const TSQLiteIntegerFunction function(fDb, "T_ANSWER", 2, &Answer, &fCalls); }
    // The block above already destroyed the object, so the connection no longer knows T_ANSWER and
    // the statement throws.
    EXPECT_THROW(fDb.Execute(QStringLiteral("SELECT T_ANSWER(1, 0)")), SQLite3Resultset::ESQLiteException);
}

TEST_F(IntegerFunction, RefusesWhatItCannotServe) {
    // A connection of another library table: the answers are given through the linked one.
    static const TSQLiteApi copy = LinkedSQLiteApi();
    // This connection runs on a copied API table, not the linked one, so construction on it is
    // refused with logic_error.
    TSQLite3Database other(copy);
    other.OpenDatabase(FilePath(QStringLiteral("other.sdb")));
    EXPECT_THROW(TSQLiteIntegerFunction(other, "T_ANSWER", 2, &Answer, &fCalls), std::logic_error);
    TSQLite3Database closed;
    EXPECT_THROW(TSQLiteIntegerFunction(closed, "T_ANSWER", 2, &Answer, &fCalls), std::logic_error);
    // An argument count of 5 and a null name are both refused as invalid_argument, while a closed
    // connection counts as logic_error.
    EXPECT_THROW(TSQLiteIntegerFunction(fDb, "T_ANSWER", 5, &Answer, &fCalls), std::invalid_argument);
    EXPECT_THROW(TSQLiteIntegerFunction(fDb, nullptr, 2, &Answer, &fCalls), std::invalid_argument);
}

} // namespace
