/*
 * Tests the result set and command classes of the SQLite layer on a real file. It covers how a
 * result set opens, walks and closes, how declared column types map to field types, and how
 * parameters are named, bound, reset after execution and bound in place from caller-owned rows.
 * Each test builds its own tables through the fixture connection and checks the effect in the file
 * with Scalar.
 */
#include "sqlite_test_support.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <string>

namespace {

using Failure = SQLite3Resultset::ESQLiteException;

// --- result sets --------------------------------------------------------------

TEST_F(SQLiteFileTest, OpenOnAnEmptyResultIsTrueAtItsEnd) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b, c)"));
    TSQLite3Resultset result(fDb, QStringLiteral("SELECT * FROM t"));
    // Before Open the set is at its beginning. After opening a query without rows it is at its end
    // and no longer at its beginning, while RecNo stays 1 and field 0 reads as NULL.
    EXPECT_TRUE(result.Bof());
    EXPECT_TRUE(result.Open());
    EXPECT_TRUE(result.Eof());
    EXPECT_FALSE(result.Bof());
    EXPECT_EQ(result.FieldCount(), 3);
    EXPECT_EQ(result.RecNo(), 1);
    EXPECT_FALSE(result.Next());
    EXPECT_TRUE(result.GetField(0).IsNull());
}

TEST_F(SQLiteFileTest, ResultSetWalksRowsAndCounts) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1), (2), (3);"));
    TSQLite3Resultset result(fDb, QStringLiteral("SELECT a FROM t ORDER BY a"));
    ASSERT_TRUE(result.Open());
    QStringList seen;
    // Each field is read before Next moves on, so value and record number stay paired: 1@1, 2@2,
    // 3@3.
    for (; !result.Eof(); result.Next())
        seen.append(QStringLiteral("%1@%2").arg(result.Fields(0).AsInteger()).arg(result.RecNo()));
    EXPECT_EQ(seen, (QStringList{"1@1", "2@2", "3@3"}));
    EXPECT_FALSE(result.Next()); // a finished statement is not run again
    EXPECT_TRUE(result.Eof());
}

TEST_F(SQLiteFileTest, OpenOnAStatementWithoutColumnsIsRefused) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    const QString insert = QStringLiteral("INSERT INTO t VALUES (1)");
    std::vector<std::string> ends;
    // Counts the end-command callbacks, which must fire exactly once even though Open fails.
    fDb.SetOnEndCmd([&](TSQLite3CustomObj *) { ends.push_back("end"); });
    TSQLite3Resultset result(fDb, insert);
    // An INSERT has no result columns, so Open refuses it with the query text quoted in the
    // message.
    EXPECT_EQ(ThrownMessage<Failure>([&] { result.Open(); }),
              QStringLiteral("Invalid resultset in \"%1\"").arg(insert));
    EXPECT_EQ(ends.size(), 1u);
    result.Close(); // finalizes the statement left prepared
    EXPECT_FALSE(result.Active());
}

// FindField returns nullptr for an unknown name, while FieldByName throws runtime_error with the
// name in quotes.
TEST_F(SQLiteFileTest, FieldByNameIgnoresCase) {
    TSQLite3Resultset result(fDb, QStringLiteral("SELECT 'x' AS name, 2 AS Other"));
    ASSERT_TRUE(result.Open());
    EXPECT_EQ(result.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("x"));
    EXPECT_EQ(result.FieldByName(QStringLiteral("other")).AsInteger(), 2);
    EXPECT_EQ(result.FindField(QStringLiteral("none")), nullptr);
    EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { result.FieldByName(QStringLiteral("Missing")); }),
              QStringLiteral("Field \"Missing\" not found"));
}

TEST_F(SQLiteFileTest, CloseEmptiesTheQueryText) {
    TSQLite3Resultset result(fDb, QStringLiteral("SELECT 1 AS a"));
    ASSERT_TRUE(result.Open());
    // Close also clears the SQL text, so a second Open throws until SetSQL gives the same object a
    // new query.
    result.Close();
    EXPECT_TRUE(result.SQL().isEmpty());
    EXPECT_TRUE(result.Bof());
    EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { result.Open(); }),
              QStringLiteral("SQL - Statement is empty or to short!"));
    result.SetSQL(QStringLiteral("SELECT 2 AS a"));
    ASSERT_TRUE(result.Open());
    EXPECT_EQ(result.GetField(0).AsInteger(), 2);
}

TEST_F(SQLiteFileTest, ResultSetExecuteRunsEveryStatement) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a)"));
    TSQLite3Resultset result(fDb);
    // All statements of the script run, including the trailing comment. The result 3 equals the
    // inserted rows (one plus two), and the sum 1 + 2 + 3 = 6 confirms this.
    EXPECT_EQ(
        result.Execute(QStringLiteral("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2), (3); -- done")),
        3);
    result.Close();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sum(a) FROM t")), QStringLiteral("6"));
}

TEST_F(SQLiteFileTest, ValuesKeepWholeTextsAnd64BitIntegersAndTellNull) {
    // 3000 ASCII characters, non-ASCII letters and an embedded NUL before 'z': cutting at a fixed
    // length or at a zero character would change the text.
    const QString longText =
        QString(3000, QLatin1Char('a')) + QStringLiteral("ÄÖÜß€") + QChar(0) + QStringLiteral("z");
    fDb.Execute(QStringLiteral("CREATE TABLE t(i INTEGER, s NVARCHAR(255), n INTEGER)"));
    TSQLite3Command insert(fDb);
    insert.Prepare(QStringLiteral("INSERT INTO t VALUES (:i, :s, :n)"));
    // 2^53 + 1 has no exact double representation, so reading it back unchanged shows it stayed a
    // 64-bit integer.
    insert.ParamByName(QStringLiteral("i"))->SetAsInteger(9007199254740993LL);
    insert.ParamByName(QStringLiteral("s"))->SetAsString(longText);
    EXPECT_EQ(insert.ParamByName(QStringLiteral("s"))->AsString(), longText);
    EXPECT_EQ(insert.Execute(), 1);
    TSQLite3Resultset result(fDb, QStringLiteral("SELECT i, s, n FROM t"));
    ASSERT_TRUE(result.Open());
    EXPECT_EQ(result.GetField(0).AsInteger(), 9007199254740993LL);
    EXPECT_EQ(result.GetField(0).Value(), QVariant(9007199254740993LL));
    EXPECT_EQ(result.GetField(1).AsString(), longText);
    // :n was never set, so n is NULL. It reads as 0, an empty string and an invalid QVariant.
    EXPECT_TRUE(result.GetField(2).IsNull());
    EXPECT_EQ(result.GetField(2).AsInteger(), 0);
    EXPECT_EQ(result.GetField(2).AsString(), QString());
    EXPECT_FALSE(result.GetField(2).Value().isValid());
    EXPECT_FALSE(result.GetField(1).IsNull());
}

// --- declared types ----------------------------------------------------------

struct TypeCase {
    // Suffix of the generated test name.
    const char *name;
    const char *declared; // empty: an expression column
    // SQL literal that is inserted or selected.
    const char *value;
    // Field type the column must report.
    TSQLite3FieldType type;
};

// Each parameter gets its own fixture instance, so every case starts from an empty file.
class DeclaredType : public SQLiteFileTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DeclaredType, MapsByItsBeginning) {
    const TypeCase &c = GetParam();
    QString query;
    // With a declared type the value goes through a table column. Without one it is selected as an
    // expression, typed by its value alone.
    if (*c.declared) {
        fDb.Execute(QStringLiteral("CREATE TABLE t(c %1)").arg(QLatin1String(c.declared)));
        fDb.Execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(QLatin1String(c.value)));
        query = QStringLiteral("SELECT c FROM t");
    } else {
        query = QStringLiteral("SELECT %1 AS c").arg(QLatin1String(c.value));
    }
    TSQLite3Resultset result(fDb, query);
    ASSERT_TRUE(result.Open());
    EXPECT_EQ(result.GetField(0).FieldType(), c.type);
    // FieldTypeAsString is empty exactly for expression columns, which have no declared type.
    EXPECT_EQ(result.GetField(0).FieldTypeAsString().isEmpty(), *c.declared == 0);
}

// INTEGER NULL, int, NVARCHAR, VARCHAR, FLOAT and BLOB map to known types, while REAL, TEXT and
// DATETIME give sftUnknown. Expression columns follow their value, and NULL gives sftUnknown.
INSTANTIATE_TEST_SUITE_P(
    Types, DeclaredType,
    ::testing::Values(
        TypeCase{"integerNull", "INTEGER NULL", "1", sftInteger}, TypeCase{"int", "int", "1", sftInteger},
        TypeCase{"nvarchar", "NVARCHAR(255)", "'x'", sftString},
        TypeCase{"varchar", "VARCHAR(20)", "'x'", sftString}, TypeCase{"float", "FLOAT", "1.5", sftFloat},
        TypeCase{"blob", "BLOB", "x'00'", sftBlob}, TypeCase{"real", "REAL", "1.5", sftUnknown},
        TypeCase{"text", "TEXT", "'x'", sftUnknown}, TypeCase{"datetime", "DATETIME", "'x'", sftUnknown},
        TypeCase{"exprInteger", "", "1", sftInteger}, TypeCase{"exprFloat", "", "1.5", sftFloat},
        TypeCase{"exprText", "", "'x'", sftString}, TypeCase{"exprBlob", "", "x'00'", sftBlob},
        TypeCase{"exprNull", "", "NULL", sftUnknown}),
    [](const auto &aInfo) { return std::string(aInfo.param.name); });

// --- commands --------------------------------------------------------------------

TEST_F(SQLiteFileTest, ParameterNamesLoseTheirSign) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b, c, d)"));
    TSQLite3Command command(fDb);
    // ':' and '@' are dropped from names but '$' is kept. The anonymous '?' is named P plus its
    // 1-based position, here P2.
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (:first, ?, @third, $fourth)"));
    ASSERT_EQ(command.ParamCount(), 4);
    EXPECT_EQ(command.GetParam(0).Fieldname(), QStringLiteral("first"));
    EXPECT_EQ(command.GetParam(1).Fieldname(), QStringLiteral("P2"));
    EXPECT_EQ(command.GetParam(2).Fieldname(), QStringLiteral("third"));
    EXPECT_EQ(command.GetParam(3).Fieldname(), QStringLiteral("$fourth"));
    // Index is 1-based, unlike GetParam, so the third parameter reports 3.
    EXPECT_EQ(command.GetParam(2).Index(), 3);
    EXPECT_EQ(command.ParamByName(QStringLiteral("nothing")), nullptr);
    // A freshly prepared parameter has no type yet.
    EXPECT_EQ(command.GetParam(0).FieldType(), sftUnknown);
}

TEST_F(SQLiteFileTest, ParametersSharingANameAreOne) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b)"));
    TSQLite3Command command(fDb);
    // Both :v placeholders share one parameter, so one SetAsString fills both columns.
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (:v, :v)"));
    ASSERT_EQ(command.ParamCount(), 1);
    command.GetParam(0).SetAsString(QStringLiteral("same"));
    command.Execute();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT a || '/' || b FROM t")), QStringLiteral("same/same"));
}

TEST_F(SQLiteFileTest, AfterExecuteEveryParameterIsNull) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b)"));
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    command.GetParam(0).SetAsInteger(1);
    command.GetParam(1).SetAsDouble(2.5);
    // Execute resets every parameter to NULL, so the second run inserts a row of NULLs.
    EXPECT_EQ(command.Execute(), 1);
    EXPECT_TRUE(command.GetParam(0).IsNull());
    EXPECT_EQ(command.Execute(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM t WHERE a IS NULL AND b IS NULL")),
              QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT b FROM t WHERE a = 1")), QStringLiteral("2.5"));
}

TEST_F(SQLiteFileTest, ExecuteWithValuesSkipsKindsItCannotBind) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b, c)"));
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"));
    command.GetParam(1).SetAsString(QStringLiteral("kept"));
    // The list binds by position. The string entry is skipped, so b keeps 'kept', while int binds
    // as integer and double as real.
    EXPECT_EQ(
        command.Execute(QVariantList{QVariant(int(7)), QVariant(QStringLiteral("ignored")), QVariant(1.25)}),
        1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT a || '|' || b || '|' || c FROM t")),
              QStringLiteral("7|kept|1.25"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT typeof(a) FROM t")), QStringLiteral("integer"));
    // After Execute cleared everything, this one-value list binds only a, and 5000000000 arrives
    // whole.
    command.Execute(QVariantList{QVariant(qint64(5000000000LL))});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT max(a) FROM t")), QStringLiteral("5000000000"));
}

TEST_F(SQLiteFileTest, ACommandReturningARowFailsAndKeepsItsValues) {
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("SELECT ? AS a"));
    command.GetParam(0).SetAsInteger(3);
    // A statement that yields a row fails with "another row available", and its parameter keeps 3
    // instead of being reset.
    EXPECT_EQ(ThrownMessage<Failure>([&] { command.Execute(); }), QStringLiteral("another row available"));
    EXPECT_EQ(command.GetParam(0).AsInteger(), 3);
}

TEST_F(SQLiteFileTest, SetValueBindsByTheVariantsKind) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b, c, d)"));
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"));
    // SetValue follows the QVariant's type: qint64 gives integer, double gives real, QString gives
    // text and an invalid QVariant gives NULL.
    command.GetParam(0).SetValue(QVariant(qint64(42)));
    command.GetParam(1).SetValue(QVariant(0.5));
    command.GetParam(2).SetValue(QVariant(QStringLiteral("t")));
    command.GetParam(3).SetValue(QVariant());
    command.Execute();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT typeof(a) || typeof(b) || typeof(c) || typeof(d) FROM t")),
              QStringLiteral("integerrealtextnull"));
}

TEST_F(SQLiteFileTest, BindStaticBindsRowsOfValuesInPlaceAndMayKeepThem) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b, c, d, e)"));
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"));
    using TKind = TSQLite3StaticValue::TKind;
    const char16_t umlauts[] = u"Müßig";
    TSQLite3StaticValue row[5];
    row[0].kind = TKind::Integer;
    row[0].integer = 5000000000LL;
    row[1].kind = TKind::Float;
    row[1].real = 0.5;
    row[2].kind = TKind::Text;
    row[2].text = umlauts;
    row[2].length = 5;
    row[3].kind = TKind::Text; // an empty text, also without characters behind it
    row[3].text = nullptr;
    row[4].kind = TKind::Null;
    // Binds five values from parameter 0 onward out of the caller's array. A null text pointer
    // gives an empty text, not NULL.
    command.BindStatic(0, row, 5);
    EXPECT_EQ(command.GetParam(2).AsString(), QStringLiteral("Müßig"));
    EXPECT_EQ(command.GetParam(0).AsInteger(), 5000000000LL);
    EXPECT_TRUE(command.GetParam(4).IsNull());
    row[2].length = 3; // part of a text
    // The same row goes to parameters 5 to 9 with the text cut to three units. Starting at 6 would
    // need 6 to 10, past the ten parameters, so it throws.
    command.BindStatic(5, row, 5);
    EXPECT_EQ(ThrownMessage<std::out_of_range>([&] { command.BindStatic(6, row, 5); }),
              QStringLiteral("Parameters 6 to 10 out of range"));
    // Kept after the execution, so a second one stores the same again.
    command.ExecuteKeepingParams();
    EXPECT_EQ(command.GetParam(7).AsString(), QStringLiteral("Müß"));
    // Runs the kept rows a second time and then clears every parameter.
    command.Execute();
    EXPECT_TRUE(command.GetParam(7).IsNull());
    // Each entry concatenates quote(a)=5000000000, quote(b)=0.5, c, quote(d)='' and quote(e)=NULL,
    // giving 50000000000.5Müßig''NULL. Two executions of two rows give four entries.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(quote(a) || quote(b) || c || quote(d) || quote(e), ' ') "
                              "FROM t")),
        QStringLiteral("50000000000.5Müßig''NULL 50000000000.5Müß''NULL 50000000000.5Müßig''NULL "
                       "50000000000.5Müß''NULL"));
}

TEST_F(SQLiteFileTest, BindStaticRebindsWhatAnyOtherCallChanged) {
    fDb.Execute(QStringLiteral("CREATE TABLE t(a, b)"));
    TSQLite3Command command(fDb);
    command.Prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    using TKind = TSQLite3StaticValue::TKind;
    char16_t buffer[] = u"x";
    TSQLite3StaticValue row[2];
    // Rebinds both parameters from the row and inserts once, keeping them. Row 1 reads the buffer
    // at call time, so a changed buffer shows up after the next call.
    auto store = [&](TKind aKind, qint64 aInteger, TKind aSecond) {
        row[0].kind = aKind;
        row[0].integer = aInteger;
        row[1].kind = aSecond;
        row[1].text = buffer;
        row[1].length = aSecond == TKind::Text ? 1 : 0;
        command.BindStatic(0, row, 2);
        command.ExecuteKeepingParams();
    };
    store(TKind::Integer, 7, TKind::Text);
    buffer[0] = u'y'; // the same place, other characters
    store(TKind::Integer, 7, TKind::Text);
    // Overwrites both parameters with 8 and 9 and inserts 89.
    command.ExecuteIntegers({8, 9});
    store(TKind::Integer, 7, TKind::Null);
    // Setting 1 directly is undone by the next BindStatic, which writes 7 again.
    command.GetParam(0).SetAsInteger(1);
    store(TKind::Integer, 7, TKind::Null);
    // The text '7' is replaced by the bound integer 7, so quote(a) shows 7, not '7'.
    command.GetParam(0).SetAsString(QStringLiteral("7"));
    store(TKind::Integer, 7, TKind::Text);
    command.Execute(); // clears every parameter
    // A Null kind binds NULL to a while b is bound to 'y' again, giving NULL'y'.
    store(TKind::Null, 0, TKind::Text);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(quote(a) || quote(b), ' ') FROM t")),
              QStringLiteral("7'x' 7'y' 89 7NULL 7NULL 7'y' 7'y' NULL'y'"));
}

} // namespace
