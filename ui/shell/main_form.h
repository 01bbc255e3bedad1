#pragma once

// The main window: the wizard with its seven pages, the message panel, the
// menus, and what every page shares (the projects database, the open project,
// the threshold matrices, the export options, the busy flag, the services).
// Each page is a class of its own in ui/pages; the window holds the rules that
// lead from page to page.

#include "shell/busy_state.h"
#include "shell/services.h"
#include "shell/wizard_page.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class TADEMessageData;
class TDedupDatabase;
class TDescriptorParser;
class TProjectDatabase;
class TvetakThresholds;
class TWizardFrame;
class TWelcomePage;
class TOverviewPage;
class TImportFilesPage;
class TDatasourcePage;
class TDedupOptionsPage;
class TDedupPage;
class TExportPage;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // aServices outlives the window (tests pass a recording fake).
    explicit TMainForm(UiServices &aServices, QWidget *aParent = nullptr);
    ~TMainForm() override;

    UiServices &Services() const { return fServices; }
    TBusyState &BusyState() { return fBusy; }
    bool Busy() const { return fBusy.Busy(); }

    // Runs a user action: returns at once while the window is busy; any
    // exception reaches the user as an error dialog and the window stays usable.
    // False when the action did not run or raised.
    bool RunAction(const std::function<void()> &aAction);

    // Every message to the user: warning or error with OK, confirmation with
    // Yes and No; owned by and centred on the window.
    TModalResult ShowMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons);
    // A new line of the message log (aLine null) or a new caption for aLine;
    // then the message list is redrawn.
    TADEMessageData *AddLogMessage(const QString &aText, TADEMessageData *aLine = nullptr);
    void RefreshMessages();
    // The Next-button rule of a page.
    void UpdatePageButtons(TWizardPageId aPage);
    // The targets offered in the mapping row of the preview frame.
    void LoadFieldAliases(bool aKeepList);

    // The projects database (fDBProject); null when start-up failed.
    TProjectDatabase *ProjectDatabase() const { return fDBProject.get(); }
    // The open project (fDBDedup); null when none is open.
    TDedupDatabase *DedupDatabase() const { return fDBDedup.get(); }
    // Makes aProject the open project; the previous one is closed (a Close that
    // raises is logged, and the object is still freed). Refused while busy.
    void SetDedupDatabase(std::unique_ptr<TDedupDatabase> aProject);
    TvetakThresholds *Thresholds() const { return fThresholds.get(); }
    TDescriptorParser &ExportOptions() const { return *fExportOptions; }

    TWizardFrame &Wizard() const { return *fWizard; }
    TWelcomePage &WelcomePage() const { return *fWelcomePage; }
    TOverviewPage &OverviewPage() const { return *fOverviewPage; }
    TImportFilesPage &ImportFilesPage() const { return *fImportFilesPage; }
    TDatasourcePage &DatasourcePage() const { return *fDatasourcePage; }
    TDedupOptionsPage &DedupOptionsPage() const { return *fDedupOptionsPage; }
    TDedupPage &DedupPage() const { return *fDedupPage; }
    TExportPage &ExportPage() const { return *fExportPage; }

private:
    UiServices &fServices;
    TBusyState fBusy;
    std::unique_ptr<TProjectDatabase> fDBProject;
    std::unique_ptr<TDedupDatabase> fDBDedup;
    std::unique_ptr<TvetakThresholds> fThresholds;
    std::unique_ptr<TDescriptorParser> fExportOptions;

    TWizardFrame *fWizard = nullptr;
    TWelcomePage *fWelcomePage = nullptr;
    TOverviewPage *fOverviewPage = nullptr;
    TImportFilesPage *fImportFilesPage = nullptr;
    TDatasourcePage *fDatasourcePage = nullptr;
    TDedupOptionsPage *fDedupOptionsPage = nullptr;
    TDedupPage *fDedupPage = nullptr;
    TExportPage *fExportPage = nullptr;
};
