#pragma once

#include <QString>
#include <memory>
#include <vector>

// One mapping of a source field (numbered from 1) to a column of the address table.
class TvtImportField {
public:
    TvtImportField(int aFieldNo, QString aTableField, QString aImportField, QString aDisplayLabel)
        : fFieldNo(aFieldNo), fTableField(std::move(aTableField)), fImportField(std::move(aImportField)),
          fDisplayLabel(std::move(aDisplayLabel)) {}

    int FieldNo() const { return fFieldNo; }
    const QString &TableField() const { return fTableField; }
    const QString &ImportField() const { return fImportField; }
    const QString &DisplayLabel() const { return fDisplayLabel; }

    // Only mappings with a target and a real source field take part in an
    // import; the ignore target of the mapping frame never reaches the table.
    bool TakesPart() const {
        return !fTableField.isEmpty() && fFieldNo >= 1 &&
               fTableField.compare(QLatin1String("IGNORE"), Qt::CaseInsensitive) != 0;
    }

private:
    int fFieldNo;
    QString fTableField;
    QString fImportField;
    QString fDisplayLabel;
};

// The ordered mappings of one import; the order is the order of the insert
// statement's columns and of the company join.
class TvtImportFields {
public:
    void Clear() { fFields.clear(); }

    // Takes ownership; a null field appends nothing and returns null.
    TvtImportField *AddField(std::unique_ptr<TvtImportField> aField);
    TvtImportField *AddField(int aFieldNo, const QString &aTableField, const QString &aImportField,
                             const QString &aDisplayLabel);

    // First item whose target equals aFieldname, letters A-Z without regard to case.
    TvtImportField *FindByName(const QString &aFieldname) const;
    bool ExistsField(const QString &aFieldname) const { return FindByName(aFieldname) != nullptr; }
    // As FindByName, but raises EADEError when there is none.
    TvtImportField *FieldByName(const QString &aFieldname) const;

    int Count() const { return static_cast<int>(fFields.size()); }
    // Raises std::out_of_range for an index outside 0..Count()-1.
    TvtImportField *Items(int aIndex) const;

private:
    std::vector<std::unique_ptr<TvtImportField>> fFields;
};
