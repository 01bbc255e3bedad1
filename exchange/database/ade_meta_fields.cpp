/*
 * Owns the column descriptions of one table in the order they were added. Both Add overloads end
 * in the one that takes ownership, and lookups by name ignore case.
 */
#include "database/ade_meta_fields.h"

#include "database/ade_types.h"

TADEMetaField *TADEMetaFields::Add(const QString &aName, TFieldType aType, int aSize, bool aRequired) {
    return Add(std::make_unique<TADEMetaField>(aName, aType, aSize, aRequired));
}

TADEMetaField *TADEMetaFields::Add(std::unique_ptr<TADEMetaField> aField) {
    // A null field is not stored, and the call returns nullptr.
    if (!aField)
        return nullptr;
    fFields.push_back(std::move(aField));
    return fFields.back().get();
}

TADEMetaField *TADEMetaFields::Find(const QString &aName) const {
    for (const auto &field : fFields)
        if (field->Name().compare(aName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TADEMetaField *TADEMetaFields::FieldByName(const QString &aName) const {
    if (TADEMetaField *field = Find(aName))
        return field;
    // Thrown instead of returning nullptr, so callers of FieldByName need no null check.
    throw EADEDatabaseError(QStringLiteral("Das Feld '%1' wurde nicht gefunden").arg(aName));
}
