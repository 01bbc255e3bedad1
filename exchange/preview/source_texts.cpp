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
    const QString server = first({"Data Source", "Source", "Server", "DBQ"});
    const QString catalog = first({"Initial Catalog", "Catalog", "Database"});
    if (catalog.isEmpty())
        return QStringLiteral("DB: \"%1\" aus %2").arg(aTable, server);
    return QStringLiteral("DB: \"%1\" aus %2.%3").arg(aTable, server, catalog);
}

QString FileSourceDescription(const QString &aFilename) {
    return QStringLiteral("FILE: ") + aFilename;
}
