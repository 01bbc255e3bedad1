#include "common/filter_row_text.h"

#include "text/wildcard.h"

namespace {

// Upper-cases the letters a to z only, and trims.
QString UpperAsciiTrimmed(const QString &aText) {
    QString result = aText;
    for (QChar &c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return result.trimmed();
}

} // namespace

bool FilterRowAccepts(const QString &aFieldText, const QString &aFilterText) {
    QString filter = UpperAsciiTrimmed(aFilterText);
    if (filter.isEmpty())
        return true;
    filter.replace(u'%', u'*');
    const QString text = UpperAsciiTrimmed(aFieldText);

    QString op;
    while (!filter.isEmpty() && !filter.front().isLetterOrNumber()) {
        const QChar first = filter.front();
        if (first == u'?')
            break;
        if (first == u'=' || first == u' ') {
            filter.remove(0, 1);
            continue;
        }
        const int take = filter.contains(QStringLiteral("!=")) ? 2 : 1;
        op += filter.left(take);
        filter.remove(0, take);
    }

    if (op.isEmpty() || op == QStringLiteral("*") || op == QStringLiteral("%")) {
        if (op.isEmpty()) {
            if (!filter.endsWith(u'*'))
                filter += u'*';
        } else {
            filter.prepend(u'*');
        }
        return MatchWildcard(text, filter);
    }
    if (op == QStringLiteral(">"))
        return QString::localeAwareCompare(text.toLower(), filter.toLower()) > 0;
    if (op == QStringLiteral("<"))
        return QString::localeAwareCompare(text.toLower(), filter.toLower()) < 0;
    if (op == QStringLiteral("<>") || op == QStringLiteral("!=") || op == QStringLiteral("<>*") ||
        op == QStringLiteral("!=*")) {
        if (op.endsWith(u'*'))
            filter.prepend(u'*');
        return !MatchWildcard(text, filter);
    }
    return true;
}
