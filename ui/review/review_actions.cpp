/*
 * Starts the three review dialogs modally from the main window. Each runs only on a connected
 * project, except the address search, which opens without one. After the viewer or the report
 * closes, MarksChanged is raised and the main window gets focus back.
 */
#include "review/review_actions.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "review/dub_viewer.h"
#include "review/search_address.h"
#include "review/sim_report_viewer.h"
#include "shell/host.h"
#include "shell/project_events.h"

namespace {

// Returns null both when no project is loaded and when the loaded one is not connected.
TDedupDatabase *OpenProject(TUiHost &aHost) {
    TDedupDatabase *project = aHost.DedupDatabase();
    return project && project->Connected() ? project : nullptr;
}

} // namespace

void ShowDuplicateViewer(TUiHost &aHost, TAddressDeDUBMode aAddressMode, bool aPhone, bool aEMail) {
    TDedupDatabase *project = OpenProject(aHost);
    if (!project)
        return;
    TDubViewOptions options;
    options.setFlag(TDubViewOption::dvoTable, project->HasBothPools());
    // The priority column is offered only when the imports dataset exists and holds at least two
    // records.
    options.setFlag(TDubViewOption::dvoPrio, project->Imports() && project->Imports()->RecordCount() > 1);
    options.setFlag(TDubViewOption::dvoPhone, aPhone);
    options.setFlag(TDubViewOption::dvoEMail, aEMail);
    TDubViewer viewer(aHost, &aHost.Window());
    viewer.SetAddressMode(aAddressMode);
    viewer.SetDatabase(
        project, [project, options] { return project->GetDuplicates(true, TDubViewFilter(), options); });
    aHost.Services().ExecDialog(viewer);
    // Raised after every close, whether or not anything in the dialog changed a mark.
    aHost.Events().MarksChanged.Raise();
    aHost.Window().activateWindow();
}

void ShowSimilarityReport(TUiHost &aHost, TAddressDeDUBMode aAddressMode) {
    TDedupDatabase *project = OpenProject(aHost);
    if (!project)
        return;
    TSimReportViewer report(aHost, &aHost.Window());
    report.SetConnection(project, aAddressMode, TDubViewOption::dvoReportBySimilarity);
    aHost.Services().ExecDialog(report);
    aHost.Events().MarksChanged.Raise();
    aHost.Window().activateWindow();
}

void ShowAddressSearch(TUiHost &aHost) {
    TSearchAddress search(aHost, &aHost.Window());
    // May pass null; the dialog then has an empty field list and Execute does nothing.
    search.SetDatabase(OpenProject(aHost));
    aHost.Services().ExecDialog(search);
}
