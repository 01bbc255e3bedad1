#pragma once

#include <QString>

// Names from data (tables, columns) enter SQL only through these.

// In the driver's identifier quote character, inner ones doubled. A driver
// that quotes nothing (a blank) gets the name only when it needs no quotes.
QString QuoteOdbcName(const QString &aName, const QString &aQuoteChar);

// In back-quotes, inner back-quotes doubled.
QString QuoteMySQLName(const QString &aName);

// A catalogue-function argument that matches exactly aName: the pattern
// characters "_" and "%" (and the escape itself) escaped.
QString EscapeOdbcPattern(const QString &aName, const QString &aEscape);
