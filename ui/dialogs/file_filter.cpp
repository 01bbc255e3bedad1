/*
 * Converts the pipe-separated filter string into Qt's ";;"-separated list, pairing each
 * description with its masks.
 */
#include "dialogs/file_filter.h"

#include <QStringList>

QString ToQtFileFilter(const QString &aFilter) {
    const QStringList parts = aFilter.split(u'|');
    QStringList entries;
    // Only complete pairs are used; a trailing description without masks is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString masks = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // A description that already names its masks keeps only the name.
        const qsizetype bracket = description.indexOf(u'(');
        if (bracket > 0)
            description = description.left(bracket).trimmed();
        // Example: "Text (*.txt)|*.txt;*.csv" becomes "Text (*.txt *.csv)".
        entries << QStringLiteral("%1 (%2)").arg(description, masks);
    }
    return entries.join(QStringLiteral(";;"));
}
