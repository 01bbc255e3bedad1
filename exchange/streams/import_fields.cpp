/*
 * Keeps the fields of the current import record, numbering each new one after the last, and
 * empties only their values between records.
 */
#include "streams/import_fields.h"

TImportField *TImportFields::AddField(const QString &aFieldname, const QString &aValue) {
    fFields.push_back(std::make_unique<TImportField>(FieldCount() + 1, aFieldname, aValue));
    return fFields.back().get();
}

void TImportFields::Clear() {
    for (const auto &field : fFields)
        field->ClearData();
}
