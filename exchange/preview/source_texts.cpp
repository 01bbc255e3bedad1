#include "preview/source_texts.h"

#include "database/connection_string.h"

QString DatabaseSourceDescription(const QString &aConnectionString, const QString &aTable) {
    const std::vector<TConnectionItem> items = SplitConnectionString(aConnectionString);
    // The first name that an item carries: ADO's own, then the MySQL key
    // list's, then an ODBC string's.
    auto first = [&items](std::initializer_list<const char *> aNames) {
        for (const char *name : aNames) {
            const QString value = ConnectionValue(items, {QString::fromLatin1(name)});
            if (!value.isEmpty())
                return value;
        }
        return QString();
    };
    QString server = first({"Data Source", "Source", "Server", "DBQ"});
    // An ODBC string gives the port apart; written as the MySQL key list
    // writes it, two servers on one host stay apart.
    const QString port = first({"Port"});
    if (!server.isEmpty() && !port.isEmpty() && !server.endsWith(u':' + port))
        server += u':' + port;
    const QString catalog = first({"Initial Catalog", "Catalog", "Database"});
    if (catalog.isEmpty())
        return QStringLiteral("DB: \"%1\" aus %2").arg(aTable, server);
    return QStringLiteral("DB: \"%1\" aus %2.%3").arg(aTable, server, catalog);
}

QString DatabaseSourceName(const QString &aDescription) {
    if (!aDescription.startsWith(QLatin1String("DB:"), Qt::CaseInsensitive))
        return QString();
    const QString rest = aDescription.mid(3).trimmed();
    // The table is written in quotes without escaping: its end is the last
    // quote before " aus", and the source follows.
    const QString separator = QStringLiteral("\" aus");
    const qsizetype cut = rest.lastIndexOf(separator);
    if (!rest.startsWith(u'"') || cut < 1)
        return rest;
    const QString table = rest.mid(1, cut - 1);
    const QString source = rest.mid(cut + separator.size()).trimmed();
    return source.isEmpty() ? table : table + QStringLiteral(" aus ") + source;
}

QString FileSourceDescription(const QString &aFilename) {
    return QStringLiteral("FILE: ") + aFilename;
}
