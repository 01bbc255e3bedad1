/*
 * Holds one record's values, one slot for each parameter of the command it was built from. The
 * setters tag a slot's kind, and the As readers convert between kinds through QVariant. Clear sets
 * every slot back to Null and drops held texts, so a record can be refilled for the next source
 * row.
 */
#include "import/import_row_values.h"

#include "statements/sqlite3_command.h"

#include <QVariant>

#include <utility>

TImportRowValues::TImportRowValues(const TSQLite3Command &aCommand) {
    fNames.reserve(std::size_t(aCommand.ParamCount()));
    for (int i = 0; i < aCommand.ParamCount(); ++i)
        fNames.push_back(aCommand.GetParam(i).Fieldname());
    // Every slot starts as Null, matching fNames one to one.
    fValues.resize(fNames.size());
}

void TImportRowValues::SetAsInteger(int aIndex, qint64 aValue) {
    TValue &value = fValues[std::size_t(aIndex)];
    value.kind = TKind::Integer;
    value.integer = aValue;
    // Drops any text left over from an earlier text value, so Clear and the caller hold no stale
    // reference.
    value.text.clear();
}

void TImportRowValues::SetAsDouble(int aIndex, double aValue) {
    TValue &value = fValues[std::size_t(aIndex)];
    value.kind = TKind::Float;
    value.real = aValue;
    value.text.clear();
}

void TImportRowValues::SetAsString(int aIndex, const QString &aValue) {
    TValue &value = fValues[std::size_t(aIndex)];
    value.kind = TKind::Text;
    // The number fields keep their old contents, and only the kind decides which one is read.
    value.text = aValue;
}

void TImportRowValues::SetAsString(int aIndex, QString &&aValue) {
    TValue &value = fValues[std::size_t(aIndex)];
    value.kind = TKind::Text;
    value.text = std::move(aValue);
}

QString TImportRowValues::AsString(int aIndex) const {
    const TValue &value = fValues[std::size_t(aIndex)];
    switch (value.kind) {
    case TKind::Text:
        return value.text;
    case TKind::Integer:
        // For example, an integer 42 reads as "42".
        return QVariant(value.integer).toString();
    case TKind::Float:
        return QVariant(value.real).toString();
    case TKind::Null:
        break;
    }
    return QString();
}

qint64 TImportRowValues::AsInteger(int aIndex) const {
    const TValue &value = fValues[std::size_t(aIndex)];
    switch (value.kind) {
    case TKind::Text:
        // A text that is not a whole number, such as "12a", converts to 0.
        return QVariant(value.text).toLongLong();
    case TKind::Integer:
        return value.integer;
    case TKind::Float:
        return QVariant(value.real).toLongLong();
    case TKind::Null:
        break;
    }
    return 0;
}

void TImportRowValues::Clear() {
    // Only a text value holds a text (the setters of numbers let theirs go).
    for (TValue &value : fValues) {
        if (value.kind == TKind::Text)
            value.text.clear();
        value.kind = TKind::Null;
    }
    // The empty-field bits belong to the record, so they are reset too.
    fEmptyFields = 0;
}
