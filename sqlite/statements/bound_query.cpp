/*
 * Runs SQL with values bound by position instead of written into its text. RunBoundQuery prepares
 * the statement, binds the values with BindParams, steps it inside a CommandFrame that raises the
 * connection's start and end events and installs the progress handler, then types one field per
 * column and loads each row's stored values into a new dataset. ExecuteBound leaves the work to
 * TSQLite3Command. Every failed prepare, bind or step is raised through RaiseSQLite with the
 * connection's message and file name.
 */
#include "statements/bound_query.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "datasets/sqlite_mem_dataset.h"
#include "statements/sqlite3_command.h"

#include <vector>

using SQLite3Datasets::TField;
using SQLite3Datasets::TFieldType;

namespace {

// Raises the layer's exception for a failed prepare, bind or step.
[[noreturn]] void RaiseSQLite(const TSQLite3Database &aDatabase, int aCode) {
    const TSQLiteApi &api = aDatabase.Api();
    // The text for the code comes first, with a fallback text when it is empty; the connection's
    // last message goes along as detail.
    QString text = QString::fromUtf8(api.errstr(aCode)).trimmed();
    if (text.isEmpty())
        text = SQLite3Resultset::ESQLiteException::FallbackText(aCode);
    SQLite3Resultset::ESQLiteException error(text, aCode, QString::fromUtf8(api.errmsg(aDatabase.Handle())));
    error.SetFileName(aDatabase.Filename());
    throw error;
}

int ProgressCallback(void *aContext) {
    auto *db = static_cast<TSQLite3CustomObj *>(aContext)->GetDatabase();
    if (db == nullptr || !db->OnProgressCmd())
        return 0;
    try {
        // A handler returning true lets SQLite go on (0); false or an exception returns 1, which
        // interrupts the running statement.
        return db->OnProgressCmd()(db) ? 0 : 1;
    } catch (...) {
        return 1; // nothing may unwind through SQLite's frames
    }
}

// Start event and progress handler for the lifetime of one query.
class CommandFrame {
public:
    explicit CommandFrame(TSQLite3Database &aDatabase) : fDatabase(aDatabase) {
        // The start event gets no command object; the progress handler is installed only when a
        // progress event is set, but the destructor always removes it.
        if (fDatabase.OnStartCmd())
            fDatabase.OnStartCmd()(nullptr);
        if (fDatabase.OnProgressCmd())
            fDatabase.SetProgressHandler(&ProgressCallback);
    }
    ~CommandFrame() {
        fDatabase.SetProgressHandler(nullptr);
        try {
            if (fDatabase.OnEndCmd())
                fDatabase.OnEndCmd()(&fDatabase);
        } catch (...) {
            // An end handler cannot be allowed to replace the query's own failure.
        }
    }
    CommandFrame(const CommandFrame &) = delete;
    CommandFrame &operator=(const CommandFrame &) = delete;

private:
    TSQLite3Database &fDatabase;
};

TFieldType FieldTypeOf(const TSQLiteApi &aApi, sqlite3_stmt *aStmt, int aColumn) {
    const auto *declared = static_cast<const char16_t *>(aApi.column_decltype16(aStmt, aColumn));
    const QString type = declared ? QString::fromUtf16(declared).trimmed().toUpper() : QString();
    int storage = SQLITE_NULL;
    if (type.isEmpty())
        storage = aApi.column_type(aStmt, aColumn);
    // Only an undeclared column asks the storage class of the current row; a declared type decides
    // alone by its prefix, so "INTEGER" gives ftLargeint while "REAL" or "DOUBLE" fall through to
    // ftWideString.
    if (type.startsWith(u"INT") || storage == SQLITE_INTEGER)
        return SQLite3Datasets::ftLargeint;
    if (type.startsWith(u"FLOAT") || storage == SQLITE_FLOAT)
        return SQLite3Datasets::ftExtended;
    // BLOB columns too: they hold texts and numbers, as the datasets read them.
    return SQLite3Datasets::ftWideString;
}

// The value as it is stored, whatever the field's type (as the datasets read it).
QVariant ColumnValue(const TSQLiteApi &aApi, sqlite3_stmt *aStmt, int aColumn) {
    switch (aApi.column_type(aStmt, aColumn)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(aApi.column_int64(aStmt, aColumn)));
    case SQLITE_FLOAT:
        return QVariant(aApi.column_double(aStmt, aColumn));
    default:
        break;
    }
    // text16 is read before bytes16 so that the byte count is that of the UTF-16 form; half of it
    // is the QChar count.
    const void *text = aApi.column_text16(aStmt, aColumn);
    const int bytes = aApi.column_bytes16(aStmt, aColumn);
    return QVariant(text ? QString(static_cast<const QChar *>(text), bytes / 2) : QString());
}

} // namespace

void BindParams(const TSQLite3Database &aDatabase, sqlite3_stmt *aStmt, const QVariantList &aParams) {
    const TSQLiteApi &api = aDatabase.Api();
    for (int i = 0; i < aParams.size(); ++i) {
        const QVariant &value = aParams[i];
        int rc;
        // SQLite numbers parameters from 1, hence i + 1; a bool or an integer reaches bind_int64
        // through toLongLong, with true as 1.
        if (!value.isValid() || value.isNull()) {
            rc = api.bind_null(aStmt, i + 1);
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            rc = api.bind_double(aStmt, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(value.constData());
            // SQLITE_TRANSIENT makes SQLite copy the text, so the variant may go before the step;
            // the length is given in bytes.
            rc = api.bind_text16(aStmt, i + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        } else {
            rc = api.bind_int64(aStmt, i + 1, value.toLongLong());
        }
        if (rc != SQLITE_OK)
            RaiseSQLite(aDatabase, rc);
    }
}

std::unique_ptr<TSQLiteMemDataset> RunBoundQuery(TSQLite3Database &aDatabase, const QString &aSQL,
                                                 const QVariantList &aParams) {
    aDatabase.CheckConnected();
    const TSQLiteApi &api = aDatabase.Api();
    aDatabase.WriteSQLLog(aSQL);
    sqlite3_stmt *raw = nullptr;
    int rc = api.prepare16_v2(aDatabase.Handle(), aSQL.utf16(), int(aSQL.size() * 2), &raw, nullptr);
    TSQLiteStatementHandle stmt(api, raw);
    if (rc != SQLITE_OK)
        RaiseSQLite(aDatabase, rc);
    // A null statement (a text without any statement) or one without result columns, such as an
    // UPDATE, is refused before anything is bound.
    if (!stmt || api.column_count(stmt.Get()) <= 0)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Invalid resultset in \"%1\"").arg(aSQL));
    BindParams(aDatabase, stmt.Get(), aParams);

    auto result = std::make_unique<TSQLiteMemDataset>();
    // Created after the prepare and the bind, so only the steps are framed; its destructor sends
    // the end event on return and on throw alike.
    CommandFrame frame(aDatabase);
    rc = api.step(stmt.Get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        RaiseSQLite(aDatabase, rc);

    // The first row decides the type of a column without declared type.
    std::vector<int> columns;
    const int count = api.column_count(stmt.Get());
    for (int c = 0; c < count; ++c) {
        const TFieldType type = FieldTypeOf(api, stmt.Get(), c);
        const auto *name = static_cast<const char16_t *>(api.column_name16(stmt.Get(), c));
        // A text field gets size 255 and a number none; the source column is recorded for each
        // field.
        TField &field =
            result->AddField(QString::fromUtf16(name), type, type == SQLite3Datasets::ftWideString ? 255 : 0);
        field.SetSourceColumn(c);
        columns.push_back(c);
    }
    result->Open();
    // Loaded, not set: a field would turn a text kept in a number column into a number.
    result->BeginLoad();
    while (rc == SQLITE_ROW) {
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (const int column : columns)
            values.push_back(ColumnValue(api, stmt.Get(), column));
        result->AppendLoadedRecord(std::move(values));
        rc = api.step(stmt.Get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            RaiseSQLite(aDatabase, rc);
    }
    result->EndLoad();
    return result;
}

int ExecuteBound(TSQLite3Database &aDatabase, const QString &aSQL, const QVariantList &aParams) {
    TSQLite3Command command(aDatabase);
    command.Prepare(aSQL);
    // Only as many values as the statement has parameters are bound; extra values are ignored, and
    // parameters without a value stay unbound.
    for (int i = 0; i < aParams.size() && i < command.ParamCount(); ++i)
        command.GetParam(i).SetValue(aParams[i]);
    return command.Execute();
}
