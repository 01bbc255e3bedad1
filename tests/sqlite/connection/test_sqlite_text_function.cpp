/*
 * Tests TSQLiteTextFunction, which registers a SQL function whose callback receives its arguments
 * as QStringView texts and writes a QString result. The function exists only while the object
 * lives. Join counts calls through the context pointer and yields NULL by returning false.
 */
#include "connection/sqlite_text_function.h"
#include "sqlite_test_support.h"

namespace {

// Joins both texts with "+"; NULL when the second is "null".
bool Join(void *aCalls, const QStringView *aArgs, QString &aResult) {
    ++*static_cast<int *>(aCalls);
    if (aArgs[1] == u"null")
        return false;
    aResult = aArgs[0].toString() + u'+' + aArgs[1].toString();
    return true;
}

class TextFunction : public SQLiteFileTest {
protected:
    int fCalls = 0;
};

// Each value that goes in comes out whole, in one statement over the rows.
TEST_F(TextFunction, AnswersEachRowOfOneStatement) {
    fDb.Execute(
        QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, A TEXT, B TEXT); INSERT INTO T(ID, A, B) "
                       "VALUES (1, 'Straße', 'Köln'), (2, NULL, '030 12'), (3, 'x', 'null'), "
                       "(4, '', '日本');"));
    const TSQLiteTextFunction function(fDb, "T_JOIN", 2, &Join, &fCalls);
    // Row 2 shows that a NULL argument arrives as an empty text ('+030 12'). Row 3 returns false,
    // so A becomes NULL.
    EXPECT_EQ(fDb.Execute(QStringLiteral("UPDATE T SET A = T_JOIN(A, B)")), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID || ':' || IFNULL(A, '<null>'), ' ') FROM T")),
              QStringLiteral("1:Straße+Köln 2:+030 12 3:<null> 4:+日本"));
    // Each of the four rows reaches the callback, including the NULL argument and the row whose
    // result is NULL.
    EXPECT_EQ(fCalls, 4);
}

TEST_F(TextFunction, IsGoneWithItsObject) {
    { const TSQLiteTextFunction function(fDb, "T_JOIN", 2, &Join, &fCalls); }
    // The function left with its object, so calling it now fails.
    EXPECT_THROW(fDb.Execute(QStringLiteral("SELECT T_JOIN('a', 'b')")), SQLite3Resultset::ESQLiteException);
}

} // namespace
