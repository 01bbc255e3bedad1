#pragma once

#include "import/import_mode.h"

#include <QString>

class TDedupDatabase;
class TvtImportFields;

// An import as the window runs it: one transaction around ImportData and the
// field map rows of the mapping, committed only when both are done, rolled
// back otherwise. The stream is opened on aDescriptor; pool "A", priority 2.
// Returns the new import's id; raises on failure.
int ImportAsTheWindowDoes(TDedupDatabase &aProject, const QString &aFile, const QString &aDescriptor,
                          const TvtImportFields &aFields, TImportMode aMode);
