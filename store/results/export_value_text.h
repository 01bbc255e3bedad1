#pragma once

#include "streams/exchange_dataset.h"

#include <QString>
#include <QStringView>

// How the export datasets read a value of one kind as another, in one place
// for the rows read from the query and the rows copied from it.

// The digits of aValue in aBuffer, without a string made per value.
QStringView ExportIntegerText(qint64 aValue, QString &aBuffer);
QString ExportFloatText(double aValue);
qint64 ExportFloatAsInteger(double aValue);
qint64 ExportTextAsInteger(QStringView aText);
// A text field may hold a number with the German decimal comma.
double ExportTextAsFloat(QStringView aText);
// The kind a value exports as: by the storage class SQLite keeps it in
// (SQLITE_INTEGER ... SQLITE_NULL), not by its column's declared type, so a
// text in a number column stays that text. NULL keeps the column's kind.
TDatasetFieldKind StoredValueKind(int aStorageClass, TDatasetFieldKind aColumnKind);
