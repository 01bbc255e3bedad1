/*
 * Opens the review dialogs on the main window's project. The two result viewers run only while the
 * project is connected, and afterwards refresh the found counts and bring the main window forward
 * again.
 */
#include "dialogs/review_actions.h"

#include "datasets/sqlite_mem_dataset.h"
#include "dialogs/dub_viewer.h"
#include "dialogs/search_address.h"
#include "dialogs/sim_report_viewer.h"
#include "pages/dedup_page.h"
#include "pages/import_files_page.h"
#include "project/dedup_database.h"
#include "shell/main_form.h"

namespace {

TDedupDatabase *OpenProject(TMainForm &aMain) {
    // Returns null for a missing or disconnected project, which the first two functions treat as
    // nothing to show.
    TDedupDatabase *project = aMain.DedupDatabase();
    return project && project->Connected() ? project : nullptr;
}

} // namespace

void ShowDuplicateViewer(TMainForm &aMain, TAddressDeDUBMode aAddressMode, bool aPhone, bool aEMail) {
    TDedupDatabase *project = OpenProject(aMain);
    if (!project)
        return;
    TDubViewOptions options;
    options.setFlag(TDubViewOption::dvoTable, aMain.ImportFilesPage().HasBothPools());
    options.setFlag(TDubViewOption::dvoPrio, project->Imports() && project->Imports()->RecordCount() > 1);
    options.setFlag(TDubViewOption::dvoPhone, aPhone);
    options.setFlag(TDubViewOption::dvoEMail, aEMail);
    TDubViewer viewer(aMain, &aMain);
    viewer.SetAddressMode(aAddressMode);
    viewer.SetDatabase(
        project, [project, options] { return project->GetDuplicates(true, TDubViewFilter(), options); });
    aMain.Services().ExecDialog(viewer);
    // Runs only after the modal viewer has closed.
    aMain.DedupPage().RefreshFoundCounts();
    aMain.activateWindow();
}

void ShowSimilarityReport(TMainForm &aMain, TAddressDeDUBMode aAddressMode) {
    TDedupDatabase *project = OpenProject(aMain);
    if (!project)
        return;
    TSimReportViewer report(aMain, &aMain);
    report.SetConnection(project, aAddressMode, TDubViewOption::dvoReportBySimilarity);
    aMain.Services().ExecDialog(report);
    aMain.DedupPage().RefreshFoundCounts();
    aMain.activateWindow();
}

void ShowAddressSearch(TMainForm &aMain) {
    TSearchAddress search(aMain, &aMain);
    // The search dialog is still shown when no project is connected, and then receives null.
    search.SetDatabase(OpenProject(aMain));
    aMain.Services().ExecDialog(search);
}
