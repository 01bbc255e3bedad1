#pragma once

// The main window: the wizard with its seven pages, the message panel, the
// menus, and what every page shares (the projects database, the open project,
// the threshold matrices, the export options, the busy flag, the services).
// It is the host the pages see, and the one place that knows every page: it
// creates them, answers their events and holds the rules that lead from page
// to page.

#include "shell/host.h"
#include "shell/project_events.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class TADEMessageData;
class TCancelDialog;
class TCancelDialogHost;
class TMessageList;
class TSQLite3CustomObj;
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

class TMainForm : public QMainWindow, public TUiHost {
    Q_OBJECT

public:
    // aServices outlives the window (tests pass a recording fake).
    explicit TMainForm(UiServices &aServices, QWidget *aParent = nullptr);
    ~TMainForm() override;

    // The host the pages see (shell/host.h).
    UiServices &Services() const override { return fServices; }
    TBusyState &BusyState() override { return fBusy; }
    bool RunAction(const std::function<void()> &aAction) override;
    QWidget &Window() override { return *this; }
    TModalResult ShowMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons) override;
    TADEMessageData *AddLogMessage(const QString &aText, TADEMessageData *aLine = nullptr) override;
    void RefreshMessages() override;
    TWizardFrame &Wizard() const override { return *fWizard; }
    void UpdatePageButtons(TWizardPageId aPage) override;
    TProjectDatabase *ProjectDatabase() const override { return fDBProject.get(); }
    TDedupDatabase *DedupDatabase() const override { return fDBDedup.get(); }
    void SetDedupDatabase(std::unique_ptr<TDedupDatabase> aProject) override;
    void AttachWaitDialog(TDedupDatabase &aProject) override;
    TProjectEvents &Events() override { return fEvents; }
    TvetakThresholds *Thresholds() const override { return fThresholds.get(); }
    TDescriptorParser &ExportOptions() const override { return *fExportOptions; }
    void ResetExportOptions() override;
    void LoadFieldAliases(bool aKeepList) override;
    const std::vector<TFieldAlias> &FieldAliases() const override { return fFieldAliases; }
    QAction *SearchAddressAction() const override { return fSearchAddressAction; }
    QAction *SearchAddressSeparator() const override { return fSearchAddressSeparator; }
    QAction *IOTestAction() const override { return fIOTestAction; }

    bool Busy() const { return fBusy.Busy(); }
    // An operation runs: the busy flag is set or a statement runs under the
    // cancel dialog. Closing is refused meanwhile.
    bool OperationRunning() const;
    // The cancel dialog of the running statement; null between statements.
    TCancelDialog *CancelDialog() const;
    // The three command events every open project is given (also for tests).
    bool DatabaseStartCmd(TSQLite3CustomObj *aSQLite);
    bool DatabaseProgressCmd(TSQLite3CustomObj *aSQLite);
    void DatabaseEndCmd(TSQLite3CustomObj *aSQLite);

    // The page-2 Next handler: prepares the later pages for the selected
    // project; false stops the move.
    bool OverviewNextClicked();
    // The page before or after aFrom by the open project's imports; nothing
    // keeps the wizard's order.
    std::optional<TWizardPageId> Route(TWizardPageId aFrom, bool aForward);
    // Shows or hides what the switches of aArguments (program path first) ask for.
    void ApplyCommandLine(const QStringList &aArguments);
    // Start-up failed: only closing is possible.
    bool StartupFailed() const { return fStartupFailed; }

    // The hidden menu entry "Stützpunkte importieren", which opens the branch import.
    QAction *ImportBranchesAction() const { return fImportBranchesAction; }
    QAction *ExitAction() const { return fExitAction; }
    TMessageList &MessageList() const { return *fMessageList; }

    TWelcomePage &WelcomePage() const { return *fWelcomePage; }
    TOverviewPage &OverviewPage() const { return *fOverviewPage; }
    TImportFilesPage &ImportFilesPage() const { return *fImportFilesPage; }
    TDatasourcePage &DatasourcePage() const { return *fDatasourcePage; }
    TDedupOptionsPage &DedupOptionsPage() const { return *fDedupOptionsPage; }
    TDedupPage &DedupPage() const { return *fDedupPage; }
    TExportPage &ExportPage() const { return *fExportPage; }

protected:
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void BuildMenus();
    void BuildLayout();
    // Who answers the pages' events.
    void ConnectEvents();
    void FitToScreen();
    void CreateStores();
    // The projects database; a damaged one is set aside for a new list when
    // the user agrees. None when he does not.
    std::unique_ptr<TProjectDatabase> OpenProjectDatabase();
    // No way past the welcome page: why, on the page and in the log.
    void StopStartup(const QString &aWhy);
    void ActivePageChanged(TWizardPageId aPage);
    void SetNextEnabled(TWizardPageId aPage, bool aEnabled);
    void ExitClicked();
    // The extra columns that earlier imports of the open project created.
    void AddProjectFieldAliases();
    // Closes and frees the open project; a Close that raises is logged.
    void FreeProject();

    UiServices &fServices;
    TBusyState fBusy;
    TProjectEvents fEvents;
    std::unique_ptr<TProjectDatabase> fDBProject;
    std::unique_ptr<TDedupDatabase> fDBDedup;
    std::unique_ptr<TvetakThresholds> fThresholds;
    std::unique_ptr<TDescriptorParser> fExportOptions;
    std::unique_ptr<TCancelDialogHost> fCancelDialogs;
    std::vector<TFieldAlias> fFieldAliases;
    bool fStartupFailed = false;

    TMessageList *fMessageList = nullptr;
    QMenu *fModulesMenu = nullptr;
    QMenu *fScriptMenu = nullptr;
    QAction *fSearchAddressAction = nullptr;
    QAction *fSearchAddressSeparator = nullptr;
    QAction *fIOTestAction = nullptr;
    QAction *fImportBranchesAction = nullptr;
    QAction *fExitAction = nullptr;

    TWizardFrame *fWizard = nullptr;
    TWelcomePage *fWelcomePage = nullptr;
    TOverviewPage *fOverviewPage = nullptr;
    TImportFilesPage *fImportFilesPage = nullptr;
    TDatasourcePage *fDatasourcePage = nullptr;
    TDedupOptionsPage *fDedupOptionsPage = nullptr;
    TDedupPage *fDedupPage = nullptr;
    TExportPage *fExportPage = nullptr;
};
