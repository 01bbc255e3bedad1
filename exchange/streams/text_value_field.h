#pragma once

#include "streams/import_export_field.h"

// An import or export field whose value is held as text: both kinds read and
// write their values alike.
class TTextValueField : public TImportExportField {
public:
    QString Fieldname() const override { return fFieldname; }
    int AsInteger() const override { return TextToInteger(fData); }
    double AsFloat() const override { return TextToFloat(fData); }
    QString AsString() const override { return fData; }
    void SetAsString(const QString &aValue) { fData = aValue; }
    void SetAsInteger(int aValue) { fData = IntegerToText(aValue); }
    void SetAsFloat(double aValue) { fData = FloatToText(aValue); }

protected:
    explicit TTextValueField(const QString &aFieldname) : fFieldname(aFieldname) {}

    QString fFieldname;
    QString fData;
};
