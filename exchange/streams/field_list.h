#pragma once

#include "streams/ade_base.h"

#include <QString>

#include <memory>
#include <vector>

// An owning list of import or export fields in field order, looked up by
// position or by name.
template <class TField>
class TFieldList : public TADEBaseObject {
public:
    // Removes all fields.
    void ClearFieldlist() { fFields.clear(); }
    // The field at a 0-based index; raises EADEError outside the list.
    TField *GetField(int aIndex) const {
        if (aIndex < 0 || aIndex >= FieldCount())
            throw EADEError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(aIndex));
        return fFields[size_t(aIndex)].get();
    }
    // The first field of that name (without regard to case), or nullptr.
    TField *FieldByName(const QString &aFieldname) const {
        for (const auto &field : fFields)
            if (field->Fieldname().compare(aFieldname, Qt::CaseInsensitive) == 0)
                return field.get();
        return nullptr;
    }
    bool ExistsField(const QString &aFieldname) const { return FieldByName(aFieldname) != nullptr; }
    int FieldCount() const { return static_cast<int>(fFields.size()); }

protected:
    std::vector<std::unique_ptr<TField>> fFields;
};
