#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The encoding, by a name QStringDecoder knows, of a MariaDB character set
// named by itself or by one of its collations ("latin1_swedish_ci"); empty
// for one that the program cannot decode as the server encodes (binary,
// dec8, sjis among them).
QByteArray MariaDBCharsetEncoding(const QString &aCharsetOrCollation);
// The character set's own name, in lower case: "latin1" for "latin1_swedish_ci".
QString MariaDBCharsetName(const QString &aCharsetOrCollation);

// The character of each byte of a decodable character set of one byte per
// character, as the server maps them where Qt's table differs; false for
// the others, which are decoded by their encoding.
using TMariaDBByteTable = std::array<char16_t, 256>;
bool MariaDBByteTable(const QString &aCharsetOrCollation, TMariaDBByteTable &aTable);

// The refusal of a source whose connection delivers text in a character set
// the program cannot read; aSource names it as the user wrote it, without password.
QString UnreadableCharsetMessage(const QString &aSource, const QString &aCharset);
