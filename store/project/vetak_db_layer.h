#pragma once

#include "connection/sqlite3_database.h"

#include <memory>

class TSQLiteMemDataset;

// Base of one open project: owns the SQLite connection of the project file,
// opens it with the program's settings, runs statements, hands queries out as
// datasets, and hands the user interface's command events to the connection
// only between EnableWaitDialog and DisableWaitDialog.
class TveTAKDBLayer {
public:
    explicit TveTAKDBLayer(const TSQLiteApi &aApi = LinkedSQLiteApi());
    // Closes the connection. A derived class that overrides Close must call its
    // own Close in its destructor (a virtual call here reaches only this class).
    virtual ~TveTAKDBLayer();
    TveTAKDBLayer(const TveTAKDBLayer &) = delete;
    TveTAKDBLayer &operator=(const TveTAKDBLayer &) = delete;

    // The page cache of a project connection and of its sort database, KiB.
    static constexpr int cCacheKiB = 500000;

    TSQLite3Database &Connection() const { return *fConnection; }
    bool Connected() const { return fConnection && fConnection->Connected(); }
    bool CheckEnv() const { return Connected(); }

    // Closes first, creates missing folders, opens with TEMP as temporary folder,
    // then synchronous NORMAL and a cache of about 500 MB. Any failure closes
    // the connection again and passes on.
    virtual bool OpenDatabase(const QString &aFilename);
    virtual void Close();

    void StartTransaction();
    // Both tell TransactionEnded once the transaction is over, also when the
    // statement failed but SQLite ended the transaction itself.
    void Commit();
    void Rollback();

    // The whole result as a snapshot without key field; the caller owns it.
    std::unique_ptr<TSQLiteMemDataset> RunQuery(const QString &aSQL);
    int Execute(const QString &aSQL);

    // Hands the three events to aConnection (null: the layer's own connection).
    void EnableWaitDialog(TSQLite3Database *aConnection = nullptr);
    // Removes the progress handler, calls OnEndCmd with no object and clears the
    // target's events.
    void DisableWaitDialog(TSQLite3Database *aConnection = nullptr);

    // What the wait dialog tells of the running work and of its "Abbruch";
    // empty for an ordinary query.
    const QString &WaitText() const { return fWaitText; }
    void SetWaitText(const QString &aText) { fWaitText = aText; }

    const TSQLiteStartCmd &OnStartCmd() const { return fOnStartCmd; }
    void SetOnStartCmd(TSQLiteStartCmd aEvent) { fOnStartCmd = std::move(aEvent); }
    const TSQLiteProgress &OnProgressCmd() const { return fOnProgressCmd; }
    void SetOnProgressCmd(TSQLiteProgress aEvent) { fOnProgressCmd = std::move(aEvent); }
    const TSQLiteEndCmd &OnEndCmd() const { return fOnEndCmd; }
    void SetOnEndCmd(TSQLiteEndCmd aEvent) { fOnEndCmd = std::move(aEvent); }

    // The folder for temporary files: $TEMP when set and existing, else the
    // system's temporary folder.
    static QString TempFolder();

protected:
    // The transaction begun by StartTransaction is over: committed, or rolled
    // back (also by SQLite itself after a failed commit).
    virtual void TransactionEnded(bool aCommitted) noexcept;

private:
    void EndTransaction(bool aCommit);

    std::unique_ptr<TSQLite3Database> fConnection;
    TSQLiteStartCmd fOnStartCmd;
    TSQLiteProgress fOnProgressCmd;
    TSQLiteEndCmd fOnEndCmd;
    QString fWaitText;
};

// EnableWaitDialog for a scope, with aWaitText as the dialog's text;
// DisableWaitDialog also when the work raises.
class TWaitDialogScope {
public:
    explicit TWaitDialogScope(TveTAKDBLayer &aLayer, TSQLite3Database *aConnection = nullptr,
                              const QString &aWaitText = QString())
        : fLayer(aLayer), fConnection(aConnection), fOuterText(aLayer.WaitText()) {
        fLayer.SetWaitText(aWaitText);
        fLayer.EnableWaitDialog(fConnection);
    }
    ~TWaitDialogScope() {
        fLayer.SetWaitText(fOuterText);
        try {
            fLayer.DisableWaitDialog(fConnection);
        } catch (...) {
            // The end event must not turn an unwinding failure into a termination.
        }
    }
    TWaitDialogScope(const TWaitDialogScope &) = delete;
    TWaitDialogScope &operator=(const TWaitDialogScope &) = delete;

private:
    TveTAKDBLayer &fLayer;
    TSQLite3Database *fConnection;
    QString fOuterText;
};
