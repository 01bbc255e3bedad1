#include "sqlite_cli.h"

#include <QProcess>

#include <stdexcept>

QString SqliteCli(const QString &aFile, const QString &aCommand) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {aFile, aCommand});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("sqlite3 did not finish");
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}
