#pragma once

#include <QString>

// One target the user can choose for a source column: a column of the
// program (or the ignore or import value) and the text shown for it.
// Whether a column holds it is worked out from the mappings, never kept here.
class TPVAvailableField {
public:
    TPVAvailableField(QString aAliasField, QString aAliasLabel, bool aMultipleAssign)
        : fAliasField(std::move(aAliasField)), fAliasLabel(std::move(aAliasLabel)),
          fMultipleAssign(aMultipleAssign) {}

    const QString &AliasField() const { return fAliasField; }
    const QString &AliasLabel() const { return fAliasLabel; }
    // May be chosen for any number of columns (the ignore and import targets).
    bool MultipleAssign() const { return fMultipleAssign; }

private:
    QString fAliasField;
    QString fAliasLabel;
    bool fMultipleAssign;
};
