#include "preview/source_texts.h"

#include "database/connection_string.h"

QString DatabaseSourceDescription(const QString &aConnectionString, const QString &aTable) {
    const std::vector<TConnectionItem> items = SplitConnectionString(aConnectionString);
    QString server = ConnectionValue(items, {QStringLiteral("Data Source")});
    if (server.isEmpty())
        server = ConnectionValue(items, {QStringLiteral("Source")});
    if (server.isEmpty())
        server = ConnectionValue(items, {QStringLiteral("DBQ")});
    QString catalog = ConnectionValue(items, {QStringLiteral("Initial Catalog")});
    if (catalog.isEmpty())
        catalog = ConnectionValue(items, {QStringLiteral("Catalog")});
    if (catalog.isEmpty())
        return QStringLiteral("DB: \"%1\" aus %2").arg(aTable, server);
    return QStringLiteral("DB: \"%1\" aus %2.%3").arg(aTable, server, catalog);
}

QString FileSourceDescription(const QString &aFilename) {
    return QStringLiteral("FILE: ") + aFilename;
}
