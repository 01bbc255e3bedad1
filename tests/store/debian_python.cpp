#include "debian_python.h"

#include <QProcess>

#include <stdexcept>

QByteArray RunDebianPython(const QByteArray &aScript, const QStringList &aArguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(aScript)} + aArguments);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + python.readAllStandardError().toStdString());
    return python.readAllStandardOutput();
}
