#pragma once

#include "streams/text_value_field.h"

// One export column, its value held as text. The exporters read the values
// from the dataset column the field was prepared for.
class TExportField : public TTextValueField {
public:
    // The value starts empty (aValue is not stored, as callers expect).
    explicit TExportField(const QString &aFieldname, const QString &aValue = QString());

    // The dataset column (0-based) whose values this column writes; -1 for
    // none, and such a column is not written.
    int DataColumn() const { return fDataColumn; }
    void SetDataColumn(int aColumn) { fDataColumn = aColumn; }

private:
    int fDataColumn = -1;
};
