/*
 * Cuts a statement at its ":name" markers into text segments and names, and keeps one bound
 * parameter per distinct name. SetSQL parses the text and rebuilds the parameters. MarkerValues
 * hands out the values in marker order, repeating a value wherever its name recurs.
 */
#include "database/ade_bound_param_sql.h"

namespace {

bool IsNameStart(QChar aChar) {
    return aChar.isLetter() || aChar == u'_';
}

bool IsNameChar(QChar aChar) {
    return aChar.isLetterOrNumber() || aChar == u'_';
}

} // namespace

TNamedParamSQL ParseNamedParams(const QString &aSQL) {
    TNamedParamSQL parsed;
    QString segment;
    const qsizetype n = aSQL.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aSQL.at(i);
        // A quoted or bracketed part is copied whole up to its closing character, so a colon
        // inside it is no marker; an unclosed part runs to the end of the text.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = aSQL.indexOf(close, i + 1);
            if (end < 0)
                end = n - 1;
            segment += QStringView(aSQL).mid(i, end - i + 1);
            i = end;
        } else if (c == u':' && i + 1 < n && aSQL.at(i + 1) == u':') {
            segment += u':';
            ++i;
        } else if (c == u':' && i + 1 < n && IsNameStart(aSQL.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && IsNameChar(aSQL.at(end)))
                ++end;
            parsed.Segments << segment;
            segment.clear();
            parsed.Names << aSQL.mid(i + 1, end - i - 1);
            // Set to the last character of the name because the loop's ++i steps past it.
            i = end - 1;
        } else {
            segment += c;
        }
    }
    parsed.Segments << segment;
    return parsed;
}

void TADEBoundParamSQL::SetSQL(const QString &aSQL) {
    fSQL = aSQL;
    fParsed = ParseNamedParams(aSQL);
    fParams.Clear();
    for (const QString &name : fParsed.Names)
        if (!fParams.Find(name))
            fParams.Add(name, ftWideString, 0);
}

std::vector<QVariant> TADEBoundParamSQL::MarkerValues() const {
    std::vector<QVariant> values;
    values.reserve(size_t(fParsed.Names.size()));
    for (const QString &name : fParsed.Names)
        values.push_back(fParams.ParamByName(name)->Value());
    return values;
}
