#pragma once

#include "import_field.h"

#include <memory>
#include <vector>

// The current record of an import stream: its fields in field-number order.
class TImportFields : public TADEBaseObject {
public:
    // Appends a field numbered FieldCount() + 1 with an empty value.
    TImportField *AddField(const QString &aFieldname, const QString &aValue = QString());
    // Removes all fields.
    void ClearFieldlist() { fFields.clear(); }
    // Empties every value; the fields stay.
    void Clear();
    void Append() { Clear(); }
    void Post() {}
    // The field at a 0-based index; raises EADEError outside the list.
    TImportField *GetImportField(int aIndex) const;
    // The first field of that name (without regard to case), or nullptr.
    TImportField *FieldByName(const QString &aFieldname) const;
    bool ExistsField(const QString &aFieldname) const { return FieldByName(aFieldname) != nullptr; }
    int FieldCount() const { return static_cast<int>(fFields.size()); }

private:
    std::vector<std::unique_ptr<TImportField>> fFields;
};
