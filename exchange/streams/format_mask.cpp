/*
 * Turns a file name or mask into the mask the format registries compare against.
 */
#include "streams/format_mask.h"

bool IsFormatMask(const QString &aText) {
    if (!aText.startsWith(QStringLiteral("*.")))
        return false;
    const QStringView extension = QStringView(aText).mid(2);
    return !extension.contains(u'*') && !extension.contains(u'/');
}

TFormatQuery FormatQueryOf(const QString &aFilename) {
    QString text = aFilename;
    // A quoted name loses its first and last character.
    if (text.startsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty())
        return {QStringLiteral("*.txt"), false};
    if (IsFormatMask(text))
        return {text, true};
    // "*.ext" of a file name: the part from its last "." on ("*." without one).
    const qsizetype dot = text.lastIndexOf(u'.');
    const qsizetype slash = text.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder: "dir.v1/report" gives "*.", while "a/b.csv"
    // gives "*.csv".
    QString mask = dot > slash ? text.mid(dot) : QString();
    if (!mask.startsWith(u'.'))
        mask.prepend(u'.');
    if (!mask.startsWith(u'*'))
        mask.prepend(u'*');
    return {mask, true};
}
