#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a Python script (full path) with Debian's interpreter
// (the one that sees python3-xlwt, -xlrd and -openpyxl) and returns what it
// printed. Raises std::runtime_error with its error output when it fails.
QByteArray RunPythonScript(const QString &aScript, const QStringList &aArguments);
