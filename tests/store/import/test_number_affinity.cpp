// Which texts a column's type turns into numbers that come back otherwise:
// each case is stored in a column of each declared type by SQLite itself and
// read back as the export writes it.
#include "datasets/sqlite_mem_dataset.h"
#include "import/number_affinity.h"
#include "results/export_value_text.h"
#include "sqlite_test_support.h"
#include "statements/bound_query.h"
#include "statements/sqlite3_command.h"

#include <sqlite3.h>

namespace {

class NumberAffinityTest : public SQLiteFileTest {};

TEST_F(NumberAffinityTest, KeptExactlyWhenSQLiteGivesTheTextBack) {
    const char *const types[] = {"INTEGER NULL",       "REAL NULL", "NUMERIC", "FLOAT NULL",
                                 "NVARCHAR(255) NULL", "BLOB NULL", ""};
    const char16_t *const texts[] = {u"123",
                                     u"00123",
                                     u"K-7",
                                     u"12 b",
                                     u"-0",
                                     u"+5",
                                     u" 5",
                                     u"5 ",
                                     u"1.5",
                                     u"1.50",
                                     u"1e3",
                                     u"0",
                                     u"-12",
                                     u"7.0",
                                     u"1,5",
                                     u".5",
                                     u"5.",
                                     u"0x1A",
                                     u"e5",
                                     u"1e",
                                     u"12e+",
                                     u"--1",
                                     u"1.2.3",
                                     u"",
                                     u"007",
                                     u"3.25",
                                     u"-0.5",
                                     u"99999999999999999999",
                                     u"9223372036854775807",
                                     u"9223372036854775808",
                                     u"-9223372036854775808"};
    QStringList columns;
    for (std::size_t i = 0; i < std::size(types); ++i)
        columns << QStringLiteral("C%1 %2").arg(i).arg(QLatin1String(types[i]));
    fDb.Execute(QStringLiteral("CREATE TABLE V(") + columns.join(QStringLiteral(", ")) + u')');
    for (const char16_t *text : texts) {
        const QString value = QString::fromUtf16(text);
        fDb.Execute(QStringLiteral("DELETE FROM V"));
        TSQLite3Command insert(fDb);
        QStringList params(int(std::size(types)), QStringLiteral("?1"));
        insert.Prepare(QStringLiteral("INSERT INTO V VALUES (") + params.join(QStringLiteral(", ")) + u')');
        insert.GetParam(0).SetAsString(value);
        insert.Execute();
        auto row = RunBoundQuery(fDb, QStringLiteral("SELECT * FROM V"), {});
        for (int c = 0; c < int(std::size(types)); ++c) {
            SCOPED_TRACE(QStringLiteral("\"%1\" in %2").arg(value, QLatin1String(types[c])).toStdString());
            const QVariant stored = row->Fields(c).Value();
            // The export writes a fraction with the decimal comma: "1.5" comes back as "1,5".
            const QString back =
                stored.typeId() == QMetaType::Double ? ExportFloatText(stored.toDouble()) : stored.toString();
            EXPECT_EQ(AffinityKeepsText(value, AffinityOfDeclaredType(QString::fromLatin1(types[c]))),
                      back == value)
                << "stored as " << stored.typeName() << " \"" << back.toStdString() << "\"";
        }
    }
}

} // namespace
