#pragma once

#include <QString>

// Whether the system refuses writes to aFile or to its folder (where SQLite
// puts its journal) for a write protection: a read-only mount, a file marked
// unchangeable, rights taken away. False for a file that is merely missing or
// a disk that failed.
bool RefusesWrites(const QString &aFile);
