#pragma once

#include <QString>

// A file written under a temporary name beside its target and renamed over
// the target only when it is complete: an export that fails or is cancelled
// leaves an earlier file byte for byte as it was, and no partial file.
//
// The temporary file is named after the target (".liste.csv.vetak-Ab12Cd.csv"
// for liste.csv) and locked for as long as the object lives, so that what a
// killed program left behind can be told from a file another export is still
// writing: the next replacement of the same target removes such leftovers.
// A name too long for that is cut and marked by a hash of the whole name
// (".liste…~1a2b3c4d.vetak-Ab12Cd.csv"), short enough that the temporary file
// of a temporary file (a workbook's own) still fits the file system.
class TReplacingFile {
public:
    // Removes leftovers of this target, then reserves the temporary name in
    // the target's folder (of the file a link names). Raises EADEError "Die
    // Datei "aShown" kann nicht erstellt werden: ..." (aTarget when aShown is
    // empty) when the folder does not take a new file, or the target is no
    // plain file (a device, a folder, a pipe) or is write-protected; the
    // target is never opened.
    explicit TReplacingFile(const QString &aTarget, const QString &aShown = {});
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

    // Removes the temporary files of aTarget that no live export holds and
    // that are older than a few seconds; returns how many went.
    static int RemoveLeftovers(const QString &aTarget);
    // Whether aFileName is named like a temporary file of aTarget.
    static bool IsTemporaryOf(const QString &aFileName, const QString &aTarget);

private:
    QString fTarget;
    QString fShown;
    QString fTemporary;
    // Holds the lock on the temporary file.
    int fReserve = -1;
    bool fCommitted = false;
};
