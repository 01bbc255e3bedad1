#include "dialogs/review_actions.h"

#include "datasets/sqlite_mem_dataset.h"
#include "dialogs/dub_viewer.h"
#include "dialogs/search_address.h"
#include "dialogs/sim_report_viewer.h"
#include "project/dedup_database.h"
#include "shell/main_form.h"

namespace {

TDedupDatabase *OpenProject(TMainForm &aMain) {
    TDedupDatabase *project = aMain.DedupDatabase();
    return project && project->Connected() ? project : nullptr;
}

// An import in pool "A" and one in pool "B".
bool HasBothPools(TDedupDatabase &aProject) {
    std::unique_ptr<TSQLiteMemDataset> imports;
    if (!aProject.LoadImports(imports) || !imports)
        return false;
    bool a = false;
    bool b = false;
    for (imports->First(); !imports->Eof(); imports->Next()) {
        const QString pool = imports->FieldByName(QStringLiteral("IMPTABLEID")).AsString();
        a = a || pool == u'A';
        b = b || pool == u'B';
    }
    return a && b;
}

} // namespace

void ShowDuplicateViewer(TMainForm &aMain, TAddressDeDUBMode aAddressMode, bool aPhone, bool aEMail) {
    TDedupDatabase *project = OpenProject(aMain);
    if (!project)
        return;
    TDubViewOptions options;
    options.setFlag(TDubViewOption::dvoTable, HasBothPools(*project));
    options.setFlag(TDubViewOption::dvoPrio, project->Imports() && project->Imports()->RecordCount() > 1);
    options.setFlag(TDubViewOption::dvoPhone, aPhone);
    options.setFlag(TDubViewOption::dvoEMail, aEMail);
    TDubViewer viewer(aMain, &aMain);
    viewer.SetAddressMode(aAddressMode);
    viewer.SetDatabase(
        project, [project, options] { return project->GetDuplicates(true, TDubViewFilter(), options); });
    aMain.Services().ExecDialog(viewer);
    aMain.activateWindow();
}

void ShowSimilarityReport(TMainForm &aMain, TAddressDeDUBMode aAddressMode) {
    TDedupDatabase *project = OpenProject(aMain);
    if (!project)
        return;
    TSimReportViewer report(aMain, &aMain);
    report.SetConnection(project, aAddressMode, TDubViewOption::dvoReportBySimilarity);
    aMain.Services().ExecDialog(report);
    aMain.activateWindow();
}

void ShowAddressSearch(TMainForm &aMain) {
    TSearchAddress search(aMain, &aMain);
    search.SetDatabase(OpenProject(aMain));
    aMain.Services().ExecDialog(search);
}
