#include "import/number_affinity.h"

#include "results/export_value_text.h"

#include <QString>

#include <cmath>
#include <limits>

namespace {

bool IsDigit(QChar aChar) {
    return aChar >= u'0' && aChar <= u'9';
}

// SQLite's own white space around a number.
bool IsSpace(QChar aChar) {
    return aChar == u' ' || aChar == u'\t' || aChar == u'\n' || aChar == u'\v' || aChar == u'\f' ||
           aChar == u'\r';
}

// The shape SQLite reads as a number when it applies a column's affinity:
// blanks, a sign, digits with at most one point (a digit on one side at
// least), an exponent with digits, blanks. aWhole: neither point nor exponent.
bool ReadsAsNumber(QStringView aText, bool &aWhole) {
    qsizetype i = 0;
    const qsizetype n = aText.size();
    while (i < n && IsSpace(aText[i]))
        ++i;
    if (i < n && (aText[i] == u'+' || aText[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && IsDigit(aText[i]); ++i)
        ++digits;
    aWhole = true;
    if (i < n && aText[i] == u'.') {
        aWhole = false;
        for (++i; i < n && IsDigit(aText[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (aText[i] == u'e' || aText[i] == u'E')) {
        aWhole = false;
        ++i;
        if (i < n && (aText[i] == u'+' || aText[i] == u'-'))
            ++i;
        qsizetype exponent = 0;
        for (; i < n && IsDigit(aText[i]); ++i)
            ++exponent;
        if (exponent == 0)
            return false;
    }
    while (i < n && IsSpace(aText[i]))
        ++i;
    return i == n;
}

// A whole number written as SQLite writes it back: no blanks, no plus sign,
// no leading zero, no "-0", within 64 bits.
bool IsPlainInteger(QStringView aText) {
    const QStringView digits = aText.startsWith(u'-') ? aText.mid(1) : aText;
    if (digits.isEmpty() || (digits.front() == u'0' && (digits.size() > 1 || digits.size() < aText.size())))
        return false;
    for (const QChar c : digits)
        if (!IsDigit(c))
            return false;
    bool ok = false;
    (void)aText.toLongLong(&ok);
    return ok;
}

} // namespace

TColumnAffinity AffinityOfDeclaredType(QStringView aDeclared) {
    auto has = [&](const char16_t *aPart) {
        return aDeclared.contains(QStringView(aPart), Qt::CaseInsensitive);
    };
    if (has(u"INT"))
        return TColumnAffinity::Integer;
    if (has(u"CHAR") || has(u"CLOB") || has(u"TEXT"))
        return TColumnAffinity::Text;
    if (has(u"BLOB") || aDeclared.trimmed().isEmpty())
        return TColumnAffinity::Blob;
    if (has(u"REAL") || has(u"FLOA") || has(u"DOUB"))
        return TColumnAffinity::Real;
    return TColumnAffinity::Numeric;
}

bool AffinityKeepsText(QStringView aText, TColumnAffinity aAffinity) {
    if (aAffinity == TColumnAffinity::Text || aAffinity == TColumnAffinity::Blob)
        return true;
    bool whole = false;
    if (!ReadsAsNumber(aText, whole))
        return true;
    if (whole && aAffinity != TColumnAffinity::Real && IsPlainInteger(aText))
        return true;
    // A whole number of this shape outside 64 bits, a fraction, or any number
    // in a REAL column is kept as a floating-point number; one without a
    // fraction goes back to a whole number unless the column is REAL. The
    // export writes a fraction with the decimal comma, so "1.5" does not come
    // back as it was written.
    const double value = aText.trimmed().toString().toDouble();
    if (aAffinity != TColumnAffinity::Real && std::trunc(value) == value &&
        std::abs(value) < 9223372036854775807.0)
        return QString::number(qint64(value)) == aText;
    return ExportFloatText(value) == aText;
}
