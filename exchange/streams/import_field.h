#pragma once

#include "streams/text_value_field.h"

// One value of the current import record, held as text.
class TImportField : public TTextValueField {
public:
    // The value starts empty (aValue is not stored, as callers expect).
    TImportField(int aFieldNo, const QString &aFieldname, const QString &aValue = QString());

    // Position in the record, counted from 1.
    int FieldNo() const { return fFieldNo; }

    // For the readers: the value without a copy, and filling it in place so
    // that its buffer is reused from record to record.
    const QString &Data() const { return fData; }
    void AssignData(const QChar *aChars, qsizetype aLength);
    void ClearData() { fData.truncate(0); }

private:
    int fFieldNo;
};
