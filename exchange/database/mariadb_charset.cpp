/*
 * Maps a MariaDB character set or collation name to a Qt decoder name and, for one-byte character
 * sets, builds a 256-entry byte table. A name is cut to its lowercase part before the first
 * underscore and then looked up in kCharsets. An entry counts only when QStringDecoder accepts its
 * encoding on this build. MariaDBByteTable fills the table from Qt's decoder, then overwrites the
 * ranges listed in kServerBytes so that those bytes read as the server reads them.
 */
#include "database/mariadb_charset.h"

#include <QStringDecoder>

namespace {

// Only character sets whose decoding agrees with the server's own tables:
// Qt's big5 puts Cyrillic and kana elsewhere, its sjis and ujis turn the
// wave dash, the minus sign, "¢", "£", "¬" and "‖" into full-width forms.
// MariaDB's latin1 is Windows-1252, not ISO-8859-1; its euckr knows "€" as
// Windows-949 does.
struct TKnownCharset {
    // The character set's name as the server spells it, and the QStringDecoder name used to decode
    // it.
    const char *charset, *encoding;
    // Set for sets of one byte per character; only these get a byte table, and the others are
    // decoded through their encoding.
    bool singleByte;
};
const TKnownCharset kCharsets[] = {
    {"utf8", "UTF-8", false},
    {"utf8mb3", "UTF-8", false},
    {"utf8mb4", "UTF-8", false},
    {"cp932", "windows-31j", false},
    {"eucjpms", "EUC-JP", false},
    {"euckr", "windows-949", false},
    {"gbk", "GBK", false},
    {"gb2312", "GB2312", false},
    {"latin1", "windows-1252", true},
    {"latin2", "ISO-8859-2", true},
    {"latin5", "ISO-8859-9", true},
    {"latin7", "ISO-8859-13", true},
    {"greek", "ISO-8859-7", true},
    {"hebrew", "ISO-8859-8", true},
    {"koi8r", "KOI8-R", true},
    {"koi8u", "KOI8-U", true},
    {"cp850", "IBM850", true},
    {"cp852", "IBM852", true},
    {"cp866", "IBM866", true},
    {"cp1250", "windows-1250", true},
    {"cp1251", "windows-1251", true},
    {"cp1256", "windows-1256", true},
    {"cp1257", "windows-1257", true},
    {"ascii", "US-ASCII", true},
    {"tis620", "TIS-620", true},
    {"macroman", "macintosh", true},
    {"macce", "x-mac-centraleurroman", true},
};

// Bytes whose character the server's table gives otherwise than Qt's.
const struct {
    const char *charset;
    // An inclusive byte range; an entry for a single byte has first equal to last.
    uchar first, last;
    char16_t character; // of the first byte; the next ones follow in order
} kServerBytes[] = {
    {"cp850", 0x1a, 0x1a, 0x1a},    {"cp850", 0x1c, 0x1c, 0x1c},   {"cp850", 0x7f, 0x7f, 0x7f},
    {"cp852", 0x1a, 0x1a, 0x1a},    {"cp852", 0x1c, 0x1c, 0x1c},   {"cp852", 0x7f, 0x7f, 0x7f},
    {"cp852", 0xaa, 0xaa, 0xac},    {"cp866", 0x1a, 0x1a, 0x1a},   {"cp866", 0x1c, 0x1c, 0x1c},
    {"cp866", 0x7f, 0x7f, 0x7f},    {"cp866", 0xfc, 0xfc, 0x207f}, {"cp866", 0xfd, 0xfd, 0xb2},
    {"koi8u", 0x95, 0x95, 0x2022},  {"greek", 0xa1, 0xa1, 0x2bd},  {"greek", 0xa2, 0xa2, 0x2bc},
    {"hebrew", 0xaf, 0xaf, 0x203e}, {"tis620", 0x80, 0x9f, 0x80},
};

// Compares the already lowercased name exactly and stops at the first match. A listed name whose
// encoding this Qt build lacks gives nullptr, just like an unlisted one, so callers treat both the
// same way.
const TKnownCharset *Find(const QString &aCharset) {
    for (const TKnownCharset &known : kCharsets)
        if (aCharset == QLatin1String(known.charset))
            return QStringDecoder(known.encoding).isValid() ? &known : nullptr;
    return nullptr;
}

} // namespace

// For example, "dec8_swedish_ci" becomes "dec8", which kCharsets lacks, so the result is an empty
// byte array.
QByteArray MariaDBCharsetEncoding(const QString &aCharsetOrCollation) {
    const TKnownCharset *known = Find(MariaDBCharsetName(aCharsetOrCollation));
    return known ? QByteArray(known->encoding) : QByteArray();
}

// Keeps everything before the first underscore, trimmed and lowercased: "utf8mb4_unicode_ci" gives
// "utf8mb4", " Latin1 " gives "latin1", and a name without an underscore is kept whole.
QString MariaDBCharsetName(const QString &aCharsetOrCollation) {
    return aCharsetOrCollation.section(u'_', 0, 0).trimmed().toLower();
}

// Returns false and leaves aTable untouched for unknown or multibyte sets.
bool MariaDBByteTable(const QString &aCharsetOrCollation, TMariaDBByteTable &aTable) {
    const QString charset = MariaDBCharsetName(aCharsetOrCollation);
    const TKnownCharset *known = Find(charset);
    if (!known || !known->singleByte)
        return false;
    QStringDecoder decoder(known->encoding);
    for (int byte = 0; byte < 256; ++byte) {
        const char one = char(byte);
        // Each byte is decoded alone from a clean state, so no earlier byte can affect its result.
        decoder.resetState();
        const QString character = decoder(QByteArrayView(&one, 1));
        // A byte that does not decode to exactly one UTF-16 unit gets U+FFFD, the replacement
        // character.
        aTable[size_t(byte)] = character.size() == 1 ? character[0].unicode() : char16_t(0xfffd);
    }
    // The overrides run after the Qt pass so they win. A range of n bytes that starts at character
    // c gives c, c+1, and so on up to c+n-1.
    for (const auto &server : kServerBytes)
        if (charset == QLatin1String(server.charset))
            for (int byte = server.first; byte <= server.last; ++byte)
                aTable[size_t(byte)] = char16_t(server.character + (byte - server.first));
    return true;
}

// Builds the user-facing German text that names the source and the unreadable set and suggests
// CHARSET=utf8mb4. Both arguments are inserted exactly as given.
QString UnreadableCharsetMessage(const QString &aSource, const QString &aCharset) {
    return QStringLiteral("Die Datenquelle \"%1\" liefert ihre Texte im Zeichensatz \"%2\", den das Programm "
                          "nicht lesen kann. Bitte stellen Sie für die Verbindung einen anderen Zeichensatz "
                          "ein, etwa CHARSET=utf8mb4.")
        .arg(aSource, aCharset);
}
