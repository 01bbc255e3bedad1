#pragma once

// A project file with one import of synthetic German addresses (fixed seed)
// in which a few duplicate groups are planted: the filler rows resemble
// nothing else, so the groups a search should mark are known exactly.

#include <QString>

#include <set>

// The planted groups, each the set of its row ids.
using TPlantedGroups = std::set<std::set<int>>;

// Writes the project file aFile (which must not exist) with aFillers filler
// rows besides the planted ones; returns the planted groups.
TPlantedGroups CreatePlantedProject(const QString &aFile, int aFillers);

// The groups the marks of aFile describe (head and members by head id).
TPlantedGroups MarkedGroups(const QString &aFile);
// The number of rows of aFile that carry a mark of a search.
int MarkedRows(const QString &aFile);
