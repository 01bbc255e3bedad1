/*
 * Converts export values from one kind to another for both the query rows and the copied batches,
 * and picks a value's kind from its SQLite storage class.
 */
#include "results/export_value_text.h"

#include "datasets/dataset_field.h"

#include <QVariant>

#include <sqlite3.h>

#include <cmath>

QStringView ExportIntegerText(qint64 aValue, QString &aBuffer) {
    // Twenty places hold the 19 digits of the largest magnitude plus a sign. The digits fill from
    // the end, so -42 writes 2, then 4, then the minus sign.
    char16_t digits[20];
    char16_t *first = std::end(digits);
    // Unsigned, so the smallest 64-bit value has its digits too.
    quint64 rest = aValue < 0 ? 0 - static_cast<quint64>(aValue) : static_cast<quint64>(aValue);
    do {
        *--first = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (aValue < 0)
        *--first = u'-';
    aBuffer.resize(std::end(digits) - first);
    std::copy(first, std::end(digits), reinterpret_cast<char16_t *>(aBuffer.data()));
    return aBuffer;
}

QString ExportFloatText(double aValue) {
    return SQLite3Datasets::TField::ValueText(QVariant(aValue));
}

qint64 ExportFloatAsInteger(double aValue) {
    // Cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<qint64>(std::trunc(aValue));
}

qint64 ExportTextAsInteger(QStringView aText) {
    return QVariant(aText.toString()).toLongLong();
}

double ExportTextAsFloat(QStringView aText) {
    // Example: " 3,25 " trims to "3,25", becomes "3.25" and reads as 3.25.
    return aText.toString().trimmed().replace(u',', u'.').toDouble();
}

TDatasetFieldKind StoredValueKind(int aStorageClass, TDatasetFieldKind aColumnKind) {
    switch (aStorageClass) {
    case SQLITE_INTEGER:
        return TDatasetFieldKind::Integer;
    case SQLITE_FLOAT:
        return TDatasetFieldKind::Float;
    case SQLITE_NULL:
        return aColumnKind;
    default:
        // SQLITE_TEXT and SQLITE_BLOB both read as text.
        return TDatasetFieldKind::Text;
    }
}
