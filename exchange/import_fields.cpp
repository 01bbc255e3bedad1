/*
 * Keeps the record's fields as owned pointers in a vector, in the order they were added. A field's
 * number is its index plus one; lookups go by 0-based index or by name without regard to case.
 */
#include "import_fields.h"

TImportField *TImportFields::AddField(const QString &aFieldname, const QString &aValue)
{
    // Numbering by FieldCount() + 1 keeps the numbers 1-based and without gaps as long as fields
    // are only appended.
    fFields.push_back(std::make_unique<TImportField>(FieldCount() + 1, aFieldname, aValue));
    return fFields.back().get();
}

void TImportFields::Clear()
{
    // Only the values are emptied, so the numbers and names stay for the next record.
    for (const auto &field : fFields)
        field->ClearData();
}

TImportField *TImportFields::GetImportField(int aIndex) const
{
    if (aIndex < 0 || aIndex >= FieldCount())
        throw EADEError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(aIndex));
    return fFields[size_t(aIndex)].get();
}

TImportField *TImportFields::FieldByName(const QString &aFieldname) const
{
    for (const auto &field : fFields)
        if (field->Fieldname().compare(aFieldname, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}
