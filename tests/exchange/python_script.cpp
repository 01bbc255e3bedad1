/*
 * Runs /usr/bin/python3 on the script with the given arguments and a fixed time limit, returning
 * its output or throwing with its error text.
 */
#include "python_script.h"

#include "child_process.h"

#include <stdexcept>

QByteArray RunPythonScript(const QString &aScript, const QStringList &aArguments) {
    const ChildRun python =
        RunChild(QStringLiteral("/usr/bin/python3"), QStringList{aScript} + aArguments, 120000);
    if (!python.Succeeded())
        throw std::runtime_error("python3 " + aScript.toStdString() +
                                 " failed: " + python.errors.toStdString());
    return python.output;
}
