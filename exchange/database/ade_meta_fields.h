#pragma once

#include "streams/field_type.h"

#include <QString>

#include <memory>
#include <vector>

// The description of one column.
class TADEMetaField {
public:
    TADEMetaField(const QString &aName, TFieldType aType, int aSize, bool aRequired)
        : fName(aName), fSize(aSize), fFieldType(aType), fRequired(aRequired) {}
    const QString &Name() const { return fName; }
    int Size() const { return fSize; }
    TFieldType FieldType() const { return fFieldType; }
    bool Required() const { return fRequired; }

private:
    QString fName;
    int fSize;
    TFieldType fFieldType;
    bool fRequired;
};

// The columns of one table.
class TADEMetaFields {
public:
    explicit TADEMetaFields(const QString &aTable = QString()) : fTable(aTable) {}
    virtual ~TADEMetaFields() = default;

    int Count() const { return static_cast<int>(fFields.size()); }
    const QString &Table() const { return fTable; }
    TADEMetaField *GetField(int aIndex) const { return fFields.at(size_t(aIndex)).get(); }
    void Clear() { fFields.clear(); }
    virtual TADEMetaField *Add(const QString &aName, TFieldType aType, int aSize, bool aRequired);
    virtual TADEMetaField *Add(std::unique_ptr<TADEMetaField> aField);
    // The first column of that name in any case, else nullptr.
    TADEMetaField *Find(const QString &aName) const;
    // Find, else "Das Feld '%s' wurde nicht gefunden".
    TADEMetaField *FieldByName(const QString &aName) const;

private:
    std::vector<std::unique_ptr<TADEMetaField>> fFields;
    QString fTable;
};
