#include "database/mariadb_charset.h"

#include <QStringDecoder>

QByteArray MariaDBCharsetEncoding(const QString &aCharsetOrCollation) {
    // MariaDB's names where the encoding's own differ; its latin1 is
    // Windows-1252, not ISO-8859-1.
    static const struct {
        const char *charset, *encoding;
    } kNames[] = {
        {"utf8", "UTF-8"},          {"utf8mb3", "UTF-8"},     {"utf8mb4", "UTF-8"},
        {"latin1", "windows-1252"}, {"latin2", "ISO-8859-2"}, {"latin5", "ISO-8859-9"},
        {"latin7", "ISO-8859-13"},  {"greek", "ISO-8859-7"},  {"hebrew", "ISO-8859-8"},
        {"koi8r", "KOI8-R"},        {"koi8u", "KOI8-U"},      {"cp850", "IBM850"},
        {"cp852", "IBM852"},        {"cp866", "IBM866"},      {"ascii", "US-ASCII"},
        {"sjis", "Shift_JIS"},      {"cp932", "windows-31j"}, {"ujis", "EUC-JP"},
        {"eucjpms", "EUC-JP"},      {"euckr", "EUC-KR"},      {"tis620", "TIS-620"},
        {"macroman", "macintosh"},  {"binary", ""},
    };
    const QString charset = aCharsetOrCollation.section(u'_', 0, 0).trimmed().toLower();
    if (charset.isEmpty())
        return QByteArray();
    QByteArray encoding = charset.toLatin1();
    for (const auto &name : kNames)
        if (charset == QLatin1String(name.charset))
            encoding = name.encoding;
    if (encoding.isEmpty() || !QStringDecoder(encoding.constData()).isValid())
        return QByteArray();
    return encoding;
}
