#pragma once

#include <QString>

// What the project keeps as the description of an import's source.

// "DB: \"<table>\" aus <Data Source>.<Initial Catalog>", or without the
// catalog when it is empty or absent. Names are compared without regard to
// case. A MySQL key list names its server Source and its database Catalog,
// an ODBC string Server (or the file DBQ) and Database: those serve when the
// ADO names are absent; a Port item joins the server as "server:port".
QString DatabaseSourceDescription(const QString &aConnectionString, const QString &aTable);

// A database description as the user reads it: "<table> aus <source>";
// a null text for any other description.
QString DatabaseSourceName(const QString &aDescription);

// "FILE: " and the file name.
QString FileSourceDescription(const QString &aFilename);
