#pragma once

// Reading back the files an export wrote, as a person's other tools would.

#include <QString>
#include <QStringList>

// The descriptor of a ";" separated UTF-8 file with a header line.
QString SemicolonCsvDescriptor(const QString &aFile);
// The values of one column of such a file, read through the program's own reader.
QStringList CsvColumn(const QString &aFile, const QString &aColumn);
// The first sheet of a workbook through openpyxl (.xls through xlrd), one
// line per row, cells apart by tabs; whole numbers without a decimal point.
QStringList WorkbookRows(const QString &aFile);
