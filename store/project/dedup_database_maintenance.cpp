// Maintenance of a project's imports: test, removal, moving to another pool,
// removal by zip code, recount.

#include "project/dedup_database.h"

#include "connection/sqlite3_custom_obj.h"
#include "connection/sqlite3_database.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/project_columns.h"
#include "statements/bound_query.h"
#include "text/german_number.h"

// Returns true only when TABLE01 and IMPORTS both exist and IMPORTS holds at least one row. A
// disconnected database, or one missing either table, gives false without running a query.
bool TDedupDatabase::HasImport() {
    if (!Connected())
        return false;
    QStringList tables;
    Connection().GetTablenames(tables);
    bool table01 = false;
    bool imports = false;
    // Both flags are gathered over the whole list with a case-insensitive compare, so the order of
    // the table names and their spelling case do not matter.
    for (const QString &table : tables) {
        table01 = table01 || SameText(table, QStringLiteral("TABLE01"));
        imports = imports || SameText(table, QStringLiteral("IMPORTS"));
    }
    if (!table01 || !imports)
        return false;
    // Only whether a row comes back is used. LIMIT 1 keeps the check to a single row however many
    // imports exist.
    return !RunQuery(QStringLiteral("SELECT IMPID FROM IMPORTS ORDER BY IMPID LIMIT 1"))->IsEmpty();
}

// Deletes every row of aTable that carries aImportID. It opens no transaction and leaves IMPORTS
// and the held imports list untouched. The table name is quoted; the id is bound as a parameter.
void TDedupDatabase::RemoveImport(const QString &aTable, const QString &aImportID) {
    if (!Connected())
        return;
    TWaitDialogScope wait(*this);
    ExecuteBound(Connection(),
                 QStringLiteral("DELETE FROM %1 WHERE ([_VT_IMPORTID_] = ?)")
                     .arg(TSQLite3CustomObj::QuoteName(aTable)),
                 {aImportID});
}

// Removes every import whose name matches aImportname, ignoring case. Each match is removed in its
// own transaction, so an import removed before a later failure stays deleted.
void TDedupDatabase::RemoveImport(const QString &aImportname) {
    if (!Connected())
        return;
    TWaitDialogScope wait(*this);
    auto imports =
        RunQuery(QStringLiteral("SELECT IMPID, IMPTABLENAME, IMPIMPORTNAME FROM IMPORTS ORDER BY IMPID"));
    bool removed = false;
    // The loop walks a result read before any deletion, so deleting IMPORTS rows inside the loop
    // does not disturb the iteration.
    for (imports->First(); !imports->Eof(); imports->Next()) {
        if (!SameText(imports->FieldByName(QStringLiteral("IMPIMPORTNAME")).AsString(), aImportname))
            continue;
        const qint64 id = imports->FieldByName(QStringLiteral("IMPID")).AsInteger();
        const QString table = imports->FieldByName(QStringLiteral("IMPTABLENAME")).AsString();
        StartTransaction();
        try {
            // The address rows go first, from the table the IMPORTS row names, and then the
            // IMPORTS row itself. The pair either commits together or rolls back together.
            ExecuteBound(Connection(),
                         QStringLiteral("DELETE FROM %1 WHERE ([_VT_IMPORTID_] = ?)")
                             .arg(TSQLite3CustomObj::QuoteName(table)),
                         {id});
            ExecuteBound(Connection(), QStringLiteral("DELETE FROM IMPORTS WHERE ([IMPID] = ?)"), {id});
            Commit();
        } catch (...) {
            // Only the current import is undone. Imports removed earlier are already committed, so
            // the held list is dropped before the exception is rethrown.
            Rollback();
            if (removed)
                fImports.reset();
            throw;
        }
        removed = true;
    }
    // The held imports list would still show the deleted rows.
    if (removed)
        fImports.reset();
}

// Moves the rows of one import in aTable to pool aToTableID with priority aPrio. Unlike the qint64
// overload, it leaves IMPORTS unchanged and opens no transaction.
void TDedupDatabase::ChangeImport(const QString &aTable, const QString &aImportID, const QString &aToTableID,
                                  int aPrio) {
    if (!Connected())
        return;
    TWaitDialogScope wait(*this);
    ExecuteBound(
        Connection(),
        QStringLiteral("UPDATE %1 SET [_VT_TABLEID_] = ?, [_VT_PRIO_] = ? WHERE ([_VT_IMPORTID_] = ?)")
            .arg(TSQLite3CustomObj::QuoteName(aTable)),
        {aToTableID, aPrio, aImportID});
}

// Deletes TABLE01 rows below priority aPrio whose zip code appears in no row of priority aPrio or
// higher. Example with aPrio 5: a prio-3 row with zip 10115 is deleted unless some row of prio 5
// or more also has 10115. ?1 binds the same value in both comparisons.
void TDedupDatabase::RemovePostalCode(int aPrio) {
    if (!Connected())
        return;
    // Declared outside the inner block so the wait dialog closes before the result is logged.
    int deleted = 0;
    {
        TWaitDialogScope wait(*this);
        StartTransaction();
        try {
            // A higher-priority row without zip code must not empty the NOT IN list's
            // meaning (NULL in the list makes NOT IN never true), and rows without zip
            // code are kept.
            deleted = ExecuteBound(
                Connection(),
                QStringLiteral(
                    "DELETE FROM TABLE01 WHERE ([_VT_PRIO_] < ?1) AND ([_VT_ZIPCODE_] IS NOT NULL) AND "
                    "([_VT_ZIPCODE_] NOT IN (SELECT [_VT_ZIPCODE_] FROM TABLE01 WHERE ([_VT_PRIO_] >= ?1) "
                    "AND ([_VT_ZIPCODE_] IS NOT NULL)))"),
                {aPrio});
            // Deleted heads and members must not leave broken groups behind.
            ClearOrphanedMarks();
            Commit();
        } catch (...) {
            Rollback();
            throw;
        }
    }
    LogMessage(QStringLiteral("Es wurden %1 Adressen gelöscht").arg(FormatGroupedInteger(deleted)));
}

void TDedupDatabase::UpdateRecordCount(int aImportID) {
    if (!Connected())
        return;
    TWaitDialogScope wait(*this);
    // COUNT always returns exactly one row, even when nothing matches, so reading ANZAHL without
    // an emptiness check is sound.
    auto count = RunBoundQuery(
        Connection(),
        QStringLiteral("SELECT COUNT(ROWID) AS ANZAHL FROM TABLE01 WHERE ([_VT_IMPORTID_] = ?)"),
        {aImportID});
    const qint64 rows = count->FieldByName(QStringLiteral("ANZAHL")).AsInteger();
    // An import without addresses keeps its count.
    if (rows <= 0)
        return;
    ExecuteBound(Connection(), QStringLiteral("UPDATE IMPORTS SET IMPRECORDCOUNT = ? WHERE (IMPID = ?)"),
                 {rows, aImportID});
}

// Runs aChanges inside one transaction under a wait dialog. It commits on success, or rolls back
// and rethrows on any exception. Either way the held imports list is dropped, so the next
// Imports() call reloads it from the file.
void TDedupDatabase::RunImportTransaction(const std::function<void()> &aChanges) {
    TWaitDialogScope wait(*this);
    StartTransaction();
    try {
        aChanges();
        Commit();
    } catch (...) {
        Rollback();
        fImports.reset();
        throw;
    }
    fImports.reset();
}

// Clears group marks left dangling after deletions. It opens no transaction of its own, so callers
// run it inside theirs. Example: head 7 with members 8 and 9. Deleting 7 resets 8 and 9 in the
// first pass. Deleting 8 and 9 instead resets 7 in the second pass.
void TDedupDatabase::ClearOrphanedMarks() {
    // The same six columns the removal of all marks clears: the row then
    // belongs to no group, as if the search had never grouped it.
    const QString clear = QStringLiteral(
        "UPDATE TABLE01 SET [_VT_HASDUPLICATES_] = 0, [_VT_DUBHEADID_] = NULL, [_VT_SIMVALUE_] = NULL, "
        "[_VT_ADDRESSMODE_] = NULL, [_VT_USEDMATRIX_] = NULL, [_VT_DUBBYINDEX_] = NULL WHERE ");
    // Uncorrelated subqueries: SQLite builds each list once.
    Execute(clear + QStringLiteral("([_VT_DUBHEADID_] > 0) AND "
                                   "([_VT_DUBHEADID_] NOT IN (SELECT [_VT_ID_] FROM TABLE01))"));
    // Filtering the subquery to head ids above 0 keeps NULLs out of the NOT IN list; a NULL there
    // would make NOT IN never true.
    Execute(clear + QStringLiteral("([_VT_HASDUPLICATES_] = 1) AND ([_VT_ID_] NOT IN "
                                   "(SELECT [_VT_DUBHEADID_] FROM TABLE01 WHERE [_VT_DUBHEADID_] > 0))"));
}

// Rows, then orphaned marks, then the IMPORTS row, all in one transaction. Clearing marks after
// the row delete catches groups whose head or members belonged to this import.
void TDedupDatabase::DeleteImport(qint64 aImportID) {
    if (!Connected())
        return;
    RunImportTransaction([&] {
        ExecuteBound(Connection(), QStringLiteral("DELETE FROM TABLE01 WHERE ([_VT_IMPORTID_] = ?)"),
                     {aImportID});
        ClearOrphanedMarks();
        ExecuteBound(Connection(), QStringLiteral("DELETE FROM IMPORTS WHERE ([IMPID] = ?)"), {aImportID});
    });
}

// Sets pool and priority on the import's rows and name, pool and priority on its IMPORTS row, in
// one transaction. IMPPRIO receives aPrio even when negative, which DisplayGetText shows as
// "importiert".
void TDedupDatabase::ChangeImport(qint64 aImportID, const QString &aName, const QString &aToTableID,
                                  int aPrio) {
    if (!Connected())
        return;
    RunImportTransaction([&] {
        // A priority below 0 keeps the priorities the rows brought along.
        ExecuteBound(Connection(),
                     QStringLiteral("UPDATE TABLE01 SET [_VT_TABLEID_] = ?1, "
                                    "[_VT_PRIO_] = (CASE WHEN ?2 < 0 THEN [_VT_PRIO_] ELSE ?2 END) "
                                    "WHERE ([_VT_IMPORTID_] = ?3)"),
                     {aToTableID, aPrio, aImportID});
        ExecuteBound(Connection(),
                     QStringLiteral("UPDATE IMPORTS SET IMPIMPORTNAME = ?, IMPTABLEID = ?, IMPPRIO = ? "
                                    "WHERE (IMPID = ?)"),
                     {aName, aToTableID, aPrio, aImportID});
    });
}

// Counts the rows of the import that point to a group head, that is, rows with a head id above 0.
qint64 TDedupDatabase::CountImportDuplicates(qint64 aImportID) {
    if (!Connected())
        return 0;
    TWaitDialogScope wait(*this);
    auto count = RunBoundQuery(Connection(),
                               QStringLiteral("SELECT COUNT(ROWID) AS ANZAHL FROM TABLE01 "
                                              "WHERE ([_VT_IMPORTID_] = ?) AND ([_VT_DUBHEADID_] > 0)"),
                               {aImportID});
    return count->IsEmpty() ? 0 : count->FieldByName(QStringLiteral("ANZAHL")).AsInteger();
}

// Deletes the import's rows that point to a head, then clears marks of heads left without members.
// Returns the number of deleted rows as ExecuteBound reports it.
int TDedupDatabase::DeleteImportDuplicates(qint64 aImportID) {
    if (!Connected())
        return 0;
    int deleted = 0;
    RunImportTransaction([&] {
        deleted = ExecuteBound(Connection(),
                               QStringLiteral("DELETE FROM TABLE01 WHERE ([_VT_IMPORTID_] = ?) AND "
                                              "([_VT_DUBHEADID_] > 0)"),
                               {aImportID});
        ClearOrphanedMarks();
    });
    return deleted;
}
