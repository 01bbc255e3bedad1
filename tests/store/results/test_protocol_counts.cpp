/*
 * Checks ReadProtocolCounts, a single pass over TABLE01, against reference SQL: the number of
 * heads and duplicates, and per pair of head pool and member pool the heads and members. Each case
 * writes TABLE01 into the closed project file, reopens the project and compares the pass with the
 * queries, or expects no result where the pass must leave the figures to SQL. The last two tests
 * cover more than 64 pools and marks not yet committed.
 */
#include "project_test_support.h"

#include "results/protocol_counts.h"

namespace {

// The protocol's figures as SQL gives them: the reference for the pass over
// the rows. A sum over no row reads as 0, as the protocol shows it.
const QString cCountsSQL = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT _VT_DUBHEADID_ AS HEADID FROM TABLE01) "
    "WHERE (IFNULL(HEADID, IFNULL(HEADID, 0)) > 0)), "
    "IFNULL((SELECT SUM(CASE WHEN (IFNULL(_VT_HASDUPLICATES_, 0) = 0) AND (IFNULL(_VT_DUBHEADID_, 0) <> 0) "
    "THEN 1 ELSE 0 END) FROM TABLE01 WHERE (IFNULL(_VT_DUBHEADID_, IFNULL(_VT_DUBHEADID_, 0)) > 0)), 0)");
// Groups the members by head id and member pool, then joins each group to its head row through
// _VT_ID_ to find the head's pool; COUNT(*) counts such groups, SUM counts members. A head id with
// no row, such as 99, drops out through the inner join; negative head ids stay in because the
// filter is "<> 0".
const QString cPoolPairsSQL = QStringLiteral(
    "SELECT A._VT_TABLEID_, B.TABLEID, COUNT(*), SUM(B.MEMBERS) "
    "FROM (SELECT _VT_DUBHEADID_ AS HEADID, _VT_TABLEID_ AS TABLEID, COUNT(*) AS MEMBERS FROM TABLE01 "
    "WHERE (IFNULL(_VT_DUBHEADID_, 0) <> 0) GROUP BY _VT_DUBHEADID_, _VT_TABLEID_) AS B "
    "INNER JOIN TABLE01 AS A ON (B.HEADID = A._VT_ID_) GROUP BY A._VT_TABLEID_, B.TABLEID "
    "ORDER BY A._VT_TABLEID_, B.TABLEID");

// An absent pool prints as "<null>", so a NULL pool stays apart from the empty text.
QString PoolText(const std::optional<QString> &aPool) {
    return aPool ? *aPool : QStringLiteral("<null>");
}

struct CountsCase {
    const char *name;
    // nullptr leaves TABLE01 empty.
    const char *rows; // VALUES of (_VT_ID_, _VT_TABLEID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_)
    bool read;        // false: the pass leaves the figures to SQL
};

// Pools whose texts SQLite orders by their bytes in the file, not by their
// characters: U+0100 ("Ā", bytes 00 01) comes before "A" (41 00), "ĀB" before "A".
const CountsCase kCases[] = {
    {"NoRows", nullptr, true},
    {"NoMarks", "(1, 'A', NULL, NULL), (2, 'B', 0, 0)", true},
    {"GroupsAcrossPools",
     "(1, 'A', 1, 0), (2, 'B', 1, 0), (3, 'A', 1, 0), (10, 'A', NULL, 1), (11, 'A', 0, 1), "
     "(12, 'B', NULL, 1), (13, 'B', NULL, 2), (14, 'A', NULL, 2), (15, 'A', 2, 2), (16, 'A', NULL, 99), "
     "(17, 'A', NULL, 3), (18, 'A', NULL, NULL)",
     true},
    {"PoolsInByteOrderNullAndEmpty",
     "(1, 'Ā', 1, 0), (2, 'A', 1, 0), (3, NULL, 1, 0), (4, '', 1, 0), (5, 'ĀB', 1, 0), (6, 'Ä', 1, 0), "
     "(10, 'A', NULL, 1), (11, 'Ā', NULL, 2), (12, NULL, NULL, 3), (13, '', NULL, 4), (14, 'ĀB', NULL, 5), "
     "(15, 'Ä', NULL, 6), (16, NULL, NULL, 1), (17, '', NULL, 2), (18, 'ĀB', NULL, 3), (19, 'A', NULL, 4), "
     "(20, 'Ā', NULL, 5), (21, 'A', NULL, 6)",
     true},
    // Negative head ids take part in the pools, never in the counts; a member
    // may be a head itself; a head may come after its members.
    {"ChainsNegativeAndLaterHeads",
     "(1, 'A', NULL, 5), (2, 'A', NULL, 5), (3, 'B', NULL, -7), (4, 'A', 1, 1), (5, 'B', 1, 0), "
     "(6, 'A', NULL, 4), (7, 'B', NULL, 3), (8, 'A', NULL, -8), (9, 'B', 3, 7)",
     true},
    {"IdsFarApart",
     "(1, 'A', 1, 0), (4000000000000, 'B', 1, 0), (-5, 'A', NULL, 4000000000000), "
     "(9000000000000000000, 'A', NULL, 1), (7, 'B', NULL, 1), (8, 'B', NULL, 123456789012), "
     "(9, 'A', NULL, -5)",
     true},
    {"TextHeadId", "(1, 'A', 1, 0), (2, 'A', NULL, 'x1')", false},
    {"FractionalHeadId", "(1, 'A', 1, 0), (2, 'A', NULL, 1.5)", false},
    {"BlobPool", "(1, X'4100', 1, 0), (2, 'A', NULL, 1)", false},
};

class ProtocolCounts : public ProjectFileTest, public ::testing::WithParamInterface<CountsCase> {};

TEST_P(ProtocolCounts, AreThoseOfTheQueries) {
    OpenProject();
    CloseProject();
    // The table is written while the project is closed and read only after reopening.
    CreateTable01(ProjectFile());
    if (GetParam().rows)
        RunFileScript(ProjectFile(),
                      QStringLiteral("INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_HASDUPLICATES_, "
                                     "_VT_DUBHEADID_) VALUES ") +
                          QString::fromUtf8(GetParam().rows));
    OpenProject();
    const std::optional<TProtocolCounts> counts = ReadProtocolCounts(fProject.Connection());
    ASSERT_EQ(counts.has_value(), GetParam().read);
    if (!counts)
        return;
    // For GroupsAcrossPools the distinct positive head ids are 1, 2, 3 and 99, giving 4 heads; the
    // rows with a positive head id and no duplicate mark are 10, 11, 12, 13, 14, 16 and 17, giving
    // 7 duplicates (15 carries the mark 2).
    EXPECT_EQ(QStringLiteral("%1|%2").arg(counts->headCount).arg(counts->dubCount),
              Rows(cCountsSQL).value(0));
    QStringList pairs;
    for (const TProtocolPoolPair &pair : counts->poolPairs)
        pairs << QStringLiteral("%1|%2|%3|%4")
                     .arg(PoolText(pair.headPool), PoolText(pair.memberPool))
                     .arg(pair.heads)
                     .arg(pair.members);
    // For GroupsAcrossPools: A|A|2|3 (heads 1 and 3 with members 10, 11 and 17), A|B|1|1, B|A|1|2
    // and B|B|1|1; the order must match the query's ORDER BY.
    EXPECT_EQ(pairs, Rows(cPoolPairsSQL));
}

INSTANTIATE_TEST_SUITE_P(Marks, ProtocolCounts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CountsCase> &aInfo) { return aInfo.param.name; });

TEST_F(ProjectFileTest, ProtocolCountsLeaveMoreThan64PoolsToTheQueries) {
    OpenProject();
    CloseProject();
    CreateTable01(ProjectFile());
    // 65 rows, each in its own pool from "P1" to "P65", with no marks.
    RunFileScript(ProjectFile(),
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 65) INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_) "
                                 "SELECT i, 'P' || i FROM n"));
    OpenProject();
    EXPECT_FALSE(ReadProtocolCounts(fProject.Connection()).has_value());
}

// Marks not yet committed count as well: a second connection would miss them.
TEST_F(ProjectFileTest, ProtocolCountsSeeTheOpenTransaction) {
    OpenProject();
    CloseProject();
    CreateTable01(ProjectFile());
    RunFileScript(ProjectFile(),
                  QStringLiteral("INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_HASDUPLICATES_, "
                                 "_VT_DUBHEADID_) VALUES (1, 'A', 1, 0), (2, 'A', NULL, 1), "
                                 "(3, 'B', NULL, NULL), (4, 'A', NULL, NULL)"));
    OpenProject();
    fProject.StartTransaction();
    // Ids 3 and 4 now also name head 1, so before the rollback the counts are 1 head and 3
    // duplicates (ids 2, 3 and 4).
    fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_DUBHEADID_ = 1 WHERE _VT_ID_ IN (3, 4)"));
    const std::optional<TProtocolCounts> counts = ReadProtocolCounts(fProject.Connection());
    fProject.Rollback();
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->headCount, 1);
    EXPECT_EQ(counts->dubCount, 3);
}

} // namespace
