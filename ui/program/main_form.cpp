/*
 * Builds the program's main window: menus, a wizard frame holding the seven pages, and a
 * fixed-height message list below it. It then opens the project list and sizes the window to the
 * screen. The form owns the project list database, the open project, the thresholds and the export
 * options, and it connects the events in fEvents to the page methods that react to them. User
 * actions run through RunAction, which refuses to run while busy and turns any exception into a
 * logged error dialog. Switching projects and closing the window are both refused while an
 * operation runs. The destructor frees things in order: cancel dialogs, the datasource preview,
 * the wizard with its pages, then the project and the stores.
 */
#include "program/main_form.h"

#include "shell/failure_log.h"

#include "common/cancel_dialog.h"
#include "common/look.h"
#include "datasets/sqlite_mem_dataset.h"
#include "export/export_page.h"
#include "importing/filiale_import_dlg.h"
#include "importing/import_files_page.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "project/storage_failure.h"
#include "projects/overview_page.h"
#include "projects/welcome_page.h"
#include "review/review_actions.h"
#include "search/dedup_options_page.h"
#include "search/dedup_page.h"
#include "settings/project_database.h"
#include "settings/vetak_thresholds.h"
#include "shell/cancel_dialog_host.h"
#include "shell/message_list.h"
#include "shell/wizard_frame.h"
#include "sources/datasource_page.h"
#include "streams/descriptor_parser.h"
#include "text/command_line_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

using SQLite3Datasets::TField;

namespace {

// The fixed client area, in device-independent pixels.
constexpr int cClientWidth = 844;
constexpr int cClientHeight = 692;
// This is the message panel's fixed height; the wizard takes all the remaining client height.
constexpr int cMessagePanelHeight = 96;

QString ErrorText(const std::exception &aError) {
    return UserErrorText(aError);
}

// Nothing saved or confirmed yet: an empty descriptor, so that an export
// keeps its own defaults (header, double quote, TAB or ";" for .csv).
std::unique_ptr<TDescriptorParser> NoExportOptions() {
    auto options = std::make_unique<TDescriptorParser>();
    // A zero character for both delimiters is what makes this descriptor count as empty.
    options->SetFieldDelimiter(QChar(0));
    options->SetRecordDelimiter(QChar(0));
    return options;
}

} // namespace

TMainForm::TMainForm(UiServices &aServices, QWidget *aParent)
    : QMainWindow(aParent), fServices(aServices), fExportOptions(NoExportOptions()),
      fCancelDialogs(std::make_unique<TCancelDialogHost>(*this, fBusy)) {
    InitUiResources();
    setWindowTitle(QStringLiteral("veTAK Dublettenerkennung"));
    QIcon icon;
    // Both icon sizes go into one QIcon, so Qt can pick the sharper one on high-density screens.
    icon.addFile(QStringLiteral(":/vetak/icon.png"));
    icon.addFile(QStringLiteral(":/vetak/icon@2x.png"));
    setWindowIcon(icon);
    setFont(VetakLook::ProgramFont(13));
    QPalette formColors = palette();
    formColors.setColor(QPalette::Window, VetakLook::FormColor);
    setPalette(formColors);
    setAutoFillBackground(true);

    // The calls must run in this order. BuildLayout connects the branch import action that
    // BuildMenus creates, ApplyCommandLine switches the search actions from BuildMenus, the
    // message list is bound before CreateStores writes its first log lines, and FitToScreen
    // measures the finished menu bar.
    BuildMenus();
    BuildLayout();
    ApplyCommandLine(QCoreApplication::arguments());
    fMessageList->Bind();
    CreateStores();
    FitToScreen();
}

TMainForm::~TMainForm() {
    // Nothing of the window may run a statement from here on.
    fCancelDialogs->Free();
    try {
        DatasourcePage().ClearPreview();
    } catch (...) {
        // Destruction goes on whatever a page fails to free.
    }
    // The pages hold datasets and views over the project: they go first.
    delete fWizard;
    fWizard = nullptr;
    // FreeProject may log a failed close, so the message list is unbound only after it.
    FreeProject();
    fThresholds.reset();
    fDBProject.reset();
    fExportOptions.reset();
    fMessageList->Unbind();
}

void TMainForm::BuildMenus() {
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&Datei"));
    fExitAction = fileMenu->addAction(QStringLiteral("&Beenden"));
    connect(fExitAction, &QAction::triggered, this, [this] { RunAction([this] { ExitClicked(); }); });

    fModulesMenu = menuBar()->addMenu(QStringLiteral("&Module"));
    fImportBranchesAction = fModulesMenu->addAction(QStringLiteral("Stützpunkte importieren"));
    // The branch import entry and its Modules menu are both hidden, but the entry is still
    // connected in BuildLayout.
    fImportBranchesAction->setVisible(false);
    fModulesMenu->menuAction()->setVisible(false);

    // Running scripts is not offered; the menu stays out of sight.
    fScriptMenu = menuBar()->addMenu(QStringLiteral("&Skript"));
    fScriptMenu->addAction(QStringLiteral("Skript ausführen"));
    fScriptMenu->menuAction()->setVisible(false);

    QMenu *settingsMenu = menuBar()->addMenu(QStringLiteral("&Einstellungen"));
    settingsMenu->setToolTipsVisible(true);
    settingsMenu->addSeparator();
    fIOTestAction = settingsMenu->addAction(QStringLiteral("IO Test durchführen"));
    fIOTestAction->setCheckable(true);
    const QString ioHint = QStringLiteral("Beim Deduplizieren werden nur Dateioperationen durchgeführt");
    fIOTestAction->setToolTip(ioHint);
    fIOTestAction->setStatusTip(ioHint);

    // The address search action and its separator are owned by the window. ApplyCommandLine makes
    // them visible only when the IDE switch is given.
    fSearchAddressAction = new QAction(QStringLiteral("Adresse suchen"), this);
    connect(fSearchAddressAction, &QAction::triggered, this,
            [this] { RunAction([this] { ShowAddressSearch(*this); }); });
    fSearchAddressSeparator = new QAction(this);
    fSearchAddressSeparator->setSeparator(true);
}

// The client area stacks the wizard, which takes all spare height through stretch factor 1, above
// the fixed-height message panel.
void TMainForm::BuildLayout() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    fWizard = new TWizardFrame(client);
    fWizard->SetHeaderPicture(VetakLook::Picture(QStringLiteral("header")));
    layout->addWidget(fWizard, 1);

    auto *messagePanel = new QWidget(client);
    messagePanel->setObjectName(QStringLiteral("panMessages"));
    messagePanel->setFixedHeight(cMessagePanelHeight);
    auto *panelLayout = new QVBoxLayout(messagePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    fMessageList = new TMessageList(messagePanel);
    fMessageList->setObjectName(QStringLiteral("lvMessages"));
    panelLayout->addWidget(fMessageList);
    layout->addWidget(messagePanel);
    setCentralWidget(client);

    fWelcomePage = new TWelcomePage(*this);
    fOverviewPage = new TOverviewPage(*this);
    fImportFilesPage = new TImportFilesPage(*this);
    fDatasourcePage = new TDatasourcePage(*this);
    fDedupOptionsPage = new TDedupOptionsPage(*this);
    // The run page receives the options page, so the options page must be created first.
    fDedupPage = new TDedupPage(*this, *fDedupOptionsPage);
    fExportPage = new TExportPage(*this);
    for (TWizardPage *page :
         std::initializer_list<TWizardPage *>{fWelcomePage, fOverviewPage, fImportFilesPage, fDatasourcePage,
                                              fDedupOptionsPage, fDedupPage, fExportPage})
        fWizard->AddPage(page);
    // The export page ends the wizard.
    fWizard->SetButtonEnabled(TWizardPageId::Export, TWizardButton::Next, false);
    // The run page's result buttons open the review of the open project.
    fDedupPage->SetShowDuplicatesHook([this] {
        // The address mode and the checked state of the phone and e-mail passes are read when the
        // button is pressed, not when the hook is set.
        ShowDuplicateViewer(*this, fDedupOptionsPage->GetAddressMode(),
                            fDedupPage->PassBox(TDedupPage::psPhone)->isChecked(),
                            fDedupPage->PassBox(TDedupPage::psEMail)->isChecked());
    });
    fDedupPage->SetDubOverviewHook(
        [this] { ShowSimilarityReport(*this, fDedupOptionsPage->GetAddressMode()); });
    // The hidden menu entry of the branch import.
    connect(fImportBranchesAction, &QAction::triggered, this, [this] {
        RunAction([this] {
            TFilialeImport dialog(Services(), this);
            Services().ExecDialog(dialog);
        });
    });
    // ConnectEvents refers to every page, so it runs only after all of them exist.
    ConnectEvents();

    // The wizard runs its own actions through RunAction and asks Route and OverviewNextClicked
    // where to go, so its page moves follow the open project.
    fWizard->SetActionRunner([this](const std::function<void()> &aAction) { return RunAction(aAction); });
    fWizard->SetRoute([this](TWizardPageId aFrom, bool aForward) { return Route(aFrom, aForward); });
    fWizard->SetNextHandler(TWizardPageId::Overview, [this] { return OverviewNextClicked(); });
    connect(fWizard, &TWizardFrame::PageChanged, this, &TMainForm::ActivePageChanged);
    // Cancel and Finish both just close the window, so they pass through the checks in closeEvent.
    connect(fWizard, &TWizardFrame::CancelClicked, this, &QWidget::close);
    connect(fWizard, &TWizardFrame::FinishClicked, this, &QWidget::close);
}

void TMainForm::ConnectEvents() {
    fEvents.ProjectOpened.Connect([this] {
        fDedupOptionsPage->LoadDedupOptions();
        fExportPage->LoadExportOptions();
    });
    fEvents.ImportsChanged.Connect([this] { fImportFilesPage->LoadImportOverview(); });
    fEvents.ImportListLoaded.Connect(
        [this](const TSQLiteMemDataset *aImports) { fOverviewPage->ShowImportOverview(aImports); });
    fEvents.ImportListShown.Connect([this] { fExportPage->RefreshImports(); });
    fEvents.ImportEnded.Connect([this] { fImportFilesPage->ImportsAfterScroll(); });
    fEvents.ImportsReleasing.Connect([this] { fImportFilesPage->LetGoOfImports(); });
    fEvents.ImportedRowsOutdated.Connect([this] { fImportFilesPage->ClearImportedData(); });
    fEvents.PreviewOutdated.Connect([this] { fDatasourcePage->ClearPreview(); });
    // An outdated run first clears the progress display and then shows the last stored run again.
    fEvents.RunOutdated.Connect([this] {
        fDedupPage->ResetProgress();
        fDedupPage->RestoreLastRun();
    });
    fEvents.MarksChanged.Connect([this] { fDedupPage->ShowProjectFigures(); });
    fEvents.DedupOptionsLoaded.Connect(
        [this](const TvtStateManager &aState) { fDedupPage->LoadPasses(aState); });
    fEvents.ExtendedOptionsToggled.Connect(
        [this](bool aVisible) { fDedupOptionsPage->SetExtendedOptionsVisible(aVisible); });
}

// For example, with a menu bar 24 pixels high the window wants 844 by 716. On a work area of 1920
// by 1040 that size plus the 16 by 40 frame allowance fits, so the size is fixed. On a work area
// of 1366 by 728, 716 + 40 exceeds 728, so the window is resized to 844 by 688 and stays
// resizable.
void TMainForm::FitToScreen() {
    const int menuHeight = menuBar()->sizeHint().height();
    const QSize wanted(cClientWidth, cClientHeight + menuHeight);
    // With no screen at all, the area is exactly the wanted size. That fails the fit test, so the
    // window ends up at the wanted size minus the frame allowance.
    const QScreen *display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect area = display != nullptr ? display->availableGeometry() : QRect(QPoint(0, 0), wanted);
    // Room for the frame the window manager adds.
    const QSize frame(16, 40);
    if (area.width() >= wanted.width() + frame.width() && area.height() >= wanted.height() + frame.height()) {
        setFixedSize(wanted);
    } else {
        // A smaller screen: as large as it allows, and the user may resize.
        resize(wanted.boundedTo(area.size() - frame));
    }
    // The window is centred on the work area using the size just set.
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TMainForm::ApplyCommandLine(const QStringList &aArguments) {
    const bool ide = HasCommandLineSwitch(QStringLiteral("IDE"), aArguments);
    fSearchAddressAction->setVisible(ide);
    fSearchAddressSeparator->setVisible(ide);
}

// Only a damaged list is offered to be set aside; any other project database error goes on to
// CreateStores. Declining returns null. If the fresh list opened after SetAside also fails, that
// exception is not caught here either.
std::unique_ptr<TProjectDatabase> TMainForm::OpenProjectDatabase() {
    try {
        return std::make_unique<TProjectDatabase>(QString());
    } catch (const EProjectDatabaseError &error) {
        // A damaged list need not end all work: the project files are apart
        // from it and can be added to a new list.
        if (error.Kind() != EProjectDatabaseError::TKind::Damaged)
            throw;
        const QString offer =
            error.Message() +
            QStringLiteral(
                "\n\nSoll die beschädigte Datei beiseitegelegt (umbenannt) und mit einer neuen, leeren "
                "Projektliste begonnen werden? Ihre Projektdateien können Sie danach mit \"Neues Projekt "
                "erstellen\" (bestehende Projektdatei hinzufügen) wieder aufnehmen. Eigene "
                "Vergleichsmatrizen bleiben in der beiseitegelegten Datei.");
        if (ShowMessageDlg(offer, TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
            return nullptr;
        // SetAside moves the damaged file out of the way and returns its new name, which is logged
        // before a new, empty list is opened.
        const QString aside = TProjectDatabase::SetAside();
        AddLogMessage(
            QStringLiteral("Die beschädigte Projektdatenbank wurde als \"%1\" beiseitegelegt").arg(aside));
        return std::make_unique<TProjectDatabase>(QString());
    }
}

// Startup stops, with the reason kept on the welcome page, on any exception or when the user
// declines to set a damaged list aside. fDBProject can then be null, and UpdatePageButtons handles
// that case.
void TMainForm::CreateStores() {
    try {
        fDBProject = OpenProjectDatabase();
        if (!fDBProject) {
            // Declined: the damaged file stays for the user to look after.
            const QString file = TProjectDatabase::FileName();
            StopStartup(
                QStringLiteral(
                    "veTAK kann ohne seine Projektdatenbank nicht weiterarbeiten: sie enthält die "
                    "Liste Ihrer Projekte und Ihre eigenen Vergleichsmatrizen. Die Projektdatenbank "
                    "\"%1\" ist beschädigt und wurde nicht beiseitegelegt.\n\n"
                    "So können Sie weiterarbeiten: Starten Sie veTAK erneut und antworten Sie auf die "
                    "Frage nach der beschädigten Projektdatenbank mit \"Ja\". Oder verschieben Sie "
                    "die Datei \"%1\" selbst an einen anderen Ort und starten Sie veTAK danach "
                    "erneut. Ihre Projektdateien sind davon nicht betroffen.")
                    .arg(file));
            return;
        }
        AddLogMessage(QStringLiteral("Projektdatenbank \"%1\" geladen").arg(fDBProject->ProjectFile()));

        TSQLiteMemDataset &projects = fDBProject->Projects();
        // Fields missing from the project list are skipped in this loop and in the next.
        for (const char *hidden : {"PRJID", "PRJFILENAME", "PRJSTATE"})
            if (TField *field = projects.FindField(QString::fromLatin1(hidden)))
                field->SetVisible(false);
        const std::pair<const char *, std::pair<const char *, int>> shown[] = {
            {"PRJNAME", {"Projektbezeichnung", 62}}, {"PRJCREATED", {"Erstellt am", 20}}};
        for (const auto &[name, look] : shown) {
            if (TField *field = projects.FindField(QString::fromLatin1(name))) {
                field->SetDisplayLabel(QString::fromUtf8(look.first));
                field->SetDisplayWidth(look.second);
                field->SetOnGetText(&TDedupDatabase::DisplayGetText);
            }
        }
        UpdatePageButtons(TWizardPageId::Overview);

        LoadFieldAliases(false);
        // The matrix choice is filled only when the thresholds load from the project database.
        fThresholds = std::make_unique<TvetakThresholds>();
        if (fThresholds->LoadFromDatabase(fDBProject->Database()))
            DedupOptionsPage().FillMatrixChoice();
        // A new current project row opens its project. Not a user action: it
        // also follows deletions made under the busy flag.
        connect(&projects, &SQLite3Datasets::TMemDataset::AfterScroll, this, [this] {
            // Errors are shown right here because this slot runs outside RunAction, and no
            // exception may leave a Qt slot.
            try {
                OverviewPage().ProjectsAfterScroll();
            } catch (const std::exception &error) {
                ShowMessageDlg(ErrorText(error), TMsgDlgType::Error, TMsgDlgButtons::Ok);
            }
        });
        // The current row is followed once at startup, because no scroll has happened yet.
        OverviewPage().ProjectsAfterScroll();
    } catch (const std::exception &error) {
        ShowMessageDlg(ErrorText(error), TMsgDlgType::Error, TMsgDlgButtons::Ok);
        // The error is shown in a dialog and then kept by StopStartup on the welcome page and in
        // the log.
        StopStartup(ErrorText(error));
    }
}

void TMainForm::StopStartup(const QString &aWhy) {
    // Told where it stays in view: the welcome page, which is all that is
    // left, and the log, which the user reads back later.
    fStartupFailed = true;
    fWizard->SetButtonVisible(TWizardPageId::Welcome, TWizardButton::Next, false);
    fWelcomePage->ShowStartupProblem(aWhy);
    // Paragraph breaks and single line breaks each become one space, so the reason fits on one log
    // line.
    AddLogMessage(QString(aWhy).replace(QStringLiteral("\n\n"), QStringLiteral(" ")).replace(u'\n', u' '));
}

void TMainForm::ResetExportOptions() {
    fExportOptions = NoExportOptions();
}

// Returns false without running anything while busy, false after a failure and true on success.
// Non-standard exceptions get a generic German text. LogFailureOnce receives the log length taken
// before the action ran.
bool TMainForm::RunAction(const std::function<void()> &aAction) {
    if (Busy())
        return false;
    // What the dialog tells stays in the log, which the user reads back later.
    const int logged = MessageLogLength();
    QString failure;
    try {
        aAction();
        return true;
    } catch (const std::exception &error) {
        failure = ErrorText(error);
    } catch (...) {
        failure = QStringLiteral("Unbekannter Fehler");
    }
    LogFailureOnce(*this, logged, failure);
    ShowMessageDlg(failure, TMsgDlgType::Error, TMsgDlgButtons::Ok);
    return false;
}

TModalResult TMainForm::ShowMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons) {
    return fServices.MessageDialog(this, aText, aType, aButtons);
}

// Without aLine, a new log line is added and returned. With one, that line's caption is replaced,
// so a caller can keep updating a single line as its work goes on.
TADEMessageData *TMainForm::AddLogMessage(const QString &aText, TADEMessageData *aLine) {
    if (!aLine)
        aLine = AddMessage(aText, 0, TADEMessageState::msStarting);
    else
        aLine->SetCaption(aText);
    RefreshMessages();
    return aLine;
}

void TMainForm::RefreshMessages() {
    fMessageList->Refresh();
}

void TMainForm::SetNextEnabled(TWizardPageId aPage, bool aEnabled) {
    fWizard->SetButtonEnabled(aPage, TWizardButton::Next, aEnabled);
}

// On the Overview page, the row buttons follow whether the list is active and has rows, and Next
// also needs a project object. On the Datasource page, Next needs an import. On every other page,
// Next is enabled.
void TMainForm::UpdatePageButtons(TWizardPageId aPage) {
    switch (aPage) {
    case TWizardPageId::Overview:
        if (fDBProject) {
            const SQLite3Datasets::TMemDataset &projects = fDBProject->Projects();
            const bool current = projects.Active() && projects.RecordCount() > 0;
            OverviewPage().SetProjectButtonsEnabled(current);
            // A row whose project was refused still takes "Weiter >", which says why.
            SetNextEnabled(aPage, current && fDBDedup);
        } else {
            SetNextEnabled(aPage, false);
        }
        break;
    case TWizardPageId::Datasource:
        SetNextEnabled(aPage, fDBDedup && fDBDedup->HasImport());
        break;
    default:
        SetNextEnabled(aPage, true);
        break;
    }
}

// Entering the datasource page ties Next to whether a preview is shown, overriding the
// import-based rule in UpdatePageButtons.
void TMainForm::ActivePageChanged(TWizardPageId aPage) {
    if (aPage == TWizardPageId::Datasource)
        SetNextEnabled(aPage, DatasourcePage().HasPreview());
}

// With aKeepList false, the list is rebuilt from the fixed targets; with true, the current list is
// kept and only project fields are added. FieldAliasesChanged is raised in both cases.
void TMainForm::LoadFieldAliases(bool aKeepList) {
    if (!aKeepList) {
        fFieldAliases.clear();
        for (const TFieldTarget &target : FixedFieldTargets)
            fFieldAliases.push_back(
                {QString::fromLatin1(target.fTarget), QString::fromUtf8(target.fLabel), target.fSeveral});
    }
    if (fDBDedup && fDBDedup->Connected())
        AddProjectFieldAliases();
    fEvents.FieldAliasesChanged.Raise();
}

// A project field whose name matches an existing target, compared without case, is skipped, so no
// target appears twice. A null query result adds nothing.
void TMainForm::AddProjectFieldAliases() {
    const std::unique_ptr<TSQLiteMemDataset> fields =
        fDBDedup->RunQuery(QStringLiteral("SELECT * FROM FIELDS"));
    if (!fields)
        return;
    for (fields->First(); !fields->Eof(); fields->Next()) {
        const QString name = fields->FieldByName(QStringLiteral("FLDNAME")).AsString();
        const bool known =
            std::any_of(fFieldAliases.begin(), fFieldAliases.end(), [&](const TFieldAlias &alias) {
                return alias.fTarget.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            fFieldAliases.push_back(
                {name, fields->FieldByName(QStringLiteral("FLDMAPTO")).AsString(), false});
    }
}

// Switching is refused while an operation runs, so the open project is never freed under it. A
// null aProject only closes the current project.
void TMainForm::SetDedupDatabase(std::unique_ptr<TDedupDatabase> aProject) {
    if (OperationRunning())
        throw std::runtime_error("Während eine Operation läuft, kann das Projekt nicht gewechselt werden.");
    FreeProject();
    fDBDedup = std::move(aProject);
    if (!fDBDedup)
        return;
    fCancelDialogs->Attach(*fDBDedup);
}

void TMainForm::AttachWaitDialog(TDedupDatabase &aProject) {
    fCancelDialogs->Attach(aProject);
}

// fDBDedup is emptied before Close, so the form no longer holds the project even if closing
// throws. Failures are logged rather than passed on, and the object is freed when this function
// returns.
void TMainForm::FreeProject() {
    std::unique_ptr<TDedupDatabase> project = std::move(fDBDedup);
    if (!project)
        return;
    const QString file = project->Filename();
    try {
        project->Close();
    } catch (const std::exception &error) {
        AddLogMessage(
            QStringLiteral("Projekt \"%1\" nicht sauber geschlossen: %2").arg(file, ErrorText(error)));
    } catch (...) {
        AddLogMessage(QStringLiteral("Projekt \"%1\" nicht sauber geschlossen").arg(file));
    }
}

// An operation counts as running when the form is busy or a cancel dialog exists.
bool TMainForm::OperationRunning() const {
    return Busy() || CancelDialog() != nullptr;
}

TCancelDialog *TMainForm::CancelDialog() const {
    return fCancelDialogs->Dialog();
}

bool TMainForm::DatabaseStartCmd(TSQLite3CustomObj *aSQLite) {
    return fCancelDialogs->StartCmd(aSQLite);
}

bool TMainForm::DatabaseProgressCmd(TSQLite3CustomObj *aSQLite) {
    return fCancelDialogs->ProgressCmd(aSQLite);
}

void TMainForm::DatabaseEndCmd(TSQLite3CustomObj *aSQLite) {
    fCancelDialogs->EndCmd(aSQLite);
}

// The page state is reset first in every case. Returning false keeps the wizard on the Overview
// page, which happens when there is no project or it stays unconnected after one more try. On
// success the message list is restarted, and Datasource's Next follows whether the project has an
// import.
bool TMainForm::OverviewNextClicked() {
    DatasourcePage().ClearPreview();
    DatasourcePage().ResetSource();
    DedupPage().ResetProgress();
    DedupPage().RestoreLastRun();
    // A refused project is tried once more and, refused still, says why.
    if (fDBDedup && !fDBDedup->Connected() && !OverviewPage().OpenRefusedProject())
        return false;
    if (!fDBDedup || !fDBDedup->Connected())
        return false;
    fMessageList->clear();
    const QString file = fDBProject ? fDBProject->Filename() : fDBDedup->Filename();
    AddMessage(QStringLiteral("Datenbank \"%1\" ausgewählt").arg(file), 0, TADEMessageState::msStarting);
    RefreshMessages();
    // With imports present, the selected import's rows are loaded before Route sends the wizard to
    // the import files page.
    if (fDBDedup->HasImport()) {
        ImportFilesPage().ImportsAfterScroll();
        SetNextEnabled(TWizardPageId::Datasource, true);
    } else {
        SetNextEnabled(TWizardPageId::Datasource, false);
    }
    RefreshMessages();
    return true;
}

// Going forward from Overview or ImportFiles depends on HasImport. Going back from Datasource or
// DedupOptions returns to Overview when there are no imports and to ImportFiles otherwise. Without
// a project, and in every other case, the result is nullopt.
std::optional<TWizardPageId> TMainForm::Route(TWizardPageId aFrom, bool aForward) {
    if (!fDBDedup)
        return std::nullopt;
    if (aForward) {
        if (aFrom == TWizardPageId::Overview)
            return fDBDedup->HasImport() ? TWizardPageId::ImportFiles : TWizardPageId::Datasource;
        if (aFrom == TWizardPageId::ImportFiles)
            return fDBDedup->HasImport() ? TWizardPageId::DedupOptions : TWizardPageId::Datasource;
        return std::nullopt;
    }
    if (aFrom != TWizardPageId::Datasource && aFrom != TWizardPageId::DedupOptions)
        return std::nullopt;
    try {
        if (!fDBDedup->HasImport())
            return TWizardPageId::Overview;
        // The selected import's rows are loaded only when the list has rows and none are loaded
        // yet.
        const TSQLiteMemDataset *imports = fDBDedup->Imports();
        if (imports != nullptr && imports->Active() && imports->RecordCount() > 0 &&
            !ImportFilesPage().HasImportedData())
            ImportFilesPage().ImportsAfterScroll();
        return TWizardPageId::ImportFiles;
    } catch (const std::exception &error) {
        // Back always leaves: a project that can no longer be read, say after a
        // save its disk refused, is left for the projects page, where another
        // project can be chosen.
        LogFailure(*this, ErrorText(error));
        ShowMessageDlg(ErrorText(error), TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return TWizardPageId::Overview;
    }
}

void TMainForm::ExitClicked() {
    // While a search runs its start button is off: the menu does nothing then.
    if (DedupPage().CanStart())
        close();
}

// While an operation runs, the close is ignored with a beep, a log line and a message saying how
// to cancel. Otherwise the user is asked to confirm, and a No keeps the window open.
void TMainForm::closeEvent(QCloseEvent *aEvent) {
    if (OperationRunning()) {
        // Closing now would free the project under the running operation.
        aEvent->ignore();
        fServices.Beep();
        const QString refusal =
            QStringLiteral("Das Programm kann erst nach dem Ende der laufenden Operation beendet werden.");
        AddLogMessage(refusal);
        // A shown cancel dialog is the nearest way out, whatever runs around its statement.
        QString where = CancelDialog() != nullptr && CancelDialog()->isVisible()
                            ? QStringLiteral("Eine Datenbankabfrage läuft noch. Mit \"Abbruch\" im Fenster "
                                             "\"veTAK arbeitet!\" können Sie sie abbrechen.")
                            : fBusy.WhereToCancel();
        // The cancel dialog's hint takes precedence over fBusy.WhereToCancel. When neither gives a
        // way out, the user is asked to wait.
        if (where.isEmpty())
            where = QStringLiteral("Bitte warten Sie, bis sie beendet ist.");
        ShowMessageDlg(refusal + QStringLiteral("\n") + where, TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return;
    }
    if (ShowMessageDlg(QStringLiteral("Möchten Sie die Anwendung beenden?"), TMsgDlgType::Confirmation,
                       TMsgDlgButtons::YesNo) == TModalResult::No) {
        aEvent->ignore();
        return;
    }
    aEvent->accept();
}
