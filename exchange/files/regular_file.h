#pragma once

#include <QString>

// Raises a German message naming aFilename when it names a folder, a FIFO, a
// device or a socket (a link counts as what it points to). Sources call it
// before they open a file: opening a FIFO waits for a writer that may never
// come, and a device such as /dev/zero never ends. A name that does not
// exist passes, so that the opener's own message tells that.
void RequireRegularFile(const QString &aFilename);
