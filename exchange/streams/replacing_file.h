#pragma once

#include <QString>

// A file written under a temporary name beside its target and renamed over
// the target only when it is complete: an export that fails or is cancelled
// leaves an earlier file byte for byte as it was, and no partial file.
class TReplacingFile {
public:
    // Reserves the temporary name in the target's folder (of the file a link
    // names). Raises EADEError "Die Datei ... kann nicht erstellt werden: ..."
    // when the folder does not take a new file, or the target is no plain
    // file (a device, a folder) or is write-protected.
    explicit TReplacingFile(const QString &aTarget);
    // Removes the temporary file unless it was committed.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;

    QString Target() const { return fTarget; }
    QString Folder() const;
    // Where to write; it keeps the target's extension.
    QString TemporaryName() const { return fTemporary; }
    // Gives the new file the target's permissions (a new target those of a
    // newly created file) and replaces the target by it in one rename; raises
    // EADEError and keeps the target when that fails.
    void Commit();

private:
    QString fTarget;
    QString fTemporary;
    bool fCommitted = false;
};
