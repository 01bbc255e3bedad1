#pragma once

#include <QString>

// Number formats of a workbook as the import reads them.

// The format string of a built-in number format index; empty for an index
// that has none (the general format, or one a workbook must define itself).
QString BuiltInNumberFormat(int aIndex);

// True for a format that shows a date or time: it holds a day, month, year,
// hour or second code outside quoted text, escapes and [...] sections, and
// no digit placeholder. This takes "dd.mm.yyyy" as a date, as the user who
// chose it expects, beside "dd/mm/yy", "yyyy-mm-dd" and "m-y".
bool IsDateNumberFormat(const QString &aFormat);

// The text of a number cell as the general format shows it: up to 15
// significant digits, decimal comma, whole numbers without exponent.
QString NumberCellText(double aValue);

// The text of a number cell in a date format: "dd.mm.yyyy" for a whole day,
// else "dd.mm.yyyy hh:nn:ss". aValue counts days from the workbook's epoch
// (1 Jan 1904 when a1904 is set). A negative value, which no date format can
// show, gives the number's text.
QString DateCellText(double aValue, bool a1904);
