/*
 * Converts "description|masks" pairs into Qt's dialog filter string. For example, "Texte
 * (*.txt)|*.txt;*.csv|Alle|*.*" gives "Texte (*.txt *.csv);;Alle (*)".
 */
#include "common/file_filter.h"

#include <QRegularExpression>
#include <QStringList>

QString QtFileFilter(const QString &aFilter) {
    const QStringList parts = aFilter.split(u'|');
    QStringList entries;
    // The loop steps by pairs, so a trailing description without masks is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The description may already name its masks in brackets.
        QString description = parts[i];
        // A trailing bracket group is removed so the masks do not appear twice.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &mask : masks)
            if (mask.trimmed() == QLatin1String("*.*"))
                mask = QStringLiteral("*");
        entries << description.trimmed() + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}
