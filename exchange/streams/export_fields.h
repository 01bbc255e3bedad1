#pragma once

#include "streams/export_field.h"
#include "streams/field_list.h"

// The export columns in column order.
class TExportFields : public TFieldList<TExportField> {
public:
    TExportField *AddField(const QString &aFieldname, const QString &aValue = QString());
    // Empties every value; the fields stay.
    void Clear();
    TExportField *GetExportField(int aIndex) const { return GetField(aIndex); }
};
