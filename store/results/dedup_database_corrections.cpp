// Corrections of the duplicate groups that the user makes while reviewing:
// release of a member, swap of head and member, removal by similarity. Each
// selects its rows by id and by the expected head, so a stale row of a view
// changes nothing, and never leaves a head flagged without members.

#include "project/dedup_database.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite_transaction.h"
#include "datasets/sqlite_mem_dataset.h"
#include "statements/bound_query.h"
#include "streams/ade_base.h"

namespace {

// Members carry these columns; a released member loses all of them.
const QString kClearMember = QStringLiteral(
    "[_VT_DUBHEADID_] = NULL, [_VT_SIMVALUE_] = NULL, [_VT_ADDRESSMODE_] = NULL, [_VT_USEDMATRIX_] = NULL, "
    "[_VT_DUBBYINDEX_] = NULL");

// What a head without members becomes: a row of no group, as after the
// removal of all marks.
const QString kClearHead = QStringLiteral("[_VT_HASDUPLICATES_] = 0, ") + kClearMember;

} // namespace

int TDedupDatabase::RepairGroupMarks() {
    // A member whose head row is gone or is no head any more.
    int changed =
        ExecuteBound(Connection(),
                     QStringLiteral("UPDATE TABLE01 SET %1 WHERE IFNULL([_VT_DUBHEADID_], 0) <> 0 "
                                    "AND NOT EXISTS (SELECT 1 FROM TABLE01 AS H WHERE H.[_VT_ID_] = "
                                    "TABLE01.[_VT_DUBHEADID_] AND H.[_VT_HASDUPLICATES_] = 1)")
                         .arg(kClearMember),
                     {});
    changed +=
        ExecuteBound(Connection(),
                     QStringLiteral("UPDATE TABLE01 SET %1 WHERE [_VT_HASDUPLICATES_] = 1 AND NOT EXISTS "
                                    "(SELECT 1 FROM TABLE01 AS M WHERE M.[_VT_DUBHEADID_] = "
                                    "TABLE01.[_VT_ID_])")
                         .arg(kClearHead),
                     {});
    return changed;
}

void TDedupDatabase::ReleaseDuplicate(qint64 aMemberID, qint64 aHeadID) {
    if (!Connected())
        throw EADEError(QString::fromUtf8(cCorrectionFailedText));
    TSQLiteTransaction transaction(Connection());
    const int released =
        ExecuteBound(Connection(),
                     QStringLiteral("UPDATE TABLE01 SET %1 WHERE ([_VT_ID_] = ?) AND ([_VT_DUBHEADID_] = ?) "
                                    "AND IFNULL([_VT_HASDUPLICATES_], 0) <> 1")
                         .arg(kClearMember),
                     {aMemberID, aHeadID});
    if (released != 1)
        throw EADEError(QString::fromUtf8(cCorrectionFailedText));
    ExecuteBound(
        Connection(),
        QStringLiteral("UPDATE TABLE01 SET %1 WHERE ([_VT_ID_] = ?) AND [_VT_HASDUPLICATES_] = 1 AND "
                       "NOT EXISTS (SELECT 1 FROM TABLE01 AS M WHERE M.[_VT_DUBHEADID_] = ?)")
            .arg(kClearHead),
        {aHeadID, aHeadID});
    transaction.Commit();
}

void TDedupDatabase::SwapHeadAndDuplicate(qint64 aHeadID, qint64 aMemberID) {
    if (!Connected() || aHeadID <= 0 || aMemberID <= 0 || aHeadID == aMemberID)
        throw EADEError(QString::fromUtf8(cSwapFailedText));
    TSQLiteTransaction transaction(Connection());
    auto pair =
        RunBoundQuery(Connection(),
                      QStringLiteral("SELECT M.[_VT_SIMVALUE_], M.[_VT_ADDRESSMODE_], M.[_VT_USEDMATRIX_], "
                                     "M.[_VT_DUBBYINDEX_] FROM TABLE01 AS M JOIN TABLE01 AS H ON "
                                     "H.[_VT_ID_] = M.[_VT_DUBHEADID_] WHERE M.[_VT_ID_] = ? AND "
                                     "H.[_VT_ID_] = ? AND H.[_VT_HASDUPLICATES_] = 1"),
                      {aMemberID, aHeadID});
    if (!pair || pair->RecordCount() != 1)
        throw EADEError(QString::fromUtf8(cSwapFailedText));
    pair->First();
    QVariantList memberValues;
    for (int column = 0; column < 4; ++column) {
        const SQLite3Datasets::TField &field = pair->Fields(column);
        memberValues << (field.IsNull() ? QVariant() : QVariant(field.AsInteger()));
    }
    // The old head takes the pair's similarity, mode, matrix and pass, so it
    // never becomes a member of similarity 0.
    const int oldHead = ExecuteBound(
        Connection(),
        QStringLiteral(
            "UPDATE TABLE01 SET [_VT_HASDUPLICATES_] = 0, [_VT_DUBHEADID_] = ?, [_VT_SIMVALUE_] = ?, "
            "[_VT_ADDRESSMODE_] = ?, [_VT_USEDMATRIX_] = ?, [_VT_DUBBYINDEX_] = ? "
            "WHERE ([_VT_ID_] = ?) AND [_VT_HASDUPLICATES_] = 1"),
        QVariantList{aMemberID} + memberValues + QVariantList{aHeadID});
    if (oldHead != 1)
        throw EADEError(QString::fromUtf8(cSwapFailedText));
    // The new head gets the values the search writes for heads.
    const int newHead = ExecuteBound(
        Connection(),
        QStringLiteral(
            "UPDATE TABLE01 SET [_VT_HASDUPLICATES_] = 1, [_VT_DUBHEADID_] = 0, [_VT_SIMVALUE_] = 0, "
            "[_VT_ADDRESSMODE_] = 0, [_VT_USEDMATRIX_] = NULL, [_VT_DUBBYINDEX_] = 0 "
            "WHERE ([_VT_ID_] = ?) AND ([_VT_DUBHEADID_] = ?)"),
        {aMemberID, aHeadID});
    if (newHead != 1)
        throw EADEError(QString::fromUtf8(cSwapFailedText));
    ExecuteBound(Connection(),
                 QStringLiteral("UPDATE TABLE01 SET [_VT_DUBHEADID_] = ? WHERE ([_VT_DUBHEADID_] = ?)"),
                 {aMemberID, aHeadID});
    transaction.Commit();
}

int TDedupDatabase::RemoveDuplicatesBySimilarity(int aSimValue,
                                                 const std::function<bool(int aCount)> &aConfirm) {
    if (!Connected() || aSimValue <= 0)
        return 0;
    TSQLiteTransaction transaction(Connection());
    const int released = ExecuteBound(
        Connection(),
        QStringLiteral("UPDATE TABLE01 SET %1 WHERE ([_VT_SIMVALUE_] = ?) AND "
                       "IFNULL([_VT_DUBHEADID_], 0) <> 0 AND IFNULL([_VT_HASDUPLICATES_], 0) <> 1")
            .arg(kClearMember),
        {aSimValue});
    if (released > 0 && aConfirm && !aConfirm(released))
        return 0;
    RepairGroupMarks();
    transaction.Commit();
    return released;
}
