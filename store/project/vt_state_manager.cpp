#include "project/vt_state_manager.h"

#include "connection/sqlite3_database.h"
#include "datasets/sqlite_mem_dataset.h"
#include "statements/bound_query.h"

namespace {

const QString cKey = QStringLiteral("PSTID");
const QString cValueID = QStringLiteral("PSTVALUEID");
const QString cValue = QStringLiteral("PSTVALUE");

} // namespace

QString SearchDurationText(qint64 aMilliseconds) {
    const qint64 seconds = std::max<qint64>(0, aMilliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString IntegerStateText(int aValue) {
    return QString::number(aValue);
}

int IntegerFromStateText(const QString &aText) {
    bool ok = false;
    const int value = aText.toInt(&ok);
    return ok ? value : 0;
}

QString BooleanStateText(bool aValue) {
    return aValue ? QStringLiteral("1") : QStringLiteral("0");
}

bool BooleanFromStateText(const QString &aText) {
    return aText == u"1";
}

TvtStateManager::TvtStateManager(std::unique_ptr<TSQLiteMemDataset> aStates) : fStates(std::move(aStates)) {}

TvtStateManager::~TvtStateManager() {
    try {
        FlushPending();
    } catch (...) {
        // A destructor cannot report; TDedupDatabase::Close flushes before and reports.
    }
}

bool TvtStateManager::LocateID(int aID) const {
    // Walked from the first row: with several rows of one id the first one counts.
    for (fStates->First(); !fStates->Eof(); fStates->Next())
        if (fStates->FieldByName(cValueID).AsInteger() == aID)
            return true;
    return false;
}

QString TvtStateManager::GetValueAsString(int aID) const {
    if (auto cached = fCachedStates.find(aID); cached != fCachedStates.end())
        return cached->second;
    return LocateID(aID) ? fStates->FieldByName(cValue).AsString() : QString();
}

void TvtStateManager::SetValueAsString(int aID, const QString &aValue) {
    if (fBeginUpdateCnt <= 0) {
        StoreValue(aID, aValue);
        return;
    }
    fCachedStates[aID] = aValue;
    fModified = true;
}

int TvtStateManager::GetValueAsInteger(int aID) const {
    return IntegerFromStateText(GetValueAsString(aID));
}

void TvtStateManager::SetValueAsInteger(int aID, int aValue) {
    SetValueAsString(aID, IntegerStateText(aValue));
}

bool TvtStateManager::GetValueAsBoolean(int aID) const {
    return BooleanFromStateText(GetValueAsString(aID));
}

void TvtStateManager::SetValueAsBoolean(int aID, bool aValue) {
    SetValueAsString(aID, BooleanStateText(aValue));
}

bool TvtStateManager::ExistsValue(int aID) const {
    return LocateID(aID);
}

void TvtStateManager::StoreValue(int aID, const QString &aValue) {
    // The file, not the rows loaded when the project was opened, decides
    // whether the id has a row: one written since is updated rather than
    // joined by a second, and further rows of the id (left by two programs
    // writing one file) go, so every reader finds the value just written.
    TSQLite3Database &db = *fStates->Database();
    const std::unique_ptr<TSQLiteMemDataset> rows = RunBoundQuery(
        db, QStringLiteral("SELECT PSTID, PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = ? ORDER BY PSTID"),
        {aID});
    rows->First();
    if (rows->RecordCount() == 1 && rows->FieldByName(cValue).AsString() == aValue)
        return;
    // Its own transaction when the caller has none: a commit refused (the file
    // held by a reader) is then rolled back whole and leaves no lock behind.
    const bool own = !db.InTransaction();
    db.Execute(own ? QStringLiteral("BEGIN TRANSACTION") : QStringLiteral("SAVEPOINT VT_STATE_VALUE"));
    try {
        if (rows->IsEmpty()) {
            ExecuteBound(db, QStringLiteral("INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (?, ?)"),
                         {aID, aValue});
        } else {
            const qint64 key = rows->FieldByName(cKey).AsInteger();
            ExecuteBound(db, QStringLiteral("UPDATE PROJECTSTATE SET PSTVALUE = ? WHERE PSTID = ?"),
                         {aValue, key});
            ExecuteBound(db, QStringLiteral("DELETE FROM PROJECTSTATE WHERE PSTVALUEID = ? AND PSTID <> ?"),
                         {aID, key});
        }
        db.Execute(own ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("RELEASE VT_STATE_VALUE"));
    } catch (...) {
        try {
            if (own) {
                db.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
            } else {
                db.Execute(QStringLiteral("ROLLBACK TO VT_STATE_VALUE"));
                db.Execute(QStringLiteral("RELEASE VT_STATE_VALUE"));
            }
        } catch (...) {
            // The write's own failure is the one to report.
        }
        throw;
    }
    ReloadRows();
}

void TvtStateManager::ReloadRows() {
    const TSQLiteMemDataset fresh(nullptr, *fStates->Database(), fStates->Tablename(), fStates->KeyField());
    fStates->Close();
    fStates->AssignFrom(fresh);
}

void TvtStateManager::BeginUpdate() {
    ++fBeginUpdateCnt;
}

void TvtStateManager::EndUpdate() {
    if (fBeginUpdateCnt <= 0)
        return;
    if (fBeginUpdateCnt > 1) {
        --fBeginUpdateCnt;
        return;
    }
    FlushCache(); // on failure the level stays open
    fBeginUpdateCnt = 0;
}

bool TvtStateManager::FlushCache() {
    if (fModified) {
        for (const auto &[id, value] : fCachedStates)
            StoreValue(id, value);
        fCachedStates.clear();
        fModified = false;
    }
    return true;
}

void TvtStateManager::ClearCache() {
    fCachedStates.clear();
}

void TvtStateManager::FlushPending() {
    if (fBeginUpdateCnt <= 0)
        return;
    fBeginUpdateCnt = 1;
    EndUpdate();
}

void TvtStateManager::ForgetLoadedRows() {
    fStates->EmptyTable();
}

TvtStateManager::TSavepoint::TSavepoint() = default;
TvtStateManager::TSavepoint::~TSavepoint() = default;
TvtStateManager::TSavepoint::TSavepoint(TSavepoint &&) noexcept = default;

TvtStateManager::TSavepoint TvtStateManager::Save() const {
    TSavepoint savepoint;
    savepoint.fRows = std::make_unique<TSQLiteMemDataset>();
    savepoint.fRows->AssignFrom(*fStates);
    savepoint.fCache = fCachedStates;
    savepoint.fModified = fModified;
    savepoint.fDepth = fBeginUpdateCnt;
    return savepoint;
}

void TvtStateManager::Restore(const TSavepoint &aSavepoint) {
    // Only memory changes: the rows are copied back without writing them.
    fStates->Close();
    fStates->AssignFrom(*aSavepoint.fRows);
    fCachedStates = aSavepoint.fCache;
    fModified = aSavepoint.fModified;
    fBeginUpdateCnt = aSavepoint.fDepth;
}
