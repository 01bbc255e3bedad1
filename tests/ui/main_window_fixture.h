#pragma once

// Projects and projects lists for tests of the main window.

#include <QString>

#include <memory>

class TDedupDatabase;

// Adds aCount rows to the projects database of the test environment (created
// when missing), each with an empty project file, and closes it again, so
// that a window can open it.
void AddProjectRows(int aCount);

// The kinds of open project the window's rules tell apart.
enum class TProjectKind { None, Unconnected, WithoutImports, WithImports };

// A project of that kind on aFile (null for None). With imports: one IMPORTS row.
std::unique_ptr<TDedupDatabase> MakeProject(TProjectKind aKind, const QString &aFile);
