/*
 * Formats numbers and times the German way. It also converts between a QDateTime and a count of
 * days from one fixed day zero, where the fraction gives the time of day.
 */
#include "text/german_format.h"

#include <cmath>

namespace {

const QDateTime &DayZero() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

constexpr double kMSecsPerDay = 86400000.0;

} // namespace

QString FormatGeneralFloat(double aValue) {
    if (aValue == 0.0 || !std::isfinite(aValue))
        return aValue == 0.0 ? QStringLiteral("0") : QString::number(aValue);
    const double magnitude = std::fabs(aValue);
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    QString text;
    if (magnitude >= 0.00001 && exponent < 15) {
        // Using 14 - exponent decimals keeps 15 significant digits. For example, 1234.5 has
        // exponent 3, prints as 1234.50000000000 and is trimmed to 1234,5.
        text = QString::number(aValue, 'f', std::max(0, 14 - exponent));
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    } else {
        // Mantissa with trailing zeros dropped, exponent without leading zeros.
        QString mantissa = QString::number(aValue, 'e', 14);
        const qsizetype e = mantissa.indexOf(u'e');
        // For example, 1e20 gives 1.00000000000000e+20, which splits into exponent 20 and mantissa
        // 1 and becomes 1E20.
        int exp = mantissa.mid(e + 1).toInt();
        mantissa.truncate(e);
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
        text = mantissa + u'E' + QString::number(exp);
    }
    text.replace(u'.', u',');
    return text;
}

QString FormatShortDateTime(const QDateTime &aTime) {
    return aTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString FormatTimeDate(const QDateTime &aTime) {
    return aTime.toString(QStringLiteral("HH:mm:ss dd.MM.yyyy"));
}

QDateTime DateTimeFromDays(double aDays) {
    const double wholeDays = std::floor(aDays);
    // floor keeps the fraction between 0 and just below 1 for negative counts too, so -0.25 is the
    // day before day zero at 18:00.
    auto msecs = static_cast<qint64>(std::llround((aDays - wholeDays) * kMSecsPerDay));
    QDate date = DayZero().date().addDays(static_cast<qint64>(wholeDays));
    // A fraction that rounds up to a whole day moves the result to midnight of the next day.
    if (msecs >= static_cast<qint64>(kMSecsPerDay)) {
        date = date.addDays(1);
        msecs = 0;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

double DaysFromDateTime(const QDateTime &aTime) {
    const qint64 days = DayZero().date().daysTo(aTime.date());
    return static_cast<double>(days) + aTime.time().msecsSinceStartOfDay() / kMSecsPerDay;
}
