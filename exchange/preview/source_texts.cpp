#include "preview/source_texts.h"

#include <QStringList>

namespace {

bool IsPasswordItem(const QString &aItem) {
    const QString name = aItem.section(u'=', 0, 0).trimmed();
    return aItem.contains(u'=') && (name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
                                    name.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0);
}

QString ItemValue(const QStringList &aItems, const QString &aName) {
    for (const QString &item : aItems) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && item.left(eq).trimmed().compare(aName, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

QString RemovePassword(const QString &aConnectionString) {
    QStringList kept;
    for (const QString &item : aConnectionString.trimmed().split(u';')) {
        if (item.trimmed().isEmpty() || IsPasswordItem(item))
            continue;
        kept << item;
    }
    if (!kept.isEmpty())
        kept.last() = kept.last().trimmed();
    return kept.join(u';');
}

QString DatabaseSourceDescription(const QString &aConnectionString, const QString &aTable) {
    const QStringList items = aConnectionString.split(u';');
    QString server = ItemValue(items, QStringLiteral("Data Source"));
    if (server.isEmpty())
        server = ItemValue(items, QStringLiteral("Source"));
    if (server.isEmpty())
        server = ItemValue(items, QStringLiteral("DBQ"));
    QString catalog = ItemValue(items, QStringLiteral("Initial Catalog"));
    if (catalog.isEmpty())
        catalog = ItemValue(items, QStringLiteral("Catalog"));
    if (catalog.isEmpty())
        return QStringLiteral("DB: \"%1\" aus %2").arg(aTable, server);
    return QStringLiteral("DB: \"%1\" aus %2.%3").arg(aTable, server, catalog);
}

QString FileSourceDescription(const QString &aFilename) {
    return QStringLiteral("FILE: ") + aFilename;
}
