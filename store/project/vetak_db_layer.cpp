/*
 * Owns the SQLite connection of one project file and opens it with fixed settings. It runs
 * statements, returns query results as datasets and reports the end of each transaction to derived
 * classes through TransactionEnded. The three wait-dialog events are stored here and copied onto a
 * connection only by EnableWaitDialog; DisableWaitDialog clears them from that connection again.
 */
#include "project/vetak_db_layer.h"

#include "datasets/sqlite_mem_dataset.h"

#include <QDir>
#include <QFileInfo>

TveTAKDBLayer::TveTAKDBLayer(const TSQLiteApi &aApi)
    : fConnection(std::make_unique<TSQLite3Database>(aApi)) {}

TveTAKDBLayer::~TveTAKDBLayer() {
    // The qualified call skips virtual dispatch, which cannot reach a derived override during
    // destruction anyway.
    if (Connected())
        TveTAKDBLayer::Close();
}

QString TveTAKDBLayer::TempFolder() {
    // $TEMP is used only when it names an existing folder; otherwise Qt's temporary path is used.
    const QString temp = qEnvironmentVariable("TEMP");
    if (!temp.isEmpty() && QFileInfo(temp).isDir())
        return temp;
    return QDir::tempPath();
}

bool TveTAKDBLayer::OpenDatabase(const QString &aFilename) {
    Close();
    const QFileInfo file(aFilename);
    // Folders are created only for a file that does not exist yet, so SQLite can create the file
    // in them.
    if (!file.exists())
        QDir().mkpath(file.absolutePath());
    fConnection->SetTemporyPath(TempFolder());
    fConnection->OpenDatabase(aFilename);
    if (!Connected())
        return false;
    try {
        fConnection->Execute(QStringLiteral("PRAGMA synchronous = NORMAL;"));
        // A negative cache_size is read by SQLite as a size in KiB, not in pages.
        fConnection->Execute(QStringLiteral("PRAGMA cache_size = -") + QString::number(cCacheKiB) +
                             QStringLiteral(";"));
    } catch (...) {
        // A project is either open with its settings or not open at all.
        fConnection->Close();
        throw;
    }
    return true;
}

void TveTAKDBLayer::Close() {
    if (Connected())
        fConnection->Close();
}

void TveTAKDBLayer::StartTransaction() {
    if (fConnection)
        fConnection->StartTransaction();
}

void TveTAKDBLayer::Commit() {
    EndTransaction(true);
}

void TveTAKDBLayer::Rollback() {
    EndTransaction(false);
}

void TveTAKDBLayer::EndTransaction(bool aCommit) {
    if (!fConnection)
        return;
    try {
        if (aCommit)
            fConnection->Commit();
        else
            fConnection->Rollback();
    } catch (...) {
        // A failed commit that left no transaction open was rolled back.
        if (!fConnection->InTransaction())
            TransactionEnded(false);
        throw;
    }
    TransactionEnded(aCommit);
}

void TveTAKDBLayer::TransactionEnded(bool) noexcept {}

std::unique_ptr<TSQLiteMemDataset> TveTAKDBLayer::RunQuery(const QString &aSQL) {
    // The empty key field means the dataset has no key.
    return std::make_unique<TSQLiteMemDataset>(nullptr, *fConnection, aSQL, QString());
}

int TveTAKDBLayer::Execute(const QString &aSQL) {
    return fConnection->Execute(aSQL);
}

void TveTAKDBLayer::EnableWaitDialog(TSQLite3Database *aConnection) {
    TSQLite3Database *target = aConnection ? aConnection : fConnection.get();
    if (!target)
        return;
    target->SetOnStartCmd(fOnStartCmd);
    target->SetOnProgressCmd(fOnProgressCmd);
    target->SetOnEndCmd(fOnEndCmd);
}

void TveTAKDBLayer::DisableWaitDialog(TSQLite3Database *aConnection) {
    TSQLite3Database *target = aConnection ? aConnection : fConnection.get();
    if (!target)
        return;
    // This clears the handler on the layer's own connection, even when another target is given.
    fConnection->SetProgressHandler(nullptr);
    target->SetOnStartCmd({});
    target->SetOnProgressCmd({});
    target->SetOnEndCmd({});
    // The user interface closes its dialog even when no statement ran.
    if (fOnEndCmd)
        fOnEndCmd(nullptr);
}
