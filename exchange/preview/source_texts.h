#pragma once

#include <QString>

// Texts made from an import source: what the page shows of a connection
// string and what the project keeps as the description of an import.

// The connection string without its password items ("Password=" and "PWD=",
// any case, blanks before the name allowed), so no password reaches the
// screen. Items keep their order; empty items disappear.
QString RemovePassword(const QString &aConnectionString);

// "DB: \"<table>\" aus <Data Source>.<Initial Catalog>", or without the
// catalog when it is empty or absent. Items are split at ";" only; names are
// compared without regard to case. A MySQL key list names its server Source
// and its database Catalog, an ODBC string for an Access file its file DBQ:
// those serve when the ADO names are absent.
QString DatabaseSourceDescription(const QString &aConnectionString, const QString &aTable);

// "FILE: " and the file name.
QString FileSourceDescription(const QString &aFilename);
