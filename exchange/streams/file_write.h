#pragma once

#include <QByteArrayView>
#include <QString>

// Writing to files so that a failure keeps the system's reason (an errno),
// which SystemErrorText turns into German.

// Writes all aSize bytes at the handle's position. A full disk takes part of
// a write without complaint; only the next write of the rest tells why.
// Returns 0, or the errno of the failure.
int WriteFully(int aHandle, const char *aData, qsizetype aSize);

// Makes aData the whole content of aFilename (created when missing) and
// closes it. Returns 0, or the errno of the failure.
int WriteWholeFile(const QString &aFilename, QByteArrayView aData);
