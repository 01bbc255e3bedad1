#pragma once

#include <QString>
#include <QTemporaryFile>

// A file written beside its target under a temporary name and moved over the
// target only when it is complete: a failed write leaves an earlier file
// untouched and no partial file behind.
class TReplacingFile {
public:
    // Reserves the temporary file in the target's folder. Raises EADEError
    // when the folder cannot take it or the target cannot be replaced.
    explicit TReplacingFile(const QString &aTarget);
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;

    const QString &Target() const { return fTarget; }
    // Where the writer puts the new content.
    QString TempPath() const { return fTemp.fileName(); }
    QString Folder() const;

    // Gives the new file the target's permissions (a new target those of a
    // newly created file) and renames it over the target. Raises EADEError
    // when that fails; the temporary file is then removed.
    void Commit();

private:
    QString fTarget;
    QTemporaryFile fTemp; // removed with the object unless committed
};
