#pragma once

#include "database/ade_database.h"

#include <functional>
#include <memory>

class TOdbcConnection;

// An "ADO:" source: an ODBC connection string through unixODBC, Access files
// through the MDBTools driver. A Jet connection string for an Access file is
// read as the MDBTools string for its file.
//
// With a progress callback a statement runs on a worker thread while this
// thread polls the callback and cancels the statement when it answers true;
// without one the program's wait dialog (WaitDialogFactory) polls in its
// place, so "Abbrechen" stops a statement while it still executes.
class TADODatabase : public TADEDatabase {
public:
    TADODatabase();
    ~TADODatabase() override;

    TADEDatabaseType DatabaseType() const override;
    bool Connected() const override { return fConnection != nullptr; }
    int ExecutionTime() const override { return fExecutionTime; }
    QString ConnectionString() const override { return fConnectionString; }
    // Without a password in the string and with aShowLoginDialog the login
    // prompt comes first; otherwise a failed first try gets one retry with the
    // prompt's user and password. A failed connect keeps ConnectionString().
    void Connect(const QString &aConnectionString, bool aShowLoginDialog) override;
    void Disconnect() override;
    void GetTables(QStringList &aList) override;
    void GetFieldnames(const QString &aTable, QStringList &aList) override;
    void GetPrimarykey(const QString &aTable, QStringList &aFields) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // Errors carry the statement after CR LF; a cancel by the callback too.
    int Execute(const QString &aSQL, const TADEIdleNotify &aIdleEvent = {}, void *aOwner = nullptr,
                void *aData = nullptr) override;
    // A cancel by the callback raises ECancelException.
    std::unique_ptr<TADEDataset> FetchQuery(const QString &aSQL, bool aIntoMemory,
                                            const TADEIdleNotify &aIdleEvent = {}, void *aOwner = nullptr,
                                            void *aData = nullptr) override;
    // The statement asks the driver for no more rows, and reading stops there.
    std::unique_ptr<TADEDataset> FetchFirst(const QString &aSQL, int aMaxRows) override;
    std::unique_ptr<TADEDataset> FetchForward(const QString &aSQL, const TADEIdleNotify &aIdleEvent = {},
                                              void *aOwner = nullptr, void *aData = nullptr) override;
    std::unique_ptr<TADEDatabase> Clone(bool aAutoConnect) override;
    QString QuoteName(const QString &aName) const override;
    // A statement with ":name" parameters; it executes, it has no result rows.
    std::unique_ptr<TADEParamSQL> CreateParamSQL() override;
    // A statement with "?" markers, the values bound in order; affected rows.
    int ExecuteBound(const QString &aSQL, const std::vector<QVariant> &aValues);

private:
    class TForwardDataset;
    TOdbcConnection &Connection() const;
    // The rows of a statement into memory, all of them when aMaxRows is 0.
    std::unique_ptr<TADEDataset> Fetch(const QString &aSQL, const std::function<bool(int)> &aStop,
                                       int aMaxRows);

    std::unique_ptr<TOdbcConnection> fConnection;
    QString fConnectionString;
    QString fQuoteChar;
    // The file of an Access connection; empty for other sources.
    QString fAccessFile;
    int fExecutionTime = 0;
};

// "Driver=MDBTools;DBQ=<path>"; a path MDBTools cannot take (with ";") is
// refused with a clear message. Connecting to a file that is missing, or that
// MDBTools cannot read as an Access database (damaged, truncated, another
// format), and reading from one fails with a message that names the file.
QString AccessConnectionString(const QString &aFilename);

// The names of the ODBC drivers unixODBC knows, for the connection-string dialog.
QStringList InstalledOdbcDrivers();

// A connected database, or nullptr when the connect left it unconnected.
// Errors of the connect pass; the object is freed first.
std::unique_ptr<TADODatabase> CreateADODatabase(const QString &aConnectionString, bool aShowLoginDialog);
