#pragma once

#include <QByteArray>
#include <QStringList>

// Runs a Python script text with Debian's interpreter (the one that sees
// python3-xlwt and python3-openpyxl) and returns what it printed. Raises
// std::runtime_error with its error output when it fails.
QByteArray RunDebianPython(const QByteArray &aScript, const QStringList &aArguments);
