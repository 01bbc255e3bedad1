#pragma once

// Numbers as the user sees them: German grouping whatever the process locale
// ("%.0n" gives 12.345, "%.2n" gives 12.345,68).

#include <QString>
#include <QtGlobal>

QString FormatGroupedInteger(qint64 aValue);
QString FormatGroupedFloat(double aValue, int aDecimals);
