/*
 * Turns a cell's number format and value into the text the import shows. BuiltInNumberFormat
 * supplies the format string for an index that no FORMAT record defines. IsDateNumberFormat
 * decides from that string whether the cell is a date, and DateCellText or NumberCellText then
 * renders the value. Dates come out as day.month.year, followed by a 24-hour time when the value
 * has a fraction of a day.
 */
#include "excel/xls_number_format.h"

#include "text/german_format.h"

#include <QDate>

#include <cmath>

// Indices not listed, 0 among them, give an empty string, which IsDateNumberFormat does not take
// as a date.
QString BuiltInNumberFormat(int aIndex) {
    switch (aIndex) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?"
                              "?/?"
                              "?");
    case 14:
        return QStringLiteral("m/d/yy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        // 27 to 36 and 50 to 58 are the East Asian date formats.
        if ((aIndex >= 27 && aIndex <= 36) || (aIndex >= 50 && aIndex <= 58))
            return QStringLiteral("yyyy-mm-dd");
        return QString();
    }
}

bool IsDateNumberFormat(const QString &aFormat) {
    bool dateCode = false;
    for (qsizetype i = 0; i < aFormat.size(); ++i) {
        // Compares in lower case, so "DD.MM.YYYY" reads like "dd.mm.yyyy"; an unclosed quote or
        // bracket ends the scan.
        const char16_t c = QChar::toLower(aFormat[i].unicode());
        switch (c) {
        case u'"': {
            const qsizetype end = aFormat.indexOf(u'"', i + 1);
            i = end < 0 ? aFormat.size() : end;
            break;
        }
        case u'[': {
            // An elapsed-time section such as [h] is a time; colours and
            // conditions are not.
            const qsizetype end = aFormat.indexOf(u']', i + 1);
            const QString inner = aFormat.mid(i + 1, (end < 0 ? aFormat.size() : end) - i - 1).toLower();
            // Elapsed time only when the section is one letter, h, m or s, repeated: "[hh]" and
            // "[s]" count, "[red]" and "[>=100]" do not.
            if (!inner.isEmpty() && inner.count(inner.front()) == inner.size() &&
                QStringLiteral("hms").contains(inner.front()))
                dateCode = true;
            i = end < 0 ? aFormat.size() : end;
            break;
        }
        case u'\\':
        case u'_':
        case u'*':
            // Passes over the character after an escape, padding or fill sign, so the s in "\s" or
            // "_s" never counts.
            ++i;
            break;
        case u';':
            // The first section decides, as for a positive value.
            return dateCode;
        case u'0':
        case u'#':
        case u'?':
            // A digit placeholder settles it even after a date code: "0.00" and "yy0" are not
            // dates.
            return false;
        case u'd':
        case u'm':
        case u'y':
        case u'h':
        case u's':
            dateCode = true;
            break;
        default:
            break;
        }
    }
    return dateCode;
}

QString NumberCellText(double aValue) {
    return FormatGeneralFloat(aValue);
}

QString DateCellText(double aValue, bool a1904) {
    // Values at or above this limit, negatives, NaN and infinities fall back to the number text.
    if (!std::isfinite(aValue) || aValue < 0 || aValue >= 2958466.0)
        return NumberCellText(aValue);
    double days = std::floor(aValue);
    // A fraction below a millionth of a day, under 0.09 seconds, counts as a whole day.
    const bool wholeDay = aValue - days < 0.000001;
    qint64 seconds = wholeDay ? 0 : std::llround((aValue - days) * 86400.0);
    // Rounding can reach a full day: 1.9999999 gives 86400 seconds, so the day moves on and the
    // time prints as 00:00:00.
    if (seconds >= 86400) {
        days += 1;
        seconds = 0;
    }
    // Day 0 of the 1900 system is 30 Dec 1899 from 1 Mar 1900 on; before, the
    // system counts a 29 Feb 1900 that never was, one day too many.
    QDate date(1899, 12, 30);
    if (a1904)
        date = QDate(1904, 1, 1);
    else if (days < 61)
        date = date.addDays(1);
    date = date.addDays(static_cast<qint64>(days));
    const QString day = date.toString(QStringLiteral("dd.MM.yyyy"));
    if (wholeDay)
        return day;
    return day + QStringLiteral(" %1:%2:%3")
                     .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                     .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
