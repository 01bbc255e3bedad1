#pragma once

#include "connection/sqlite3_database.h"

// One transaction on a connection: rolled back when it is left without Commit
// (a failure of the rollback itself cannot add anything to the error on its way).
class TSQLiteTransaction {
public:
    explicit TSQLiteTransaction(TSQLite3Database &aDatabase, bool aExclusive = false) : fDatabase(aDatabase) {
        if (aExclusive)
            fDatabase.Execute(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));
        else
            fDatabase.StartTransaction();
    }
    ~TSQLiteTransaction() {
        if (!fDone && fDatabase.Connected() && fDatabase.InTransaction()) {
            try {
                fDatabase.Rollback();
            } catch (...) {
            }
        }
    }
    TSQLiteTransaction(const TSQLiteTransaction &) = delete;
    TSQLiteTransaction &operator=(const TSQLiteTransaction &) = delete;

    void Commit() {
        fDatabase.Commit();
        fDone = true;
    }

private:
    TSQLite3Database &fDatabase;
    bool fDone = false;
};
