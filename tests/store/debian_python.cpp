/*
 * Runs script text with /usr/bin/python3 and returns its output, turning a failed run into
 * std::runtime_error carrying the error text.
 */
#include "debian_python.h"

#include "child_process.h"

#include <stdexcept>

QByteArray RunDebianPython(const QByteArray &aScript, const QStringList &aArguments) {
    // The script goes in as the -c argument, so aArguments reach it as sys.argv[1] onward.
    const ChildRun python =
        RunChild(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(aScript)} + aArguments, 120000);
    if (!python.Succeeded())
        throw std::runtime_error("python3 failed: " + python.errors.toStdString());
    return python.output;
}
