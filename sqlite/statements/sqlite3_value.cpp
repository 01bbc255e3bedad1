/*
 * Implements a value in two roles. As a column it reads the owner's current row through SQLite's
 * column functions, and it answers NULL-like defaults whenever the result set has no row. As a
 * parameter it binds through the owner's statement and records what it bound in fBound and its
 * companion fields, so reads answer from that record instead of asking SQLite. FieldType prefers
 * the declared column type and falls back to the storage class, and SetValue uses it to choose the
 * bind. Api falls back to the linked library when the owner has no connection.
 */
#include "statements/sqlite3_value.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "statements/sqlite3_resultset.h"

namespace {

QString FromUtf16(const void *aText) {
    return aText ? QString::fromUtf16(static_cast<const char16_t *>(aText)) : QString();
}

// Bool counts as an integer, so true binds as 1.
bool IsIntegerVariant(const QVariant &aValue) {
    switch (aValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsFloatVariant(const QVariant &aValue) {
    return aValue.typeId() == QMetaType::Double || aValue.typeId() == QMetaType::Float;
}

} // namespace

TSQLite3Value::TSQLite3Value(TSQLite3CustomObj &aOwner, const QString &aName, int aIndex, bool aIsParam)
    : fOwner(aOwner), fResultset(dynamic_cast<const TSQLite3Resultset *>(&aOwner)), fFieldname(aName),
      fIndex(aIndex), fIsParam(aIsParam) {}

TSQLite3Database *TSQLite3Value::GetDatabase() const {
    return fOwner.GetDatabase();
}

sqlite3_stmt *TSQLite3Value::OwnerStatement() const {
    return static_cast<sqlite3_stmt *>(fOwner.GetHandle());
}

bool TSQLite3Value::HasRow() const {
    // After Eof or Close this is false, so reads answer 0, 0.0 or empty instead of touching a
    // finished statement.
    return !fIsParam && fResultset && fResultset->Active() && !fResultset->Eof();
}

const TSQLiteApi &TSQLite3Value::Api() const {
    const TSQLite3Database *db = GetDatabase();
    return db ? db->Api() : LinkedSQLiteApi();
}

QString TSQLite3Value::FieldTypeAsString() const {
    sqlite3_stmt *stmt = OwnerStatement();
    if (fIsParam || !stmt)
        return {};
    return FromUtf16(Api().column_decltype16(stmt, fIndex));
}

TSQLite3FieldType TSQLite3Value::FieldType() const {
    // A declared type is matched by its prefix after trimming and upper-casing. "integer" gives
    // sftInteger, but "BIGINT", "TEXT" or "DOUBLE" give sftUnknown with no fallback, and Value
    // then answers null for such a column.
    const QString declared = TrimText(FieldTypeAsString()).toUpper();
    if (!declared.isEmpty()) {
        if (declared.startsWith(QLatin1String("INT")))
            return sftInteger;
        if (declared.startsWith(QLatin1String("BLOB")))
            return sftBlob;
        if (declared.startsWith(QLatin1String("FLOAT")))
            return sftFloat;
        if (declared.startsWith(QLatin1String("NVARCHAR")) || declared.startsWith(QLatin1String("VARCHAR")))
            return sftString;
        return sftUnknown;
    }
    // With no declared type (an expression), the current row's storage class decides; without a
    // row this is SQLITE_NULL, which gives sftUnknown.
    switch (ColumnType()) {
    case SQLITE_INTEGER:
        return sftInteger;
    case SQLITE_FLOAT:
        return sftFloat;
    case SQLITE_TEXT:
        return sftString;
    case SQLITE_BLOB:
        return sftBlob;
    default:
        return sftUnknown;
    }
}

int TSQLite3Value::ColumnType() const {
    return HasRow() ? Api().column_type(OwnerStatement(), fIndex) : SQLITE_NULL;
}

qint64 TSQLite3Value::AsInteger() const {
    if (fIsParam)
        return BoundValue().toLongLong();
    return HasRow() ? Api().column_int64(OwnerStatement(), fIndex) : 0;
}

double TSQLite3Value::AsDouble() const {
    if (fIsParam)
        return BoundValue().toDouble();
    return HasRow() ? Api().column_double(OwnerStatement(), fIndex) : 0.0;
}

QString TSQLite3Value::AsString() const {
    if (fIsParam)
        return BoundValue().toString();
    return AsStringView().toString();
}

QStringView TSQLite3Value::AsStringView() const {
    if (fIsParam || !HasRow())
        return {};
    const TSQLiteApi &api = Api();
    sqlite3_stmt *stmt = OwnerStatement();
    // The text first, then its length: the length is the one of that conversion.
    const void *text = api.column_text16(stmt, fIndex);
    if (!text)
        return {};
    // column_bytes16 counts bytes, so 12 bytes are 6 characters.
    return QStringView(static_cast<const QChar *>(text), api.column_bytes16(stmt, fIndex) / 2);
}

bool TSQLite3Value::IsNull() const {
    if (fIsParam)
        return fBound == TBound::None;
    return ColumnType() == SQLITE_NULL;
}

QVariant TSQLite3Value::Value() const {
    if (IsNull())
        return {};
    if (fIsParam)
        return BoundValue();
    switch (FieldType()) {
    case sftInteger:
        return QVariant(AsInteger());
    case sftFloat:
        return QVariant(AsDouble());
    case sftString:
        return QVariant(AsString());
    default:
        return {};
    }
}

sqlite3_stmt *TSQLite3Value::BindTarget() const {
    sqlite3_stmt *stmt = OwnerStatement();
    if (!stmt)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("Statement not prepared"));
    return stmt;
}

void TSQLite3Value::SetAsInteger(qint64 aValue) {
    CheckError(Api().bind_int64(BindTarget(), fIndex, aValue));
    NoteInteger(aValue);
}

void TSQLite3Value::SetAsDouble(double aValue) {
    CheckError(Api().bind_double(BindTarget(), fIndex, aValue));
    NoteFloat(aValue);
}

void TSQLite3Value::SetAsString(const QString &aValue) {
    sqlite3_stmt *stmt = BindTarget();
    // Moving the copy into fText keeps the same character buffer, so the pointer handed to SQLite
    // stays valid for as long as fText holds it.
    QString text = aValue;
    // SQLite reads the text in place (no copy) until the next bind; fText keeps it alive.
    CheckError(
        Api().bind_text16(stmt, fIndex, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_STATIC));
    fText = std::move(text);
    fBound = TBound::Text;
}

void TSQLite3Value::SetValue(const QVariant &aValue) {
    if (!aValue.isValid() || aValue.isNull()) {
        Clear();
        return;
    }
    // For a parameter, FieldTypeAsString is empty and ColumnType is SQLITE_NULL, so this is
    // sftUnknown and the variant's own type decides. For example, int 5 binds as an integer, while
    // the text "5" binds as text.
    const TSQLite3FieldType type = FieldType();
    if (type == sftInteger || (type == sftUnknown && IsIntegerVariant(aValue)))
        SetAsInteger(aValue.toLongLong());
    else if (type == sftFloat || (type == sftUnknown && IsFloatVariant(aValue)))
        SetAsDouble(aValue.toDouble());
    else
        SetAsString(aValue.toString());
}

void TSQLite3Value::Clear() {
    // Without a statement only the record is cleared, and nothing raises.
    if (sqlite3_stmt *stmt = OwnerStatement())
        CheckError(Api().bind_null(stmt, fIndex));
    Forget();
}

void TSQLite3Value::Forget() noexcept {
    fBound = TBound::None;
    fText.clear();
}

QVariant TSQLite3Value::BoundValue() const {
    switch (fBound) {
    case TBound::Integer:
        return QVariant(fInteger);
    case TBound::Float:
        return QVariant(fFloat);
    case TBound::Text:
        return QVariant(fText);
    case TBound::StaticText:
        // The text is copied from the caller's pointer and length, so it reflects whatever those
        // characters hold now.
        return QVariant(QString(reinterpret_cast<const QChar *>(fStaticText), fStaticLength));
    default:
        return {};
    }
}
