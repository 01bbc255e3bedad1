#include "connection/sqlite_range_text_function.h"
#include "connection/sqlite_range_text_mask.h"
#include "sqlite_test_support.h"

namespace {

// The text upper-cased; NULL for "null".
bool Upper(void *aCalls, QStringView aText, QString &aResult) {
    ++*static_cast<int *>(aCalls);
    if (aText.startsWith(u"null"))
        return false;
    aResult = aText.toString().toUpper();
    return true;
}

// Values of every type, texts with and without a character of U+0300 to U+036F,
// in a file of each encoding.
class RangeTextFunction : public SQLiteFileTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(QStringLiteral("PRAGMA encoding = '%1'").arg(QLatin1String(GetParam())));
        fDb.Execute(QStringLiteral(
            "CREATE TABLE T(ID INTEGER PRIMARY KEY, V, R); INSERT INTO T(ID, V) VALUES (1, 42), (2, NULL), "
            "(3, 1.5), (4, X'CC88'), (5, 'Müller'), (6, 'Mu' || char(0x0308) || 'ller'), "
            "(7, 'null' || char(0x0301)), (8, char(0x036F)), (9, char(0x0370) || '日本');"));
    }
    int fCalls = 0;
};

// Only a text with such a character reaches the program; every other value is
// its own result, of its own type.
TEST_P(RangeTextFunction, AnswersOnlyTextsHoldingTheRange) {
    const TSQLiteRangeTextFunction function(fDb, "T_UPPER", 0x0300, 0x036F, &Upper, &fCalls);
    EXPECT_EQ(fDb.Execute(QStringLiteral("UPDATE T SET R = T_UPPER(V)")), 9);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(ID || ':' || typeof(R) || ':' || quote(R), ' ') FROM T")),
        QStringLiteral("1:integer:42 2:null:NULL 3:real:1.5 4:blob:X'CC88' 5:text:'Müller' "
                       "6:text:'MU\u0308LLER' 7:null:NULL 8:text:'\u036F' 9:text:'\u0370日本'"));
    EXPECT_EQ(fCalls, 3);
}

// A bit for each argument that is a text holding such a character.
TEST_P(RangeTextFunction, MaskTellsWhichArgumentsHoldTheRange) {
    const TSQLiteRangeTextMask mask(fDb, "T_MARKS", 3, 0x0300, 0x036F);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID || ':' || T_MARKS(V, 'a', V), ' ') FROM T")),
              QStringLiteral("1:0 2:0 3:0 4:0 5:0 6:5 7:5 8:5 9:0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT T_MARKS(1, char(0x0300), 'x')")), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, RangeTextFunction, ::testing::Values("UTF-8", "UTF-16le"));

} // namespace
