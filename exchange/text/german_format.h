#pragma once

#include <QDateTime>
#include <QString>

// Floats, dates and times shown to the user or stored as text follow German
// conventions whatever the process locale, so project files stay comparable.

// A float with up to 15 significant digits and "," as decimal separator, in
// fixed notation from 0,00001 upwards and scientific below ("2,5E-7").
QString FormatGeneralFloat(double aValue);

// "dd.mm.yyyy hh:nn:ss", the short date and long time of a German setting.
QString FormatShortDateTime(const QDateTime &aTime);

// "hh:nn:ss dd.mm.yyyy", the time first, as the run and export pages show a moment.
QString FormatTimeDate(const QDateTime &aTime);

// Days since 30 Dec 1899, local time, as Delphi keeps a date and time.
QDateTime DateTimeFromDays(double aDays);
double DaysFromDateTime(const QDateTime &aTime);
