#include "streams/import_field.h"

#include <cstring>

TImportField::TImportField(int aFieldNo, const QString &aFieldname, const QString &)
    : TTextValueField(aFieldname), fFieldNo(aFieldNo) {}

void TImportField::AssignData(const QChar *aChars, qsizetype aLength) {
    // resize() keeps the capacity of an unshared string, so a value no
    // longer than an earlier one of this field costs no allocation.
    fData.resize(aLength);
    if (aLength > 0)
        std::memcpy(fData.data(), aChars, size_t(aLength) * sizeof(QChar));
}
