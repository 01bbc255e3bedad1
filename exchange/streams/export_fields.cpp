/*
 * Appends owned export columns in order and clears their values while keeping the columns.
 */
#include "streams/export_fields.h"

TExportField *TExportFields::AddField(const QString &aFieldname, const QString &aValue) {
    fFields.push_back(std::make_unique<TExportField>(aFieldname, aValue));
    return fFields.back().get();
}

void TExportFields::Clear() {
    for (const auto &field : fFields)
        field->SetAsString(QString());
}
