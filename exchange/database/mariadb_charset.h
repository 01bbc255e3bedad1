#pragma once

#include <QByteArray>
#include <QString>

// The encoding, by a name QStringDecoder knows, of a MariaDB character set
// named by itself or by one of its collations ("latin1_swedish_ci"); empty
// for one that Qt cannot decode (binary among them).
QByteArray MariaDBCharsetEncoding(const QString &aCharsetOrCollation);
