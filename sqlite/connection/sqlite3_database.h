#pragma once

#include "connection/sqlite3_custom_obj.h"
#include "connection/sqlite_api.h"
#include "connection/sqlite_handles.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TSQLite3Resultset;
class TSQLite3StatementObj;

// One SQLite connection. Every statement passes one frame: the length check,
// the SQL log, the start event, the progress handler (only while OnProgressCmd
// is set, every IdleCounter instructions), the step and the end event.
class TSQLite3Database : public TSQLite3CustomObj {
public:
    // aApi: the SQLite functions to use; must outlive the connection.
    explicit TSQLite3Database(const TSQLiteApi &aApi = LinkedSQLiteApi());
    // Closes (finalizing every open statement of its result sets and commands)
    // and never throws.
    ~TSQLite3Database() override;

    TSQLite3Database *GetDatabase() const override;
    void *GetHandle() const override { return fHandle.Get(); }
    sqlite3 *Handle() const { return fHandle.Get(); }
    const TSQLiteApi &Api() const { return *fApi; }

    // Opens or creates the file. Raises SQLite3::ESQLiteException when SQLite
    // cannot open it; any failure leaves the connection closed. Returns true.
    bool OpenDatabase(const QString &aFilename);
    // Refuses an existing file ("Database already \"%s\" exists found!").
    bool CreateDatabase(const QString &aFilename);
    // Finalizes the open statements of this connection's result sets and
    // commands and always closes; clears Filename.
    void Close();

    // Runs one or more statements (a remainder of blanks or comments is
    // accepted); returns the rows they changed (sqlite3_total_changes difference).
    int Execute(const QString &aSQL);
    // An opened result set owned by the caller, or null when it does not open.
    std::unique_ptr<TSQLite3Resultset> RunQuery(const QString &aSQL);

    void StartTransaction();
    void Commit();
    void Rollback();
    // Whether a transaction is open (sqlite3_get_autocommit is 0).
    bool InTransaction() const;

    // Database names compared without regard to case.
    bool IsAttached(const QString &aName);
    // The path is bound as a parameter, the name quoted. Both return true.
    bool AttachDatabase(const QString &aFilename, const QString &aName);
    bool DetachDatabase(const QString &aName);

    // Appends the table names in name order.
    void GetTablenames(QStringList &aList);
    // Appends the column names of a table; their number, -1 on failure.
    int GetFieldnames(const QString &aTable, QStringList &aList);

    // Installs aCallback (context: this connection) every IdleCounter
    // instructions, or removes any handler when it is null.
    void SetProgressHandler(TSQLiteProcessHandler aCallback);

    bool EnableSQLLog() const { return fEnableSQLLog; }
    void SetEnableSQLLog(bool aValue) { fEnableSQLLog = aValue; }
    QString SQLLogFile() const { return fSQLLogFile; }
    QString TemporyPath() const { return fTemporyPath; }
    void SetTemporyPath(const QString &aPath) { fTemporyPath = aPath; }
    QString Filename() const { return fFilename; }
    int IdleCounter() const { return fIdleCounter; }

    bool Connected() const { return static_cast<bool>(fHandle); }
    qint64 LastInsertRowID() const;
    int Changes() const;
    int TotalChanges() const;
    bool ThreadSafe() const;

    const TSQLiteStartCmd &OnStartCmd() const { return fOnStartCmd; }
    void SetOnStartCmd(TSQLiteStartCmd aEvent) { fOnStartCmd = std::move(aEvent); }
    const TSQLiteProgress &OnProgressCmd() const { return fOnProgress; }
    void SetOnProgressCmd(TSQLiteProgress aEvent) { fOnProgress = std::move(aEvent); }
    const TSQLiteEndCmd &OnEndCmd() const { return fOnEndCmd; }
    void SetOnEndCmd(TSQLiteEndCmd aEvent) { fOnEndCmd = std::move(aEvent); }

    // Called at the start of every statement that runs outside a transaction
    // (before it may write) with false, and at the end of every statement
    // after which no transaction is open with whether the connection wrote
    // to its file since the start (a write transaction committed or rolled
    // back): between two such calls it writes nothing. Must not throw.
    using TStatementEdge = std::function<void(bool aWrote)>;
    void SetOnStatementEdge(TStatementEdge aEvent);

    // Appends one statement text and a line end to the SQL log while it is
    // enabled; a write failure switches the log off silently.
    void WriteSQLLog(const QString &aSQL);

    // Raises SQLite3Resultset::ESQLiteException("Database not connected") when closed.
    void CheckConnected() const;

private:
    friend class TSQLite3StatementObj;
    friend class TSQLite3Resultset;
    friend class TSQLite3Command;
    friend class TSQLite3CustomObj;

    // The statement frame shared with result sets and commands.
    void CallStartCmd(TSQLite3CustomObj *aObj);
    void CallEndCmd(TSQLite3CustomObj *aObj) noexcept(false);
    void CallEndCmdNoThrow(TSQLite3CustomObj *aObj) noexcept;
    // Registers the progress callback for aObj when OnProgressCmd is set, else
    // removes any registration.
    void RegisterProgress(TSQLite3CustomObj *aObj);
    // Ends a registration that names aObj.
    void EndProgress(const TSQLite3CustomObj *aObj) noexcept;
    static int SQLiteProgressCallback(void *aContext);

    void AddStatementObj(TSQLite3StatementObj *aObj);
    void RemoveStatementObj(TSQLite3StatementObj *aObj) noexcept;
    void CloseNoThrow() noexcept;

    const TSQLiteApi *fApi;
    bool fEnableSQLLog = false;
    QString fSQLLogFile;
    QString fTemporyPath;
    TSQLiteConnectionHandle fHandle;
    QString fFilename;
    int fIdleCounter = 78125;
    TSQLiteStartCmd fOnStartCmd;
    TSQLiteProgress fOnProgress;
    TSQLiteEndCmd fOnEndCmd;
    TStatementEdge fOnStatementEdge;
    bool fWroteSinceEdge = false;
    const TSQLite3CustomObj *fProgressOwner = nullptr;
    std::vector<TSQLite3StatementObj *> fStatementObjs;
};
