/*
 * Implements the MySQL source on top of TMySQLSession. Every statement takes the command lock and
 * goes through Session().Query. Its rows are then read in one of two ways: all at once through
 * StoreResult (for Rows, Execute and FetchQuery), or one by one from the server through UseResult
 * (for FetchForward). A forward dataset registered with SetForward keeps its result open on the
 * connection, so Connect, Disconnect and the destructor detach it first. Parameter statements are
 * built by splicing escaped literals between parsed SQL segments, so the server only receives
 * plain statement text.
 */
#include "database/mysql_database.h"

#include "database/ade_bound_param_sql.h"
#include "database/ade_forward_dataset.h"
#include "database/database_prompts.h"
#include "database/mysql_session.h"
#include "database/sql_names.h"

#include <errmsg.h>
#include <mysqld_error.h>

// A result read in one pass straight from the server.
class TMySQLDatabase::TForwardDataset : public TADEForwardDataset {
public:
    // Column metadata is read before the first row. If fetching that row throws, the result is
    // released here, because the destructor of an object whose constructor throws never runs.
    TForwardDataset(TMySQLDatabase &aDatabase, MYSQL_RES *aResult)
        : TADEForwardDataset(aDatabase), fSession(&aDatabase.Session()), fResult(aResult) {
        TMySQLSession::ReadColumns(fResult, fColumns);
        try {
            ReadFirst();
        } catch (...) {
            Release();
            throw;
        }
    }
    // A destructor must not throw, so a failure while the remaining rows are drained is swallowed.
    ~TForwardDataset() override {
        try {
            Release();
        } catch (...) {
            // The connection broke while the rest was read; nothing to keep.
        }
    }

protected:
    // Returns false both after the last row and once the result has been released. ReadRow refills
    // fValues in place.
    bool FetchRow() override {
        MYSQL_ROW row = fResult ? fSession->FetchRow(fResult) : nullptr;
        if (!row)
            return false;
        TMySQLSession::ReadRow(fResult, row, fColumns, fValues);
        return true;
    }
    // Reads what the server still sends, so the connection takes statements again.
    void Release() override {
        // fResult is cleared before the free, so a second call (from the destructor after a failed
        // constructor, for example) does nothing.
        if (MYSQL_RES *result = fResult) {
            fResult = nullptr;
            fSession->FreeResult(result);
        }
    }

private:
    TMySQLSession *fSession; // the database's; outlives the result until Detach
    // Owned here until Release; nullptr once freed.
    MYSQL_RES *fResult;
};

TMySQLDatabase::TMySQLDatabase() = default;

// Detaches any registered forward dataset while fSession still exists, because members are
// destroyed only after this body runs.
TMySQLDatabase::~TMySQLDatabase() {
    DetachForward();
}

// Every command path passes through here, so an unconnected database raises a database error
// instead of dereferencing nullptr.
TMySQLSession &TMySQLDatabase::Session() const {
    if (!fSession)
        throw EADEDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return *fSession;
}

// The old connection, name and string are cleared first, so a failed connect leaves the object
// unconnected with both strings empty.
void TMySQLDatabase::Connect(const QString &aConnectionString, bool aShowLoginDialog) {
    CheckNotBusy();
    Disconnect();
    fDatabasename.clear();
    fConnectionString.clear();
    TMySQLParams params = ParseMySQLDescription(aConnectionString);
    auto session = std::make_unique<TMySQLSession>();
    try {
        session->Connect(params);
    } catch (const EADEDatabaseError &) {
        const TLoginPrompt &prompt = LoginPrompt();
        // Only an access-denied refusal, with the dialog allowed and a prompt set, leads to a
        // retry; any other failure rethrows the first error unchanged.
        if (!aShowLoginDialog || !prompt || session->ErrorNumber() != ER_ACCESS_DENIED_ERROR)
            throw;
        // The refused password is not prefilled. Cancelling the prompt rethrows the original
        // access-denied error.
        params.Password.clear();
        if (!prompt(QStringLiteral("Datenbankanmeldung"), params.User, params.Password))
            throw;
        // A fresh session for the single retry; an error from this attempt propagates without
        // another prompt.
        session = std::make_unique<TMySQLSession>();
        session->Connect(params);
    }
    // The session, connection string and database name are stored only after a successful connect.
    fSession = std::move(session);
    fConnectionString = aConnectionString;
    fDatabasename = params.Database;
}

void TMySQLDatabase::Disconnect() {
    DetachForward();
    fSession.reset();
}

// Returns an empty list for statements without a result set. A NULL value arrives as an empty
// string, as ReadRow produces it.
std::vector<std::vector<QString>> TMySQLDatabase::Rows(const QString &aSQL) {
    TCommandLock lock(*this);
    Session().Query(aSQL);
    TMySQLStoredResult result(Session().StoreResult());
    std::vector<std::vector<QString>> rows;
    if (!result)
        return rows;
    std::vector<TADEColumn> columns;
    TMySQLSession::ReadColumns(result.get(), columns);
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        rows.emplace_back();
        TMySQLSession::ReadRow(result.get(), row, columns, rows.back());
    }
    return rows;
}

// Each row holds the name and the table type; only base tables and views are kept.
void TMySQLDatabase::GetTables(QStringList &aList) {
    aList.clear();
    for (const auto &row : Rows(QStringLiteral("SHOW FULL TABLES")))
        if (row.size() > 1 && (row[1] == QLatin1String("BASE TABLE") || row[1] == QLatin1String("VIEW")))
            aList << row[0];
}

void TMySQLDatabase::GetFieldnames(const QString &aTable, QStringList &aList) {
    aList.clear();
    for (const auto &row : Rows(QStringLiteral("SHOW COLUMNS FROM ") + QuoteName(aTable)))
        aList << row.at(0);
}

// aFields is appended to and not cleared first.
void TMySQLDatabase::GetPrimarykey(const QString &aTable, QStringList &aFields) {
    // Key_name in column 3, Column_name in column 5, in key order.
    for (const auto &row : Rows(QStringLiteral("SHOW KEYS FROM ") + QuoteName(aTable)))
        if (row.size() > 4 && row[2] == QLatin1String("PRIMARY"))
            aFields << row[4];
}

void TMySQLDatabase::StartTransaction() {
    Execute(QStringLiteral("START TRANSACTION"));
}

void TMySQLDatabase::Commit() {
    Execute(QStringLiteral("COMMIT"));
}

void TMySQLDatabase::Rollback() {
    Execute(QStringLiteral("ROLLBACK"));
}

// The progress arguments are ignored. A statement that returns rows still has them read and
// discarded, so the connection can take the next statement.
int TMySQLDatabase::Execute(const QString &aSQL, const TADEIdleNotify &, void *, void *) {
    TCommandLock lock(*this);
    Session().Query(aSQL);
    if (Session().FieldCount() > 0)
        TMySQLStoredResult(Session().StoreResult());
    return int(Session().AffectedRows());
}

// aIntoMemory is ignored, and the rows are always buffered. The dataset is placed on its first
// row, so Eof is already true for an empty result or for a statement without one.
std::unique_ptr<TADEDataset> TMySQLDatabase::FetchQuery(const QString &aSQL, bool, const TADEIdleNotify &,
                                                        void *, void *) {
    TCommandLock lock(*this);
    Session().Query(aSQL);
    TMySQLStoredResult result(Session().StoreResult());
    auto dataset = std::make_unique<TADEBufferedDataset>();
    if (result) {
        std::vector<TADEColumn> columns;
        TMySQLSession::ReadColumns(result.get(), columns);
        for (const TADEColumn &column : columns)
            dataset->AddColumn(column);
        while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
            std::vector<QString> values;
            TMySQLSession::ReadRow(result.get(), row, columns, values);
            dataset->AppendRow(std::move(values));
        }
    }
    dataset->First();
    return dataset;
}

// The lock is held only while the statement is sent and the result is opened. After that, the
// registered dataset keeps reading rows from the server as the caller moves through it. A
// statement without rows is an error here, not an empty dataset.
std::unique_ptr<TADEDataset> TMySQLDatabase::FetchForward(const QString &aSQL, const TADEIdleNotify &, void *,
                                                          void *) {
    std::unique_ptr<TForwardDataset> dataset;
    {
        TCommandLock lock(*this);
        Session().Query(aSQL);
        MYSQL_RES *result = Session().UseResult();
        if (!result)
            throw EADEDatabaseError(QStringLiteral("Die Anweisung liefert keine Datensätze."));
        dataset = std::make_unique<TForwardDataset>(*this, result);
    }
    SetForward(dataset.get());
    return dataset;
}

namespace {

class TMySQLParamSQL : public TADEBoundParamSQL {
public:
    explicit TMySQLParamSQL(TMySQLDatabase *aDatabase) : TADEBoundParamSQL(aDatabase), fDatabase(aDatabase) {}
    TADEDataset *Dataset() override { return fDataset.get(); }
    // True when the query has a row.
    bool Open() override {
        // The old dataset is freed before the new query, so only one is held at a time.
        fDataset.reset();
        fDataset = fDatabase->FetchQuery(Statement(), true);
        return !fDataset->Eof();
    }
    int Execute() override { return fDatabase->Execute(Statement()); }

private:
    // Segments has one more entry than there are marker values. For example, the segments "SELECT
    // * FROM t WHERE a=", " AND b=" and "" with the values 5 and "x" give "SELECT * FROM t WHERE
    // a=5 AND b='x'".
    QString Statement() const {
        const std::vector<QVariant> values = MarkerValues();
        QString sql = Parsed().Segments.at(0);
        for (size_t i = 0; i < values.size(); ++i)
            sql += fDatabase->Literal(values[i]) + Parsed().Segments.at(qsizetype(i) + 1);
        return sql;
    }

    TMySQLDatabase *fDatabase;
    std::unique_ptr<TADEDataset> fDataset;
};

} // namespace

std::unique_ptr<TADEParamSQL> TMySQLDatabase::CreateParamSQL() {
    return std::make_unique<TMySQLParamSQL>(this);
}

// Booleans become 1 or 0 and integers become their digits. Floating values are written with 17
// significant digits, so a double reads back unchanged. Every other type, dates included, is
// escaped as text by the session, which therefore needs a connection.
QString TMySQLDatabase::Literal(const QVariant &aValue) const {
    if (aValue.isNull())
        return QStringLiteral("NULL");
    switch (aValue.typeId()) {
    case QMetaType::Bool:
        return aValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return aValue.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(aValue.toDouble(), 'g', 17);
    default:
        return Session().Literal(aValue.toString());
    }
}

// The clone connects from the stored description, not from the prompted login, so a login that was
// typed into the dialog is asked for again.
std::unique_ptr<TADEDatabase> TMySQLDatabase::Clone(bool aAutoConnect) {
    auto clone = std::make_unique<TMySQLDatabase>();
    if (aAutoConnect)
        clone->Connect(fConnectionString, true);
    return clone;
}

QString TMySQLDatabase::QuoteName(const QString &aName) const {
    return QuoteMySQLName(aName);
}

// Connect errors propagate; the unique_ptr frees the object on the way out.
std::unique_ptr<TMySQLDatabase> CreateMySQLDatabase(const QString &aDescription) {
    auto database = std::make_unique<TMySQLDatabase>();
    database->Connect(aDescription, true);
    if (!database->Connected())
        return nullptr;
    return database;
}
