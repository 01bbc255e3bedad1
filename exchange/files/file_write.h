#pragma once

#include <QByteArrayView>
#include <QString>

class QFile;

// Writing to files so that a failure keeps the system's reason (an errno),
// which SystemErrorText turns into German.

// Opens aFilename for writing from its start, created when missing, and
// hands its descriptor to aFile, which closes it. Never waits on a pipe:
// a pipe, a socket or a disk device gives ENXIO, a folder EISDIR; a
// character device (/dev/null) is taken as it is. Returns 0, or the errno
// of the failure.
int OpenForWriting(const QString &aFilename, QFile &aFile);

// Writes all aSize bytes at the handle's position. A full disk takes part of
// a write without complaint; only the next write of the rest tells why.
// Returns 0, or the errno of the failure.
int WriteFully(int aHandle, const char *aData, qsizetype aSize);

// Makes aData the whole content of aFilename (created when missing) and
// closes it. Returns 0, or the errno of the failure.
int WriteWholeFile(const QString &aFilename, QByteArrayView aData);
