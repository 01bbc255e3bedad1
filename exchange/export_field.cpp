/*
 * Builds an export field that keeps its name; the value starts empty.
 */
#include "export_field.h"

TExportField::TExportField(const QString &aFieldname, const QString &aValue) : fFieldname(aFieldname)
{
    Q_UNUSED(aValue);
}
