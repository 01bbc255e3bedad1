/*
 * Runs the sqlite3 tool on a file with one command and returns its trimmed output, throwing if the
 * tool does not finish within 60 seconds.
 */
#include "sqlite_cli.h"

#include "child_process.h"

#include <stdexcept>

QString SqliteCli(const QString &aFile, const QString &aCommand) {
    const ChildRun tool = RunChild(QStringLiteral("sqlite3"), {aFile, aCommand}, 60000);
    if (!tool.finished || tool.exitCode < 0)
        throw std::runtime_error("sqlite3 did not finish: " + tool.errors.toStdString());
    return QString::fromUtf8(tool.output).trimmed();
}
