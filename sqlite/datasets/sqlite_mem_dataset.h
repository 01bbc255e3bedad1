#pragma once

#include "datasets/mem_dataset.h"

#include <QVariantList>

#include <memory>

class TSQLite3Database;

// The whole result of a query in memory. Made for a bare table name (no blank,
// or enclosed in square brackets) with a key field, it writes the records the
// caller inserts, edits or deletes back to that table, always with bound
// parameters and only the fields changed in that edit. Everything else is a
// snapshot whose changes stay in memory.
class TSQLiteMemDataset : public SQLite3Datasets::TMemDataset {
    Q_OBJECT

public:
    // Loads aSQL (a query or a bare table name); SQLite failures pass to the
    // caller. aDatabase must outlive the dataset when it writes back.
    TSQLiteMemDataset(QObject *aOwner, TSQLite3Database &aDatabase, const QString &aSQL,
                      const QString &aKeyField = {});
    // An empty dataset without connection (fields added by hand, or AssignFrom).
    explicit TSQLiteMemDataset(QObject *aOwner = nullptr);
    ~TSQLiteMemDataset() override;

    // Kept for its callers: inserts are bound as parameters either way.
    bool UsePrepared() const { return fUsePrepared; }
    void SetUsePrepared(bool aValue) { fUsePrepared = aValue; }
    TSQLite3Database *Database() const { return fDatabase; }
    // The table written to (as given, brackets included); empty for a query.
    QString Tablename() const { return fTablename; }
    QString KeyField() const { return fKeyField; }
    // Both a table and a key field are set.
    bool WritesBack() const;

    // Whether a trimmed text is a bare table name: no blank, or "[...]".
    static bool IsTableName(const QString &aText);

protected:
    // Loads its rows itself, each value kept as stored.
    friend std::unique_ptr<TSQLiteMemDataset> RunBoundQuery(TSQLite3Database &aDatabase, const QString &aSQL,
                                                            const QVariantList &aParams);

    void WriteInsert() override;
    void WriteUpdate() override;
    void WriteDelete() override;

private:
    // Runs a write statement with the values bound in order; rows changed.
    int RunWrite(const QString &aSQL, const QList<QVariant> &aValues);
    SQLite3Datasets::TField &Key() const;

    bool fUsePrepared = false;
    TSQLite3Database *fDatabase = nullptr;
    QString fTablename;
    QString fKeyField;
};
