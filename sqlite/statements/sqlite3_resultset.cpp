/*
 * Implements a forward-only cursor and a multi-statement runner over the single statement handle
 * kept in the base class. Open prepares the first statement of fSQL, hands fParams to BindParams,
 * builds one column value per result column and steps to the first row; Next then steps until
 * SQLITE_DONE sets fEOF. Execute prepares and steps each statement of the text in turn and reports
 * the growth of the connection's total change count. Open and Execute both sit between
 * CallStartCmd and CallEndCmd, and they use the no-throw end call when an exception leaves.
 * ReleaseStatement drops the statement and columns and resets the row state.
 */
#include "statements/sqlite3_resultset.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "statements/bound_query.h"

#include <stdexcept>

TSQLite3Resultset::TSQLite3Resultset(TSQLite3Database &aDatabase, const QString &aSQL)
    : TSQLite3StatementObj(aDatabase), fSQL(aSQL) {}

TSQLite3Resultset::~TSQLite3Resultset() {
    ReleaseStatement();
}

void TSQLite3Resultset::SetSQL(const QString &aSQL) {
    if (Active())
        Close();
    fSQL = aSQL;
}

bool TSQLite3Resultset::Prepare() {
    PrepareStatement(fSQL);
    return true;
}

bool TSQLite3Resultset::Open() {
    // Preparing happens before the command frame opens, so a failure here never reaches
    // CallEndCmd.
    Prepare();
    TSQLite3Database &db = CheckedDatabase();
    try {
        db.CallStartCmd(this);
        db.RegisterProgress(this);
        // The handle is null when the text holds only blanks or comments, and a count of 0 then
        // raises like a statement without columns.
        const int count = fStatement ? db.Api().column_count(fStatement.Get()) : 0;
        if (count <= 0)
            throw SQLite3Resultset::ESQLiteException(QStringLiteral("Invalid resultset in \"%1\"").arg(fSQL));
        // Parameters are bound after the column check and before the first step.
        BindParams(db, fStatement.Get(), fParams);
        fFields.clear();
        fFields.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const void *name = db.Api().column_name16(fStatement.Get(), i);
            if (!name)
                throw SQLite3Resultset::ESQLiteException(
                    QStringLiteral("Unknown column name at field position %1").arg(i));
            fFields.push_back(std::make_unique<TSQLite3Value>(
                *this, QString::fromUtf16(static_cast<const char16_t *>(name)), i, false));
        }
        fEOF = false;
        // Step(true) answers true at SQLITE_DONE as well, so an empty result still opens, with
        // fEOF set.
        Step(true);
        // This overwrites the increment from the first step: -1 becomes 0 in Step, then 1 here,
        // and each later row gives 2, 3, and so on.
        fRecNo = 1;
    } catch (...) {
        db.CallEndCmdNoThrow(this);
        throw;
    }
    db.CallEndCmd(this);
    return true;
}

// SQLITE_ROW counts a row. SQLITE_DONE sets fEOF and answers aEndValue, which is false from Next
// and true from Open. Any other code goes to CheckError and yields false.
bool TSQLite3Resultset::Step(bool aEndValue) {
    const int rc = CheckedDatabase().Api().step(fStatement.Get());
    if (rc == SQLITE_ROW) {
        ++fRecNo;
        return true;
    }
    if (rc == SQLITE_DONE) {
        fEOF = true;
        return aEndValue;
    }
    CheckError(rc);
    return false;
}

bool TSQLite3Resultset::Next() {
    // Stepping a finished statement would start it again.
    if (!Active() || fEOF)
        return false;
    return Step(false);
}

void TSQLite3Resultset::Close() {
    if (!Active())
        return;
    ReleaseStatement();
    // With the text cleared, a later Open needs SetSQL first.
    fSQL.clear();
}

void TSQLite3Resultset::ReleaseStatement() noexcept {
    TSQLite3StatementObj::ReleaseStatement();
    fFields.clear();
    fEOF = true;
    // -1 makes Bof true, and fEOF true makes Next answer false until the next Open.
    fRecNo = -1;
}

void TSQLite3Resultset::Abort() {
    TSQLite3Database *db = GetDatabase();
    if (Active() && db && db->Connected())
        db->Api().interrupt(db->Handle());
}

int TSQLite3Resultset::Execute(const QString &aSQL) {
    SetSQL(aSQL);
    return Execute();
}

int TSQLite3Resultset::Execute() {
    if (Active())
        ReleaseStatement();
    TSQLite3Database &db = CheckedDatabase();
    // Measuring the connection's total lets every statement in the text count. For example, a
    // total of 100 before a text that updates 3 rows and inserts 2 gives 105, and 5 is returned.
    const int before = db.TotalChanges();
    try {
        db.CallStartCmd(this);
        db.RegisterProgress(this);
        const char16_t *tail = PrepareStatement(fSQL);
        const char16_t *end = SQLEnd();
        while (fStatement) {
            const int rc = db.Api().step(fStatement.Get());
            // SQLITE_ROW is accepted, so a query in the text gets only its first step and does not
            // raise.
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                CheckError(rc);
            if (tail >= end)
                break;
            // The last statement stays prepared until Close.
            TSQLiteStatementHandle previous = std::move(fStatement);
            // If preparing throws, the moved-out previous handle is released with the local.
            tail = PrepareTail(tail);
            if (!fStatement) {
                // When the remainder yields no statement, the last one is put back so that it
                // stays prepared.
                fStatement = std::move(previous);
                break;
            }
        }
    } catch (...) {
        db.CallEndCmdNoThrow(this);
        throw;
    }
    db.CallEndCmd(this);
    return db.TotalChanges() - before;
}

TSQLite3Value &TSQLite3Resultset::GetField(int aIndex) const {
    if (aIndex < 0 || aIndex >= FieldCount())
        throw std::out_of_range(QStringLiteral("Field index %1 out of range").arg(aIndex).toStdString());
    return *fFields[static_cast<size_t>(aIndex)];
}

TSQLite3Value *TSQLite3Resultset::FindField(const QString &aFieldname) const {
    // This is a linear scan, and with duplicate column names the first match wins.
    for (const auto &field : fFields)
        if (field->Fieldname().compare(aFieldname, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TSQLite3Value &TSQLite3Resultset::FieldByName(const QString &aFieldname) const {
    if (TSQLite3Value *field = FindField(aFieldname))
        return *field;
    throw std::runtime_error(QStringLiteral("Field \"%1\" not found").arg(aFieldname).toStdString());
}
