#pragma once

#include "import_export_field.h"

// One export column, its value held as text. The exporters read the values
// from the dataset column the field was prepared for.
class TExportField : public TImportExportField {
public:
    // The value starts empty (aValue is not stored, as callers expect).
    explicit TExportField(const QString &aFieldname, const QString &aValue = QString());

    QString Fieldname() const override { return fFieldname; }
    int AsInteger() const override { return TextToInteger(fData); }
    double AsFloat() const override { return TextToFloat(fData); }
    QString AsString() const override { return fData; }
    void SetAsString(const QString &aValue) { fData = aValue; }
    void SetAsInteger(int aValue) { fData = IntegerToText(aValue); }
    void SetAsFloat(double aValue) { fData = FloatToText(aValue); }

    // The dataset column (0-based) whose values this column writes; -1 for
    // none, and such a column is not written.
    int DataColumn() const { return fDataColumn; }
    void SetDataColumn(int aColumn) { fDataColumn = aColumn; }

private:
    QString fFieldname;
    QString fData;
    int fDataColumn = -1;
};
