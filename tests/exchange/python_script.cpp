#include "python_script.h"

#include <QProcess>

#include <stdexcept>

QByteArray RunPythonScript(const QString &aScript, const QStringList &aArguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{aScript} + aArguments);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        throw std::runtime_error("python3 " + aScript.toStdString() +
                                 " failed: " + python.readAllStandardError().toStdString());
    return python.readAllStandardOutput();
}
