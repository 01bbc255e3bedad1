#pragma once

#include <QString>

class TPVAvailableField;

// The mapping of one shown source column: the column of the preview table it
// belongs to, its name, and the chosen target (none = not assigned).
class TPVFieldDef {
public:
    TPVFieldDef(int aColumn, QString aFieldName) : fColumn(aColumn), fFieldName(std::move(aFieldName)) {}

    // The column of the preview table, from 0.
    int Column() const { return fColumn; }
    // The source field's number as the stream counts it, from 1.
    int FieldNo() const { return fColumn + 1; }
    const QString &FieldName() const { return fFieldName; }
    const TPVAvailableField *AliasField() const { return fAliasField; }
    // Readers skip a column that carries it; nothing of the program sets it.
    bool Ignore() const { return fIgnore; }
    void SetIgnore(bool aIgnore) { fIgnore = aIgnore; }

private:
    friend class TPreviewMapping; // targets change only through the mapping's rules
    int fColumn;
    QString fFieldName;
    const TPVAvailableField *fAliasField = nullptr;
    bool fIgnore = false;
};
