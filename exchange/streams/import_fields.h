#pragma once

#include "streams/field_list.h"
#include "streams/import_field.h"

// The current record of an import stream: its fields in field-number order.
class TImportFields : public TFieldList<TImportField> {
public:
    // Appends a field numbered FieldCount() + 1 with an empty value.
    TImportField *AddField(const QString &aFieldname, const QString &aValue = QString());
    // Empties every value; the fields stay.
    void Clear();
    void Append() { Clear(); }
    void Post() {}
    TImportField *GetImportField(int aIndex) const { return GetField(aIndex); }
};
