/*
 * Constructs an export column by name; its text value starts empty.
 */
#include "streams/export_field.h"

TExportField::TExportField(const QString &aFieldname, const QString &aValue) : TTextValueField(aFieldname) {
    Q_UNUSED(aValue);
}
