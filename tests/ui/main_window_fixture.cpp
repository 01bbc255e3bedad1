/*
 * Builds test data for main window tests: rows in the projects list, each pointing to a freshly
 * created project file, and open projects in one of four states chosen by TProjectKind.
 */
#include "main_window_fixture.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "settings/project_database.h"

void AddProjectRows(int aCount) {
    TProjectDatabase projects;
    TSQLiteMemDataset &rows = projects.Projects();
    // Names and files are numbered from one, for example Projekt 1 with projekt1.sdb in the
    // application data folder. Each row's created value is one higher than the row before.
    for (int i = 0; i < aCount; ++i) {
        rows.Append();
        rows.FieldByName(QStringLiteral("PRJNAME")).SetAsString(QStringLiteral("Projekt %1").arg(i + 1));
        const QString file =
            QStringLiteral("%1/projekt%2.sdb").arg(TProjectDatabase::ApplicationDataFolder()).arg(i + 1);
        // A listed project whose file is gone is not made anew when opened.
        TDedupDatabase().OpenDatabase(file);
        rows.FieldByName(QStringLiteral("PRJFILENAME")).SetAsString(file);
        rows.FieldByName(QStringLiteral("PRJCREATED")).SetAsFloat(46000.5 + i);
        rows.Post();
    }
}

std::unique_ptr<TDedupDatabase> MakeProject(TProjectKind aKind, const QString &aFile) {
    if (aKind == TProjectKind::None)
        return nullptr;
    auto project = std::make_unique<TDedupDatabase>();
    // Unconnected means a project object that never opened a file.
    if (aKind == TProjectKind::Unconnected)
        return project;
    project->OpenDatabase(aFile);
    // Only this kind gets a data table and an IMPORTS row; WithoutImports stops after opening.
    if (aKind == TProjectKind::WithImports) {
        project->Execute(QStringLiteral("CREATE TABLE TABLE01(%1)")
                             .arg(TDedupDatabase::Table01FixedColumns().join(QStringLiteral(", "))));
        project->Execute(QStringLiteral("INSERT INTO IMPORTS(IMPTABLEID, IMPPRIO) VALUES('A', 1)"));
    }
    return project;
}
