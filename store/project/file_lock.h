#pragma once

#include <QString>

// Whether another program holds aFile: true when it exists and cannot be
// opened for writing, or when a write lock over the whole file would conflict
// with a lock someone holds. A missing file is not locked.
//
// The probe only tests (it takes no lock). Do not ask about a file this
// process keeps open through SQLite: closing the probe's descriptor would drop
// the process's own POSIX locks on it.
bool IsFileLocked(const QString &aFile);
