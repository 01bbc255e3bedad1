/*
 * Implements the alias fallback and the text and number conversions that import and export fields
 * share. Every conversion uses a German locale without group separators, so "1,5" reads as 1.5 and
 * 1.5 writes as "1,5". A text that does not convert gives 0 instead of raising.
 */
#include "streams/import_export_field.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Numbers stored as text follow German conventions whatever the process
// locale; group separators are neither written nor accepted.
const QLocale &NumberLocale() {
    static const QLocale locale = [] {
        QLocale l(QLocale::German, QLocale::Germany);
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return locale;
}

} // namespace

QString TImportExportField::AliasLabel() const {
    return fAliasLabel.isEmpty() ? Fieldname() : fAliasLabel;
}

int TImportExportField::TextToInteger(const QString &aText) {
    qsizetype i = 0;
    // Only leading spaces are skipped; a tab or a trailing blank fails the digit check and gives
    // 0.
    while (i < aText.size() && aText[i] == u' ')
        ++i;
    QStringView digits = QStringView(aText).mid(i);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return 0;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
        // The bound is INT_MAX + 1 so that "-2147483648" still fits; longer digit runs stop here
        // before qint64 could overflow.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    // A positive 2147483648 passes the loop bound and is rejected here.
    if (value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

double TImportExportField::TextToFloat(const QString &aText) {
    bool ok = false;
    // Surrounding whitespace is trimmed, and "1.234,5" fails because group separators are
    // rejected, giving 0.
    const double value = NumberLocale().toDouble(aText.trimmed(), &ok);
    return ok ? value : 0.0;
}

QString TImportExportField::IntegerToText(int aValue) {
    return QString::number(aValue);
}

QString TImportExportField::FloatToText(double aValue) {
    if (std::isnan(aValue))
        return QStringLiteral("NAN");
    if (std::isinf(aValue))
        return aValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // "%.15g" gives the digits; the old general format writes the decimal
    // comma and an exponent without "+" and leading zeros (1E20, 1E-5).
    QString text = QString::number(aValue, 'g', 15);
    // For example, 1e20 prints as "1e+20", whose "+20" becomes "E20", and 1e-5 prints as "1e-05",
    // which becomes "E-5".
    const qsizetype e = text.indexOf(u'e');
    QString exponent;
    if (e >= 0) {
        const QString raw = text.mid(e + 1);
        const bool negative = raw.startsWith(u'-');
        QString digits = raw.mid(raw.startsWith(u'-') || raw.startsWith(u'+') ? 1 : 0);
        // Leading zeros go, but at least one digit stays.
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove(0, 1);
        exponent = QStringLiteral("E") + (negative ? QStringLiteral("-") : QString()) + digits;
        text.truncate(e);
    }
    // Only the mantissa's point is localised because the exponent is cut off first, so 1.5e-7
    // becomes "1,5E-7".
    text.replace(u'.', NumberLocale().decimalPoint());
    return text + exponent;
}
