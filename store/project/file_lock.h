#pragma once

#include <QString>

// Whether another program holds the file: false when it does not exist;
// otherwise true unless it can be opened for reading and writing and a trial
// write lock on it succeeds. Deleting or overwriting an open file always
// "works" on Linux, so this is what stands between the user and a file
// another program still writes.
bool IsFileLocked(const QString &aFileName);
