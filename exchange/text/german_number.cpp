/*
 * Formats integers and fixed-decimal floats through one German locale built on first use, so
 * grouping ignores the process locale.
 */
#include "text/german_number.h"

#include <QLocale>

namespace {

const QLocale &GermanLocale() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

} // namespace

QString FormatGroupedInteger(qint64 aValue) {
    return GermanLocale().toString(aValue);
}

QString FormatGroupedFloat(double aValue, int aDecimals) {
    return GermanLocale().toString(aValue, 'f', aDecimals);
}
