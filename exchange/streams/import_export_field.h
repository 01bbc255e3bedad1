#pragma once

#include "streams/ade_base.h"

#include <QString>

// The value of one field of the current import record or one export column.
// The import and export fields keep their value as text; the conversions
// between text and numbers they share live here, so both read and write
// numbers alike (German decimal comma, no thousands separator).
class TImportExportField : public TADEBaseObject {
public:
    virtual QString Fieldname() const = 0;
    virtual int AsInteger() const = 0;
    virtual double AsFloat() const = 0;
    virtual QString AsString() const = 0;
    // The alias when one is set, else the field name.
    virtual QString AliasLabel() const;

    void SetAliasLabel(const QString &aAliasLabel) { fAliasLabel = aAliasLabel; }
    // The owner's reference for the field; not owned.
    void *UserData() const { return fUserData; }
    void SetUserData(void *aUserData) { fUserData = aUserData; }
    bool Ignore() const { return fIgnore; }
    void SetIgnore(bool aIgnore) { fIgnore = aIgnore; }
    bool ExportZeroAsNull() const { return fExportZeroAsNull; }
    void SetExportZeroAsNull(bool aExportZeroAsNull) { fExportZeroAsNull = aExportZeroAsNull; }

    // A decimal integer (leading blanks and a sign allowed), 0 when the text is none.
    static int TextToInteger(const QString &aText);
    // A number with the decimal comma, 0 when the text is none.
    static double TextToFloat(const QString &aText);
    static QString IntegerToText(int aValue);
    // General format, up to 15 significant digits, decimal comma ("1,5", "1E20").
    static QString FloatToText(double aValue);

private:
    QString fAliasLabel;
    void *fUserData = nullptr;
    bool fIgnore = false;
    bool fExportZeroAsNull = false;
};
