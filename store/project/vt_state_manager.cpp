#include "project/vt_state_manager.h"

#include "datasets/sqlite_mem_dataset.h"

namespace {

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
    try {
        if (LocateID(aID)) {
            if (fStates->FieldByName(cValue).AsString() == aValue)
                return;
            fStates->Edit();
            fStates->FieldByName(cValue).SetAsString(aValue);
        } else {
            fStates->Append();
            fStates->FieldByName(cValueID).SetAsInteger(aID);
            fStates->FieldByName(cValue).SetAsString(aValue);
        }
        fStates->Post();
    } catch (...) {
        // The loaded rows keep what the table holds.
        if (fStates->State() == SQLite3Datasets::dsEdit || fStates->State() == SQLite3Datasets::dsInsert)
            fStates->Cancel();
        throw;
    }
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
