#include "common/filter_row_text.h"

#include "project/composed_text.h"
#include "text/wildcard.h"

namespace {

// A combining mark of any script: the text may hold a letter written
// decomposed ("u" and U+0308, "か" and the voicing mark U+3099).
bool IsAnyMark(QChar aChar) {
    return aChar.unicode() >= 0x0300 && aChar.combiningClass() != 0;
}

// Folds aText into aTarget: composed, so that a letter matches however it
// was written, and case-folded one UTF-16 unit at a time. Letters of the
// marks the store's keys compose are composed as there; a text with marks of
// other scripts (Japanese, Hebrew, Indic) as Unicode composes it, unless a
// letter carries more marks than the store composes: sorting so many would
// cost by the square of their number. Only a text with a mark costs a copy.
void FoldInto(QStringView aText, QString &aTarget) {
    aTarget.resize(aText.size());
    QChar *out = aTarget.data();
    qsizetype first = 0;
    for (; first < aText.size() && !IsAnyMark(aText[first]); ++first)
        *out++ = aText[first].toCaseFolded();
    if (first == aText.size())
        return;
    bool otherScript = false;
    qsizetype run = 0;
    qsizetype longestRun = 0;
    for (qsizetype i = first; i < aText.size(); ++i) {
        if (!IsAnyMark(aText[i])) {
            run = 0;
            continue;
        }
        longestRun = qMax(longestRun, ++run);
        otherScript = otherScript || !IsCombiningMark(aText[i].unicode());
    }
    if (otherScript && longestRun <= cMostComposedMarks)
        aTarget = aText.toString().normalized(QString::NormalizationForm_C);
    else
        aTarget.truncate(ComposeInto(aText, reinterpret_cast<char16_t *>(aTarget.data())));
    for (QChar &folded : aTarget)
        folded = folded.toCaseFolded();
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
