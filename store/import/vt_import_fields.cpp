/*
 * Owns the ordered import mappings, appends to them and looks them up by target column or by
 * position. Every pointer it hands out stays owned by the list and lives until Clear or the list's
 * destruction.
 */
#include "import/vt_import_fields.h"

#include "project/ascii_text.h"
#include "streams/ade_base.h"

#include <stdexcept>

TvtImportField *TvtImportFields::AddField(std::unique_ptr<TvtImportField> aField) {
    if (!aField)
        return nullptr;
    fFields.push_back(std::move(aField));
    return fFields.back().get();
}

// Builds the mapping and passes it to the owning overload, so it returns the stored pointer.
TvtImportField *TvtImportFields::AddField(int aFieldNo, const QString &aTableField,
                                          const QString &aImportField, const QString &aDisplayLabel) {
    return AddField(std::make_unique<TvtImportField>(aFieldNo, aTableField, aImportField, aDisplayLabel));
}

// A linear scan, so when two mappings share a target the one added first is found.
TvtImportField *TvtImportFields::FindByName(const QString &aFieldname) const {
    for (const auto &field : fFields) {
        if (SameTextAscii(field->TableField(), aFieldname))
            return field.get();
    }
    return nullptr;
}

TvtImportField *TvtImportFields::FieldByName(const QString &aFieldname) const {
    if (TvtImportField *field = FindByName(aFieldname))
        return field;
    throw EADEError(QStringLiteral("TvtImportFields:Fieldname \"%1\" not found!").arg(aFieldname));
}

TvtImportField *TvtImportFields::Items(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        throw std::out_of_range("TvtImportFields: list index out of bounds");
    return fFields[static_cast<size_t>(aIndex)].get();
}
