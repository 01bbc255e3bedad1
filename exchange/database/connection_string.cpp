#include "database/connection_string.h"

namespace {

// The value part of one item, from aPos (after "="), up to the ";" that ends
// it; quoted values are read up to their closing quote.
qsizetype ReadValue(const QString &aText, qsizetype aPos, QString &aValue) {
    const qsizetype n = aText.size();
    while (aPos < n && aText.at(aPos).isSpace())
        ++aPos;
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
        aValue = value;
        // Anything between the closing quote and the next ";" is ignored.
        while (i < n && aText.at(i) != u';')
            ++i;
        return i;
    }
    qsizetype end = aText.indexOf(u';', aPos);
    if (end < 0)
        end = n;
    aValue = aText.mid(aPos, end - aPos).trimmed();
    return end;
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
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            end = semicolon < 0 ? n : semicolon;
            item.Key = text.mid(pos, end - pos).trimmed();
        } else {
            item.Key = text.mid(pos, equals - pos).trimmed();
            end = ReadValue(text, equals + 1, item.Value);
        }
        item.Text = text.mid(pos, end - pos).trimmed();
        if (!item.Text.isEmpty())
            items.push_back(std::move(item));
        pos = end + 1;
    }
    return items;
}

QString ConnectionValue(const std::vector<TConnectionItem> &aItems, const QStringList &aKeys) {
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
    for (const TConnectionItem &item : SplitConnectionString(aConnectionString))
        if (!IsPasswordKey(item.Key))
            kept << item.Text;
    return kept.join(u';');
}

QString HideSecret(const QString &aText, const QString &aSecret) {
    if (aSecret.isEmpty())
        return aText;
    QString text = aText;
    return text.replace(aSecret, QStringLiteral("***"));
}

QString OdbcBraced(const QString &aValue) {
    QString value = aValue;
    return u'{' + value.replace(u'}', QStringLiteral("}}")) + u'}';
}
