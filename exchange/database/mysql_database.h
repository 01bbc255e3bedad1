#pragma once

#include "database/ade_database.h"

#include <memory>

class TMySQLSession;

// A "MySQL:" source: a MariaDB or MySQL server through MariaDB Connector/C in
// its non-blocking mode (see TMySQLSession). Statements are sent unchanged:
// callers write names through QuoteName. The progress callbacks are not
// used; the wait dialog hook takes their place.
class TMySQLDatabase : public TADEDatabase {
public:
    TMySQLDatabase();
    ~TMySQLDatabase() override;

    TADEDatabaseType DatabaseType() const override { return adtMySQL; }
    bool Connected() const override { return fSession != nullptr; }
    int ExecutionTime() const override { return 0; }
    // The description this object was connected with, so that connecting
    // again with the same text can keep the connection.
    QString ConnectionString() const override { return fConnectionString; }
    const QString &Databasename() const { return fDatabasename; }
    // Reads the description (ParseMySQLDescription). With aShowLoginDialog,
    // a login the server refuses gets one retry with the login prompt.
    void Connect(const QString &aConnectionString, bool aShowLoginDialog) override;
    void Disconnect() override;
    void GetTables(QStringList &aList) override;
    void GetFieldnames(const QString &aTable, QStringList &aList) override;
    void GetPrimarykey(const QString &aTable, QStringList &aFields) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    int Execute(const QString &aSQL, const TADEIdleNotify &aIdleEvent = {}, void *aOwner = nullptr,
                void *aData = nullptr) override;
    std::unique_ptr<TADEDataset> FetchQuery(const QString &aSQL, bool aIntoMemory,
                                            const TADEIdleNotify &aIdleEvent = {}, void *aOwner = nullptr,
                                            void *aData = nullptr) override;
    std::unique_ptr<TADEDataset> FetchForward(const QString &aSQL, const TADEIdleNotify &aIdleEvent = {},
                                              void *aOwner = nullptr, void *aData = nullptr) override;
    std::unique_ptr<TADEDatabase> Clone(bool aAutoConnect) override;
    QString QuoteName(const QString &aName) const override;
    // A statement with ":name" parameters; their values reach the server as
    // escaped literals in the connection's character set.
    std::unique_ptr<TADEParamSQL> CreateParamSQL() override;
    // A value as this server's SQL writes it: NULL, a number, or an escaped string.
    QString Literal(const QVariant &aValue) const;

private:
    class TForwardDataset;
    TMySQLSession &Session() const;
    // The rows of a statement, each as its values.
    std::vector<std::vector<QString>> Rows(const QString &aSQL);

    std::unique_ptr<TMySQLSession> fSession;
    QString fDatabasename;
    QString fConnectionString;
};

// A database connected with the description (the login prompt allowed), or
// nullptr when it stayed unconnected. Errors pass; the object is freed first.
std::unique_ptr<TMySQLDatabase> CreateMySQLDatabase(const QString &aDescription);
