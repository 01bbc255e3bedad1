/*
 * Parses and rewrites ODBC-style "key=value;..." strings. SplitConnectionString cuts the text into
 * items with trimmed key, unquoted value and original text; the lookups, RemovePassword and the
 * login code build on those items and rejoin kept Text parts with ";". HideSecret works on free
 * text such as messages: it masks Password and PWD values found by a regular expression, then each
 * standalone occurrence of a given secret. OdbcBraced and QuotedConnectionValue produce the two
 * quoting styles the parser reads back.
 */
#include "database/connection_string.h"

#include <QRegularExpression>

namespace {

// The value part of one item, from aPos (after "="), up to the ";" that ends
// it; quoted values are read up to their closing quote.
qsizetype ReadValue(const QString &aText, qsizetype aPos, QString &aValue) {
    const qsizetype n = aText.size();
    while (aPos < n && aText.at(aPos).isSpace())
        ++aPos;
    // A value starting with "{" ends at "}", one starting with a double quote at the next double
    // quote; a doubled closing character stands for one, so "{a}}b}" reads as "a}b".
    if (aPos < n && (aText.at(aPos) == u'{' || aText.at(aPos) == u'"')) {
        const QChar close = aText.at(aPos) == u'{' ? QChar(u'}') : QChar(u'"');
        qsizetype i = aPos + 1;
        QString value;
        while (i < n) {
            if (aText.at(i) == close) {
                if (i + 1 < n && aText.at(i + 1) == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += aText.at(i++);
        }
        // An unclosed quote takes the rest of the text as value.
        aValue = value;
        // Anything between the closing quote and the next ";" is ignored.
        while (i < n && aText.at(i) != u';')
            ++i;
        return i;
    }
    // Unquoted values run to the next ";" or the end and are trimmed: "User = bob ;" gives "bob".
    qsizetype end = aText.indexOf(u';', aPos);
    if (end < 0)
        end = n;
    aValue = aText.mid(aPos, end - aPos).trimmed();
    return end;
}

bool IsWordChar(QChar aChar) {
    return aChar.isLetterOrNumber() || aChar == u'_';
}

// Whether aText holds a whole token from aPos to aEnd: a word character at
// either edge must not continue a word of the text.
bool StandsAlone(const QString &aText, qsizetype aPos, qsizetype aEnd) {
    // Examples with secret "abc": in "xabc" the left test fails; in "abc1" the right test fails
    // because "c" and "1" are both word characters; in "abc;" it stands alone.
    if (aPos > 0 && IsWordChar(aText.at(aPos)) && IsWordChar(aText.at(aPos - 1)))
        return false;
    return aEnd >= aText.size() || !IsWordChar(aText.at(aEnd - 1)) || !IsWordChar(aText.at(aEnd));
}

// The end of the value that starts at aPos: a quoted one up to its closing
// quote, any other up to ";" or the end of the line.
qsizetype ValueEnd(const QString &aText, qsizetype aPos) {
    const qsizetype n = aText.size();
    // Unlike ReadValue this returns a position in the raw text, closing quote included; an
    // unquoted value also stops at a line break, so a password in a multi-line message masks only
    // its own line.
    if (aPos < n && (aText.at(aPos) == u'{' || aText.at(aPos) == u'"')) {
        const QChar close = aText.at(aPos) == u'{' ? QChar(u'}') : QChar(u'"');
        for (qsizetype i = aPos + 1; i < n; ++i) {
            if (aText.at(i) != close)
                continue;
            if (i + 1 < n && aText.at(i + 1) == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return n;
    }
    qsizetype end = aPos;
    while (end < n && aText.at(end) != u';' && aText.at(end) != u'\n' && aText.at(end) != u'\r')
        ++end;
    // Trailing spaces are left outside the mask.
    while (end > aPos && aText.at(end - 1).isSpace())
        --end;
    return end;
}

// Masks the value of every Password= and PWD= item.
void HidePasswordItems(QString &aText) {
    // The word boundary keeps keys such as "mypwd=" from matching.
    static const QRegularExpression key(QStringLiteral("\\b(?:password|pwd)\\s*=\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString mask = QStringLiteral("***");
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch match = key.match(aText, from);
        if (!match.hasMatch())
            return;
        const qsizetype start = match.capturedEnd();
        const qsizetype end = ValueEnd(aText, start);
        // An empty value is left alone, and one that already reads "***" is not replaced again.
        if (end > start && aText.mid(start, end - start) != mask)
            aText.replace(start, end - start, mask);
        // The search resumes behind the mask, or at the value start when it was empty, so replaced
        // text is never scanned again and the loop ends.
        from = start + (end > start ? mask.size() : 0);
    }
}

} // namespace

std::vector<TConnectionItem> SplitConnectionString(const QString &aConnectionString) {
    std::vector<TConnectionItem> items;
    const QString &text = aConnectionString;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype semicolon = text.indexOf(u';', pos);
        const qsizetype equals = text.indexOf(u'=', pos);
        TConnectionItem item;
        qsizetype end;
        // An item without "=" before its ";" becomes a key with an empty value, as "Trusted" in
        // "Trusted;UID=a".
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            end = semicolon < 0 ? n : semicolon;
            item.Key = text.mid(pos, end - pos).trimmed();
        } else {
            item.Key = text.mid(pos, equals - pos).trimmed();
            // A quoted value may hold ";"; ReadValue returns the position of the ";" that really
            // ends the item.
            end = ReadValue(text, equals + 1, item.Value);
        }
        // Text is the item as written, quotes included, which RemovePassword and WithLogin rejoin.
        item.Text = text.mid(pos, end - pos).trimmed();
        // Empty items from ";;" or a trailing ";" are dropped.
        if (!item.Text.isEmpty())
            items.push_back(std::move(item));
        pos = end + 1;
    }
    return items;
}

QString ConnectionValue(const std::vector<TConnectionItem> &aItems, const QStringList &aKeys) {
    // The first item with any of the keys wins, compared ignoring case; no match gives a null
    // QString.
    for (const TConnectionItem &item : aItems)
        if (aKeys.contains(item.Key, Qt::CaseInsensitive))
            return item.Value;
    return QString();
}

bool HasConnectionKey(const std::vector<TConnectionItem> &aItems, const QStringList &aKeys) {
    for (const TConnectionItem &item : aItems)
        if (aKeys.contains(item.Key, Qt::CaseInsensitive))
            return true;
    return false;
}

bool IsPasswordKey(const QString &aKey) {
    return aKey.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           aKey.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

QString RemovePassword(const QString &aConnectionString) {
    QStringList kept;
    // Items are rejoined from their trimmed text, so spacing between items is lost while quoting
    // is kept.
    for (const TConnectionItem &item : SplitConnectionString(aConnectionString))
        if (!IsPasswordKey(item.Key))
            kept << item.Text;
    return kept.join(u';');
}

QString HideSecret(const QString &aText, const QString &aSecret) {
    QString text = aText;
    HidePasswordItems(text);
    // Without a secret only the password items are masked.
    if (aSecret.isEmpty())
        return text;
    const QString mask = QStringLiteral("***");
    // After a replacement the search resumes behind the mask; after a hit that does not stand
    // alone it moves one character on, so overlapping occurrences are still checked.
    for (qsizetype at = text.indexOf(aSecret); at >= 0; at = text.indexOf(aSecret, at)) {
        if (StandsAlone(text, at, at + aSecret.size())) {
            text.replace(at, aSecret.size(), mask);
            at += mask.size();
        } else {
            ++at;
        }
    }
    return text;
}

QString OdbcBraced(const QString &aValue) {
    QString value = aValue;
    // Each "}" is doubled and the whole wrapped in braces, the form ReadValue reads back.
    return u'{' + value.replace(u'}', QStringLiteral("}}")) + u'}';
}

QString QuotedConnectionValue(const QString &aValue) {
    static const QRegularExpression special(QStringLiteral("[;\\s\"'{}]"));
    // Values without ";", whitespace, quotes or braces are returned as they are; others are
    // wrapped in double quotes with inner double quotes doubled, e.g. a "b" becomes "a ""b""".
    if (!aValue.contains(special))
        return aValue;
    QString value = aValue;
    return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
}
