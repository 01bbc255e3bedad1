#pragma once

#include "database/ade_dataset.h"
#include "database/ade_meta_fields.h"
#include "database/ade_params.h"
#include "database/ade_types.h"
#include "streams/ade_idle_notify.h"

#include <QString>
#include <QStringList>

#include <memory>

// The connection to one external database (an ODBC source, an Access file or
// a MySQL server). One command runs at a time: while one runs, or while a
// result read in one pass is open, every further command is refused with
// BusyMessage(). Results returned by FetchQuery and FetchForward belong to
// the caller; one still open when the database goes away is detached.
// Operations a source does not provide raise EADEError.
class TADEDatabase {
public:
    TADEDatabase() = default;
    TADEDatabase(const TADEDatabase &) = delete;
    TADEDatabase &operator=(const TADEDatabase &) = delete;
    virtual ~TADEDatabase();

    TADECursorLocation CursorLocation() const { return fCursorLocation; }
    void SetCursorLocation(TADECursorLocation aLocation) { fCursorLocation = aLocation; }

    bool Locked() const { return fLocked > 0 || fForward; }
    virtual TADEDatabaseType DatabaseType() const;
    virtual bool Connected() const;
    // Milliseconds of the last timed command.
    virtual int ExecutionTime() const;
    // The string of the last successful Connect (with its password: Clone
    // needs it); show it only through RemovePassword.
    virtual QString ConnectionString() const;
    virtual void Connect(const QString &aConnectionString, bool aShowLoginDialog);
    virtual void Disconnect();
    virtual void EnableWaitDialog(void *) {}
    virtual void DisableWaitDialog() {}
    // The user's tables and views of the connected catalogue.
    virtual void GetTables(QStringList &aList);
    virtual void GetFieldnames(const QString &aTable, QStringList &aList);
    // The columns of a table, read from a query that returns no rows.
    virtual void GetFieldTypes(const QString &aTable, TADEMetaFields &aFields);
    // Appends the key columns (the list is not cleared).
    virtual void GetPrimarykey(const QString &aTable, QStringList &aFields);
    virtual void StartTransaction();
    virtual void Commit();
    virtual void Rollback();
    virtual std::unique_ptr<TADEParamSQL> CreateParamSQL();
    // A statement without result rows; the number of affected rows.
    virtual int Execute(const QString &aSQL, const TADEIdleNotify &aIdleEvent = {}, void *aOwner = nullptr,
                        void *aData = nullptr);
    virtual std::unique_ptr<TADEDataset> OpenAsTable(const QString &aTablename, const QString &aIndexname,
                                                     bool aIntoMemory, const TADEIdleNotify &aIdleEvent = {},
                                                     void *aOwner = nullptr, void *aData = nullptr);
    // All rows of a query, movable both ways.
    virtual std::unique_ptr<TADEDataset> FetchQuery(const QString &aSQL, bool aIntoMemory,
                                                    const TADEIdleNotify &aIdleEvent = {},
                                                    void *aOwner = nullptr, void *aData = nullptr);
    // At most aMaxRows rows from the start of a query, movable both ways;
    // what lies beyond them is neither fetched nor kept where the source can
    // stop early. Here: FetchQuery, for sources whose statements say it.
    virtual std::unique_ptr<TADEDataset> FetchFirst(const QString &aSQL, int aMaxRows);
    // The rows of a query for one pass forward; the database stays busy
    // until the result is freed.
    virtual std::unique_ptr<TADEDataset> FetchForward(const QString &aSQL,
                                                      const TADEIdleNotify &aIdleEvent = {},
                                                      void *aOwner = nullptr, void *aData = nullptr);
    // A new unconnected object of the same kind; with aAutoConnect connected
    // with ConnectionString(), the login dialog allowed.
    virtual std::unique_ptr<TADEDatabase> Clone(bool aAutoConnect);
    // A table or column name as this source's SQL writes it.
    virtual QString QuoteName(const QString &aName) const;

    // Called by a result read in one pass when it is freed.
    void ForwardClosed(const TADEDataset *aDataset);

protected:
    // Holds the database busy for one command; refuses when it already is.
    class TCommandLock {
    public:
        explicit TCommandLock(TADEDatabase &aDatabase);
        ~TCommandLock() { --fDatabase.fLocked; }
        TCommandLock(const TCommandLock &) = delete;
        TCommandLock &operator=(const TCommandLock &) = delete;

    private:
        TADEDatabase &fDatabase;
    };

    // Refuses with BusyMessage() while busy.
    void CheckNotBusy() const;
    // The result now holds the database until ForwardClosed.
    void SetForward(TADEDataset *aDataset) { fForward = aDataset; }
    // Lets an open forward result go (before the connection closes).
    void DetachForward();

private:
    TADECursorLocation fCursorLocation = aclServer;
    int fLocked = 0;
    TADEDataset *fForward = nullptr; // not owned
};
