/*
 * Turns names taken from data into SQL identifiers and catalogue patterns. Identifiers are wrapped
 * in a quote character with inner quotes doubled, or refused where the driver quotes nothing and
 * the name is not plain. Patterns get "_", "%" and the escape escaped.
 */
#include "database/sql_names.h"

#include "database/ade_types.h"

namespace {

// With quote " the name a"b becomes "a""b".
QString Quoted(const QString &aName, const QString &aQuote) {
    QString name = aName;
    return aQuote + name.replace(aQuote, aQuote + aQuote) + aQuote;
}

// Only letters, digits and "_" are allowed, with no leading digit; an empty name fails.
// isLetterOrNumber also accepts letters such as "ü".
bool IsPlainName(const QString &aName) {
    if (aName.isEmpty() || aName.at(0).isDigit())
        return false;
    for (QChar c : aName)
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    return true;
}

} // namespace

QString QuoteOdbcName(const QString &aName, const QString &aQuoteChar) {
    // A quote reported as a blank trims to empty and means no quoting.
    const QString quote = aQuoteChar.trimmed();
    if (!quote.isEmpty())
        return Quoted(aName, quote);
    if (!IsPlainName(aName))
        throw EADEDatabaseError(
            QStringLiteral("Der Name \"%1\" kann in dieser Datenbank nicht verwendet werden.").arg(aName));
    return aName;
}

QString QuoteMySQLName(const QString &aName) {
    return Quoted(aName, QStringLiteral("`"));
}

QString EscapeOdbcPattern(const QString &aName, const QString &aEscape) {
    if (aEscape.isEmpty())
        return aName;
    QString result;
    result.reserve(aName.size() + 4);
    for (QChar c : aName) {
        // With escape "\", my_tab becomes my\_tab. An escape longer than one character never
        // equals QString(c), so then only "_" and "%" are escaped.
        if (c == u'_' || c == u'%' || QString(c) == aEscape)
            result += aEscape;
        result += c;
    }
    return result;
}
