/*
 * Gives tests a temporary folder to put input files in, and builds the descriptor item naming such
 * a file.
 */
#include "fixture_files.h"

#include "streams/descriptor_parser.h"

#include <QFile>

#include <stdexcept>

FixtureDir::FixtureDir() {
    // Throwing here keeps tests from writing fixtures into a folder that does not exist.
    if (!fDir.isValid())
        throw std::runtime_error("no temporary folder");
}

QString FixtureDir::Write(const QString &aName, const QByteArray &aBytes) const {
    const QString path = fDir.filePath(aName);
    QFile file(path);
    // A short write counts as a failure as well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    return path;
}

QString FileItem(const QString &aPath) {
    return QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(aPath);
}
