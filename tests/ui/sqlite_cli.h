#pragma once

// What the SQLite command-line tool reads from a project file: the tests see
// the file, not what the program holds in memory.

#include <QString>

// The tool's output for one command (SQL or a dot-command such as ".dump").
QString SqliteCli(const QString &aFile, const QString &aCommand);
