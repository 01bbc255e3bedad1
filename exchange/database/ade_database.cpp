/*
 * A base connection that hands every source operation to RaiseNotSupported. It builds only what
 * rests on other virtuals: FetchFirst on FetchQuery, and GetFieldTypes on QuoteName plus
 * FetchQuery. It also keeps the busy state. TCommandLock counts the running commands and
 * SetForward records an open forward result. Locked, CheckNotBusy, ForwardClosed and DetachForward
 * read or clear these two.
 */
#include "database/ade_database.h"

TADEDatabase::~TADEDatabase() {
    // Lets a forward result that is still open go before the connection ends, so the later
    // destructor of that result finds no database to call back.
    DetachForward();
}

TADEDatabaseType TADEDatabase::DatabaseType() const {
    RaiseNotSupported("DatabaseType");
}
bool TADEDatabase::Connected() const {
    RaiseNotSupported("Connected");
}
int TADEDatabase::ExecutionTime() const {
    RaiseNotSupported("ExecutionTime");
}
QString TADEDatabase::ConnectionString() const {
    RaiseNotSupported("ConnectionString");
}
void TADEDatabase::Connect(const QString &, bool) {
    RaiseNotSupported("Connect");
}
void TADEDatabase::Disconnect() {
    RaiseNotSupported("Disconnect");
}
void TADEDatabase::GetTables(QStringList &) {
    RaiseNotSupported("GetTables");
}
void TADEDatabase::GetFieldnames(const QString &, QStringList &) {
    RaiseNotSupported("GetFieldnames");
}
void TADEDatabase::GetPrimarykey(const QString &, QStringList &) {
    RaiseNotSupported("GetPrimarykey");
}
void TADEDatabase::StartTransaction() {
    RaiseNotSupported("StartTransaction");
}
void TADEDatabase::Commit() {
    RaiseNotSupported("Commit");
}
void TADEDatabase::Rollback() {
    RaiseNotSupported("Rollback");
}
std::unique_ptr<TADEParamSQL> TADEDatabase::CreateParamSQL() {
    RaiseNotSupported("CreateParamSQL");
}
int TADEDatabase::Execute(const QString &, const TADEIdleNotify &, void *, void *) {
    RaiseNotSupported("Execute");
}
std::unique_ptr<TADEDataset> TADEDatabase::OpenAsTable(const QString &, const QString &, bool,
                                                       const TADEIdleNotify &, void *, void *) {
    RaiseNotSupported("OpenAsTable");
}
std::unique_ptr<TADEDataset> TADEDatabase::FetchQuery(const QString &, bool, const TADEIdleNotify &, void *,
                                                      void *) {
    RaiseNotSupported("FetchQuery");
}
std::unique_ptr<TADEDataset> TADEDatabase::FetchForward(const QString &, const TADEIdleNotify &, void *,
                                                        void *) {
    RaiseNotSupported("FetchForward");
}
std::unique_ptr<TADEDataset> TADEDatabase::FetchFirst(const QString &aSQL, int) {
    // The row limit is dropped here, so a source that cannot stop early returns every row unless
    // its statement limits them.
    return FetchQuery(aSQL, true);
}
std::unique_ptr<TADEDatabase> TADEDatabase::Clone(bool) {
    RaiseNotSupported("Clone");
}
QString TADEDatabase::QuoteName(const QString &) const {
    RaiseNotSupported("QuoteName");
}

void TADEDatabase::GetFieldTypes(const QString &aTable, TADEMetaFields &aFields) {
    aFields.Clear();
    const std::unique_ptr<TADEDataset> result =
        FetchQuery(QStringLiteral("SELECT * FROM ") + QuoteName(aTable) + QStringLiteral(" WHERE 1=0"), true);
    for (int i = 0; i < result->FieldCount(); ++i) {
        const TADEColumn &column = result->Column(i);
        aFields.Add(column.Name, column.DataType, column.Size, column.Required);
    }
}

void TADEDatabase::ForwardClosed(const TADEDataset *aDataset) {
    // Only the registered forward result releases the hold; a call from any other dataset changes
    // nothing.
    if (fForward == aDataset)
        fForward = nullptr;
}

void TADEDatabase::CheckNotBusy() const {
    if (Locked())
        throw EADEException(BusyMessage());
}

void TADEDatabase::DetachForward() {
    // Cleared before Detach, so the database is free even if Detach throws, and a ForwardClosed
    // made during it finds nothing left to clear.
    if (TADEDataset *forward = fForward) {
        fForward = nullptr;
        forward->Detach();
    }
}

TADEDatabase::TCommandLock::TCommandLock(TADEDatabase &aDatabase) : fDatabase(aDatabase) {
    // Checked before counting, so a refused command never leaves fLocked raised; a second lock
    // while one is held is refused the same way.
    fDatabase.CheckNotBusy();
    ++fDatabase.fLocked;
}
