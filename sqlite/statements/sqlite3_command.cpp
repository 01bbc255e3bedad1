/*
 * Wraps one prepared statement with a TSQLite3Value per placeholder, created by Prepare in
 * placeholder order and reached by position or by name. Execute and ExecuteKeepingParams step the
 * statement through Step, framed by the connection's start and end events, and return the rows
 * changed. BindStatic and ExecuteIntegers bind directly through the SQLite API for repeated runs,
 * and each parameter notes what it holds, so that a later BindStatic can skip a bind whose value
 * is already in place; the paths here keep those notes in step with what SQLite holds.
 */
#include "statements/sqlite3_command.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"

#include <stdexcept>

TSQLite3Command::TSQLite3Command(TSQLite3Database &aDatabase) : TSQLite3StatementObj(aDatabase) {}

TSQLite3Command::~TSQLite3Command() {
    // The parameters go before the statement they are bound to.
    fParams.clear();
}

namespace {

QString ParamName(const char *aName, int aNumber) {
    // One leading sign is stripped, so ":id" gives "id" and "?5" gives "5"; an unnamed "?" has no
    // name and becomes "P" plus its number, "P3" for the third.
    QString name = aName ? QString::fromUtf8(aName) : QString();
    for (QChar sign : {QLatin1Char(':'), QLatin1Char('?'), QLatin1Char('@')})
        if (name.startsWith(sign))
            name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("P%1").arg(aNumber) : name;
}

} // namespace

bool TSQLite3Command::Prepare(const QString &aSQL) {
    // The old parameters are dropped before the new statement is prepared, because they belong to
    // the old one.
    fParams.clear();
    PrepareStatement(aSQL);
    if (!fStatement)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("No statement in \"%1\"").arg(aSQL));
    const TSQLiteApi &api = CheckedDatabase().Api();
    const int count = api.bind_parameter_count(fStatement.Get());
    fParams.reserve(static_cast<size_t>(count));
    // SQLite counts parameters from 1; parameter i sits at fParams[i - 1].
    for (int i = 1; i <= count; ++i)
        fParams.push_back(std::make_unique<TSQLite3Value>(
            *this, ParamName(api.bind_parameter_name(fStatement.Get(), i), i), i, true));
    return true;
}

TSQLite3Value *TSQLite3Command::ParamByName(const QString &aName) const {
    for (const auto &param : fParams)
        if (param->Fieldname().compare(aName, Qt::CaseInsensitive) == 0)
            return param.get();
    return nullptr;
}

TSQLite3Value &TSQLite3Command::GetParam(int aIndex) const {
    if (aIndex < 0 || aIndex >= ParamCount())
        throw std::out_of_range(QStringLiteral("Parameter index %1 out of range").arg(aIndex).toStdString());
    return *fParams[static_cast<size_t>(aIndex)];
}

void TSQLite3Command::BindStatic(int aFirst, const TSQLite3StaticValue *aValues, int aCount) {
    if (!fStatement)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Statement not prepared"));
    // For example aFirst 2 with aCount 3 fills parameters 2 to 4 and needs at least five
    // parameters.
    if (aFirst < 0 || aCount < 0 || aFirst + aCount > ParamCount())
        throw std::out_of_range(QStringLiteral("Parameters %1 to %2 out of range")
                                    .arg(aFirst)
                                    .arg(aFirst + aCount - 1)
                                    .toStdString());
    // A null pointer would bind NULL instead of an empty text.
    static const char16_t empty[1] = {0};
    const TSQLiteApi &api = CheckedDatabase().Api();
    sqlite3_stmt *stmt = fStatement.Get();
    for (int i = 0; i < aCount; ++i) {
        const TSQLite3StaticValue &value = aValues[i];
        TSQLite3Value &param = *fParams[std::size_t(aFirst + i)];
        // Rows of an import repeat many values (NULL, the import's numbers,
        // empty texts); each bind call costs as much as writing the value.
        if (param.HoldsUnchanged(value, empty))
            continue;
        const int index = aFirst + i + 1;
        int rc = SQLITE_OK;
        switch (value.kind) {
        case TSQLite3StaticValue::TKind::Null:
            rc = api.bind_null(stmt, index);
            param.Forget();
            break;
        case TSQLite3StaticValue::TKind::Integer:
            rc = api.bind_int64(stmt, index, value.integer);
            param.NoteInteger(value.integer);
            break;
        case TSQLite3StaticValue::TKind::Float:
            rc = api.bind_double(stmt, index, value.real);
            param.NoteFloat(value.real);
            break;
        case TSQLite3StaticValue::TKind::Text: {
            // With SQLITE_STATIC SQLite keeps the pointer without copying, so each text must stay
            // valid until that parameter is bound again or the statement is finalized.
            const char16_t *text = value.length > 0 ? value.text : empty;
            rc = api.bind_text16(stmt, index, text, value.length * 2, SQLITE_STATIC);
            param.NoteStaticText(text, value.length);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            // The note is dropped on failure so that the next call binds this parameter again.
            param.NoteUnknown();
            CheckError(rc);
        }
    }
}

int TSQLite3Command::Execute() {
    return Step(true);
}

int TSQLite3Command::ExecuteKeepingParams() {
    // Keeps the bindings, so the next run only needs to set the values that change.
    return Step(false);
}

int TSQLite3Command::Step(bool aClearParams) {
    if (!fStatement)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Statement not prepared"));
    TSQLite3Database &db = CheckedDatabase();
    // The result is the growth of the connection's total change count across the step.
    const int before = db.TotalChanges();
    int result = 0;
    try {
        // The start event is inside the try, so even a failure in it reaches the end event before
        // being rethrown.
        db.CallStartCmd(this);
        db.RegisterProgress(this);
        const int rc = db.Api().step(fStatement.Get());
        if (rc != SQLITE_DONE)
            CheckError(rc);
        result = db.TotalChanges() - before;
        // Reset readies the statement for the next run; the bindings survive it unless they are
        // cleared below.
        db.Api().reset(fStatement.Get());
        if (aClearParams) {
            // One call sets every parameter to NULL.
            CheckError(db.Api().clear_bindings(fStatement.Get()));
            // The notes are forgotten together with the bindings, so BindStatic binds every value
            // again.
            for (const auto &param : fParams)
                param->Forget();
        }
    } catch (...) {
        db.CallEndCmdNoThrow(this);
        throw;
    }
    db.CallEndCmd(this);
    return result;
}

void TSQLite3Command::ExecuteIntegers(std::initializer_list<std::int64_t> aValues) {
    if (!fStatement)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Statement not prepared"));
    if (aValues.size() != fParams.size())
        throw std::invalid_argument(QStringLiteral("%1 values for %2 parameters")
                                        .arg(aValues.size())
                                        .arg(fParams.size())
                                        .toStdString());
    const TSQLiteApi &api = CheckedDatabase().Api();
    sqlite3_stmt *statement = fStatement.Get();
    int index = 0;
    for (const std::int64_t value : aValues) {
        // Kept in step with SQLite, so that BindStatic may skip what is bound.
        TSQLite3Value &param = *fParams[std::size_t(index++)];
        const int rc = api.bind_int64(statement, index, value);
        if (rc != SQLITE_OK) {
            param.NoteUnknown();
            CheckError(rc);
        }
        param.NoteInteger(value);
    }
    // This path sends no start or end event, installs no progress handler and returns no change
    // count.
    const int rc = api.step(statement);
    if (rc != SQLITE_DONE) {
        // The message is taken before the reset, which readies the statement again.
        try {
            CheckError(rc);
        } catch (...) {
            api.reset(statement);
            throw;
        }
    }
    api.reset(statement);
}

int TSQLite3Command::Execute(const QVariantList &aValues) {
    for (int p = 0; p < aValues.size(); ++p) {
        const QVariant &value = aValues.at(p);
        // Only integer and floating types are set; a text, an invalid value or any other kind
        // leaves the parameter as it is, and an integer or float past the last parameter makes
        // GetParam throw.
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            GetParam(p).SetAsInteger(value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            GetParam(p).SetAsDouble(value.toDouble());
            break;
        default:
            break; // any other kind leaves the parameter as it is
        }
    }
    return Execute();
}
