/*
 * Implements the helpers of the SQLite file fixture. Each test opens test.sdb in its own temporary
 * folder, and a query's single value can be read back as text through the fixture's connection or
 * through a fresh second connection to the same file.
 */
#include "sqlite_test_support.h"

#include "statements/sqlite3_resultset.h"

void PrintTo(const QString &aText, std::ostream *aStream) {
    *aStream << '"' << aText.toStdString() << '"';
}

void SQLiteFileTest::SetUp() {
    ASSERT_TRUE(fDir.isValid());
    ASSERT_TRUE(fDb.OpenDatabase(FilePath(QStringLiteral("test.sdb"))));
}

namespace {

QString ScalarOf(TSQLite3Database &aDb, const QString &aSQL) {
    auto result = aDb.RunQuery(aSQL);
    // A failed query or one without rows gives a marker text instead of throwing, so a test sees
    // it in its comparison.
    if (!result || result->Eof())
        return QStringLiteral("<no row>");
    const TSQLite3Value &value = result->GetField(0);
    return value.IsNull() ? QStringLiteral("<null>") : value.AsString();
}

} // namespace

QString SQLiteFileTest::Scalar(const QString &aSQL) {
    return ScalarOf(fDb, aSQL);
}

QString SQLiteFileTest::ScalarFromFile(const QString &aSQL) {
    TSQLite3Database other;
    other.OpenDatabase(fDb.Filename());
    return ScalarOf(other, aSQL);
}
