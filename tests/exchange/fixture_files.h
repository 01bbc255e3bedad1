#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for the files a test reads; removed with the object.
// The descriptor item naming a file: "FILE=" and the path with "/" doubled.
QString FileItem(const QString &aPath);

class FixtureDir {
public:
    FixtureDir();
    // Writes the bytes into a file of that name and returns its full path.
    QString Write(const QString &aName, const QByteArray &aBytes) const;
    QString Path(const QString &aName) const { return fDir.filePath(aName); }

private:
    QTemporaryDir fDir;
};
