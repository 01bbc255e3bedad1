#pragma once

#include <QString>

#include <sys/types.h>

class QFileDevice;

// The reason the system gave for a failed file operation, as a German
// sentence for the messages that name the file: the usual causes (full disk,
// write protection, missing rights, a name too long) in our words; any other
// by its code, never in the system's English.
QString SystemErrorText(int aErrno);

// The same for a failed operation of a Qt file, which keeps only the
// system's text of the reason: that text is taken back to its errno.
QString FileErrorText(const QFileDevice &aFile);

// What stands under a name of aMode (st_mode) that is no regular file: "ein
// Ordner", "eine benannte Pipe (FIFO)", "ein Gerät", "ein Socket"; empty for a
// regular file, "etwas anderes" for any other kind.
QString FileKindText(mode_t aMode);

// Why no file can be written under aTarget, as far as the file system tells
// without opening anything (so a pipe never blocks the caller): a name or
// path longer than the system allows, a folder of the path that is missing
// or is a file, a target that is a folder, a pipe, a device or a socket, an
// existing file that is write-protected. A link counts as what it points at.
// Empty when nothing is in the way.
QString WriteTargetProblem(const QString &aTarget);

// Raises EADEError "Die Datei "aShown" kann nicht erstellt werden: ..." when
// WriteTargetProblem finds a reason; aShown names the file for the user
// (aTarget when empty).
void CheckWriteTarget(const QString &aTarget, const QString &aShown = {});

// Why creating aPath failed with aErrno: the reason WriteTargetProblem finds
// in the path where the code points there (a missing folder is not a file
// that "no longer exists"), the folder named where the right to write in it
// is missing, else SystemErrorText.
QString CreateErrorText(int aErrno, const QString &aPath);
