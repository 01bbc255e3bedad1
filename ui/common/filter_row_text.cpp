#include "common/filter_row_text.h"

#include "project/composed_text.h"
#include "text/wildcard.h"

namespace {

// Folds aText into aTarget: composed, so that a letter matches however it
// was written (as the store's keys compose it), and case-folded one UTF-16
// unit at a time. A text with a combining mark is composed first.
void FoldInto(QStringView aText, QString &aTarget) {
    aTarget.resize(aText.size());
    QChar *out = aTarget.data();
    for (const QChar c : aText) {
        if (IsCombiningMark(c.unicode())) {
            aTarget.truncate(ComposeInto(aText, reinterpret_cast<char16_t *>(aTarget.data())));
            for (QChar &folded : aTarget)
                folded = folded.toCaseFolded();
            return;
        }
        *out++ = c.toCaseFolded();
    }
}

bool IsOperatorChar(QChar aChar) {
    return aChar == u'<' || aChar == u'>' || aChar == u'!' || aChar == u'=' || aChar == u'*' || aChar == u' ';
}

void EndWithStar(QString &aPattern) {
    if (!aPattern.endsWith(u'*'))
        aPattern += u'*';
}

} // namespace

TFilterRowText::TFilterRowText(const QString &aFilterText) {
    QString text;
    FoldInto(aFilterText, text);
    text = text.trimmed();
    if (text.isEmpty())
        return;
    text.replace(u'%', u'*');

    // One pass over the leading operator characters: the cost of a long run
    // grows with its length.
    QString op;
    qsizetype start = 0;
    while (start < text.size() && IsOperatorChar(text[start])) {
        const QChar c = text[start];
        if (c == u'!' && start + 1 < text.size() && text[start + 1] == u'=') {
            op += QLatin1String("!=");
            start += 2;
            continue;
        }
        if (c != u'=' && c != u' ')
            op += c;
        ++start;
    }
    const QStringView rest = QStringView(text).mid(start);

    if (op.isEmpty()) {
        fTest = TTest::Match;
        fPattern = rest.toString();
        EndWithStar(fPattern);
    } else if (op == u"*") {
        fTest = TTest::Match;
        fPattern = u'*' + rest.toString();
    } else if (op == u">" || op == u"<") {
        fTest = op == u">" ? TTest::After : TTest::Before;
        fPattern = rest.toString();
    } else if (op == u"<>" || op == u"!=") {
        fTest = TTest::NoMatch;
        fPattern = rest.toString();
    } else if (op == u"<>*" || op == u"!=*") {
        fTest = TTest::NoMatch;
        fPattern = u'*' + rest.toString();
    } else {
        fTest = TTest::Match;
        fPattern = text;
        EndWithStar(fPattern);
    }
}

bool TFilterRowText::Accepts(QStringView aValue) const {
    if (fTest == TTest::All)
        return true;
    FoldInto(aValue, fFolded);
    const QStringView value = QStringView(fFolded).trimmed();
    switch (fTest) {
    case TTest::Match:
        return MatchWildcard(value, fPattern);
    case TTest::NoMatch:
        return !MatchWildcard(value, fPattern);
    case TTest::After:
        return QString::localeAwareCompare(value, fPattern) > 0;
    case TTest::Before:
        return QString::localeAwareCompare(value, fPattern) < 0;
    case TTest::All:
        break;
    }
    return true;
}
