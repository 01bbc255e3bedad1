#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One KEY=VALUE item of a connection string.
struct TConnectionItem {
    QString Key;   // trimmed
    QString Value; // trimmed, unquoted
    QString Text;  // the item as written, trimmed
};

// Splits at ";" only. A value in braces ("{a;b}", "}}" for "}") or double
// quotes ('"a;b"', '""' for '"') may hold ";" and blanks. Empty items are left out.
std::vector<TConnectionItem> SplitConnectionString(const QString &aConnectionString);

// The value of the first item whose key equals one of aKeys (any case); empty when none.
QString ConnectionValue(const std::vector<TConnectionItem> &aItems, const QStringList &aKeys);
bool HasConnectionKey(const std::vector<TConnectionItem> &aItems, const QStringList &aKeys);

// A key that carries a secret: Password or PWD in any case.
bool IsPasswordKey(const QString &aKey);

// The connection string without its password items, for showing, logging or
// storing: the other items keep their order and spelling, joined by ";".
QString RemovePassword(const QString &aConnectionString);

// aText with the password masked where it stands as a value: the value of
// every Password= or PWD= item, and aSecret where it is a whole token. A
// short password inside other words stays, so "e" neither garbles the
// message nor shows itself by the gaps.
QString HideSecret(const QString &aText, const QString &aSecret);

// A value in ODBC braces, inner "}" doubled: it can hold ";" and can never
// add a key of its own.
QString OdbcBraced(const QString &aValue);

// A value as an item of a key list writes it: in double quotes, inner ones
// doubled, when it holds ";", a blank or a quote; otherwise as it stands.
// SplitConnectionString reads either back as the one value.
QString QuotedConnectionValue(const QString &aValue);
