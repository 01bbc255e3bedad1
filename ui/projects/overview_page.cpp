/*
 * Runs the project-management page: a grid over the projects database's list, a label with the
 * current row's file, and commands that create, copy, rename, delete or unlist projects and empty
 * the open project. Following the list's current row through ProjectsAfterScroll opens that row's
 * file as the host's single dedup database and replaces any open one. A failed open is logged and
 * remembered per file in fRefusals, so selecting the row again does not raise the same dialog
 * twice. The imports overview is not read here: LoadImportOverview raises ImportsChanged, and
 * ShowImportOverview later receives the list to copy. The button commands run through
 * Host().RunAction.
 */
#include "projects/overview_page.h"

#include "common/data_grid.h"
#include "common/page_button.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "project/project_columns.h"
#include "project/project_file_refusal.h"
#include "project/project_files.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "projects/new_project_dialog.h"
#include "settings/project_database.h"
#include "shell/failure_log.h"
#include "shell/host.h"
#include "shell/project_events.h"
#include "shell/wizard_frame.h"
#include "text/german_format.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using SQLite3Datasets::TField;

namespace {

// Label text until the first row is followed; ProjectsAfterScroll then replaces it with the row's
// file name or a notice.
const QString kNoProjectChosen = QStringLiteral("(kein Projekt ausgewählt)");

// Reads a field of the dataset's current row as text; every row read on this page goes through it,
// so each follows wherever the cursor stands.
QString CurrentText(const TSQLiteMemDataset &aProjects, const char *aField) {
    return aProjects.FieldByName(QLatin1String(aField)).AsString();
}

// Resets a flag when the scope ends, also on an exception.
class TFlagScope {
public:
    explicit TFlagScope(bool &aFlag) : fFlag(aFlag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    // Held by reference: the destructor resets the caller's own flag, so the scope must not
    // outlive that flag.
    bool &fFlag;
};

} // namespace

// fImpOverview starts as an empty dataset, so ImportOverview() can be dereferenced before any
// imports were shown.
TOverviewPage::TOverviewPage(TUiHost &aHost, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::Overview, aParent),
      fImpOverview(std::make_unique<TSQLiteMemDataset>()) {
    BuildLayout();
}

TOverviewPage::~TOverviewPage() {
    // The grid is a child widget deleted by the base destructor, which runs after the members and
    // so after fImpOverview is freed; detaching here keeps the grid from reading the freed
    // dataset.
    fImpOverviewGrid->SetDataSet(nullptr);
}

QString TOverviewPage::Title() const {
    return QStringLiteral("Projektverwaltung");
}

QString TOverviewPage::Subtitle() const {
    return QStringLiteral("Ein Projekt enthält die Einstellungen zu einer vorherigen Deduplizierung. "
                          "Bestehende Importe oder eine Deduplizierung können so erneut bearbeitet werden, "
                          "ohne dass alle Schritte wiederholt werden müssen.");
}

void TOverviewPage::BuildLayout() {
    auto *group = new QGroupBox(QStringLiteral(" Projekt auswählen "));
    fProjectsGrid = new TDataGrid;
    fProjectsGrid->setObjectName(QStringLiteral("dbgProjects"));
    fProjectsGrid->setAccessibleName(QStringLiteral("Projekte"));
    connect(fProjectsGrid, &QTableView::doubleClicked, this, [this] {
        // Double-click goes on to the next page only when the list has rows; on an empty list it
        // does nothing.
        if (Host().ProjectDatabase() && !Host().ProjectDatabase()->Projects().IsEmpty())
            Host().Wizard().GoNext();
    });

    fCreate = PageButton(QStringLiteral("Neues Projekt erstellen"));
    fRemoveEntry = PageButton(QStringLiteral("Projekteintrag entfernen"));
    fDelete = PageButton(QStringLiteral("Projekt und Datenbank löschen"));
    fRename = PageButton(QStringLiteral("Projekt umbenennen"));
    fCopy = PageButton(QStringLiteral("Projekt kopieren"));
    connect(fCreate, &QPushButton::clicked, this, [this] { Host().RunAction([this] { CreateProject(); }); });
    connect(fRemoveEntry, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { RemoveEntry(); }); });
    connect(fDelete, &QPushButton::clicked, this, [this] { Host().RunAction([this] { DeleteProject(); }); });
    connect(fRename, &QPushButton::clicked, this, [this] { Host().RunAction([this] { RenameProject(); }); });
    connect(fCopy, &QPushButton::clicked, this, [this] { Host().RunAction([this] { CopyProject(); }); });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {fCreate, fRemoveEntry, fDelete, fRename, fCopy})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(fProjectsGrid, 1);
    gridRow->addLayout(buttons);

    // The label's double-click is caught in eventFilter, since a QLabel has no double-click
    // signal.
    fProjFile = new QLabel(kNoProjectChosen);
    fProjFile->setObjectName(QStringLiteral("labProjFile"));
    fProjFile->setToolTip(QStringLiteral("Doppelklick zeigt die Projektdatei in ihrem Ordner"));
    fProjFile->installEventFilter(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Projektdatei:")));
    fileRow->addWidget(fProjFile, 1);

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(gridRow);
    groupLayout->addLayout(fileRow);

    fImpOverviewGrid = new TDataGrid;
    fImpOverviewGrid->setObjectName(QStringLiteral("dbgImpOverview"));
    fImpOverviewGrid->setAccessibleName(QStringLiteral("Importe des Projekts"));
    fImpOverviewGrid->horizontalHeader()->setStretchLastSection(true);
    fEmptyDB = PageButton(QStringLiteral("Projekt leeren"));
    connect(fEmptyDB, &QPushButton::clicked, this, [this] { Host().RunAction([this] { EmptyProject(); }); });
    // This call must come after fEmptyDB exists, since it sets that button too; the four row
    // buttons start disabled until AttachProjects sees rows.
    SetProjectButtonsEnabled(false);
    auto *emptyRow = new QHBoxLayout;
    emptyRow->addStretch();
    emptyRow->addWidget(fEmptyDB);

    fExportMode = new QCheckBox(QStringLiteral("Erweiterte Einstellungsmöglichkeiten anzeigen"));
    fShowExtOptions = new QCheckBox(QStringLiteral("Erweiterte Einstellungen freischalten"));
    // The hidden box starts ticked, so ShowExtOptions() reports true unless something unticks it;
    // toggling it broadcasts ExtendedOptionsToggled.
    fShowExtOptions->setChecked(true);
    connect(fShowExtOptions, &QCheckBox::toggled, this,
            [this](bool aChecked) { Host().Events().ExtendedOptionsToggled.Raise(aChecked); });
    fExportMode->hide();
    fShowExtOptions->hide();

    auto *layout = new QVBoxLayout(this);
    // Stretch 3 to 2: the projects group gets three fifths of the spare height and the imports
    // grid two fifths.
    layout->addWidget(group, 3);
    layout->addWidget(fImpOverviewGrid, 2);
    layout->addLayout(emptyRow);
    layout->addWidget(fExportMode);
    layout->addWidget(fShowExtOptions);
}

bool TOverviewPage::eventFilter(QObject *aWatched, QEvent *aEvent) {
    // The double-click on the file label is consumed so nothing else handles it; every other event
    // goes to the base filter.
    if (aWatched == fProjFile && aEvent->type() == QEvent::MouseButtonDblClick) {
        Host().RunAction([this] { ShowProjectFile(); });
        return true;
    }
    return TWizardPage::eventFilter(aWatched, aEvent);
}

bool TOverviewPage::ShowExtOptions() const {
    return fShowExtOptions->isChecked();
}

QString TOverviewPage::ProjectFileText() const {
    return fProjFile->text();
}

void TOverviewPage::SetProjectButtonsEnabled(bool aEnabled) {
    // fCreate is never disabled here, since creating needs no current row.
    for (QPushButton *button : {fRemoveEntry, fDelete, fRename, fCopy})
        button->setEnabled(aEnabled);
    const TDedupDatabase *project = Host().DedupDatabase();
    // This button ignores aEnabled and follows only whether a connected project is open, so it can
    // be enabled while the row buttons are not.
    fEmptyDB->setEnabled(project && project->Connected());
}

void TOverviewPage::Activated() {
    // Only the first successful attach, and only with no project object yet, opens the current
    // row; later activations leave the open project alone.
    const bool first = !fAttached;
    AttachProjects();
    if (first && fAttached && !Host().DedupDatabase())
        ProjectsAfterScroll();
}

void TOverviewPage::AttachProjects() {
    // The window gives the projects list its labels and hooks its cursor to
    // ProjectsAfterScroll; the page only shows it.
    TProjectDatabase *database = Host().ProjectDatabase();
    // Nothing happens without a projects database or when the grid already shows its list, so
    // repeated calls are cheap and fAttached is never set before a database exists.
    if (!database || fProjectsGrid->DataSet() == &database->Projects())
        return;
    fProjectsGrid->SetDataSet(&database->Projects());
    // The name takes the room the creation date leaves, so both stay in view.
    fProjectsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    fAttached = true;
    // Row buttons start enabled only when the list has a row.
    SetProjectButtonsEnabled(!database->Projects().IsEmpty());
}

void TOverviewPage::ProjectsAfterScroll() {
    // Attaches first, so the grid shows the list before its row is followed.
    AttachProjects();
    TProjectDatabase *database = Host().ProjectDatabase();
    if (!database)
        return;
    TSQLiteMemDataset &projects = database->Projects();
    // While the list is being edited or appended to, no row is followed and no project is opened.
    if (projects.State() != SQLite3Datasets::dsBrowse) {
        fProjFile->setText(QStringLiteral("(Kein Eintrag ausgewählt)"));
        return;
    }
    // With no rows the imports overview is reloaded as well, so it follows the now-empty list.
    if (projects.IsEmpty()) {
        fProjFile->setText(
            QStringLiteral("Es ist kein Projekt vorhanden, bitte erstellen Sie ein neues Projekt."));
        LoadImportOverview();
        return;
    }
    const QString file = CurrentText(projects, "PRJFILENAME");
    fProjFile->setText(file);
    // File names are compared with case: Kunden.sdb and kunden.sdb are two projects.
    if (const TDedupDatabase *open = Host().DedupDatabase(); open && open->Filename() == file)
        return;
    // aGoingOn false marks a plain selection: a refusal is logged, but its dialog appears only for
    // a new reason.
    OpenRowProject(projects, false);
}

void TOverviewPage::OpenRowProject(const TSQLiteMemDataset &aProjects, bool aGoingOn) {
    const QString file = CurrentText(aProjects, "PRJFILENAME");
    const QString name = CurrentText(aProjects, "PRJNAME");
    // The open project is replaced before the attempt, so after a failure the host holds an
    // unconnected project object rather than the previous project.
    Host().SetDedupDatabase(std::make_unique<TDedupDatabase>());
    TDedupDatabase &project = *Host().DedupDatabase();
    try {
        // Opening would create a missing file: only a new project may get one,
        // not a listed project whose file has gone.
        if (!fMayCreateFile && !QFileInfo::exists(file))
            throw EStorageFailure(MissingFileText(file));
        // An open that returns without a connection and without throwing raises no event and
        // records no refusal; only exceptions reach TellRefusal.
        project.OpenDatabase(file);
        if (project.Connected()) {
            // ProjectOpened is raised before the project name is stored in the project's state.
            Host().Events().ProjectOpened.Raise();
            project.State()->SetValueAsString(sidProjectName, name);
            // A file that opens is no longer counted as refused, so a later failure shows its
            // dialog again.
            fRefusals.remove(file);
        }
    } catch (const std::exception &error) {
        // Not opened is not open: "Weiter >" tries again and says why.
        project.Close();
        TellRefusal(name, file, OpeningFailureText(error, file), aGoingOn);
    }
    // These run after success and failure alike, so the overview and the page buttons match the
    // new project object.
    LoadImportOverview();
    Host().UpdatePageButtons(TWizardPageId::Overview);
}

void TOverviewPage::TellRefusal(const QString &aName, const QString &aFile, const QString &aReason,
                                bool aGoingOn) {
    // Each selection logs why; the dialog comes once per reason, and again
    // when the user asks to go on into the project. SQLite's detail may vary
    // from one try to the next: the reason is its German text.
    const QString summary = aReason.section(QStringLiteral("\n\n"), 0, 0);
    const auto told = fRefusals.constFind(aFile);
    // known means the same file was refused before with the same summary; a different summary
    // counts as a new reason.
    const bool known = told != fRefusals.cend() && *told == summary;
    // The entry is overwritten every time, so the next comparison uses only the latest summary.
    fRefusals.insert(aFile, summary);
    // Logged on every plain selection and when going on with a new reason; going on with a known
    // reason is not logged again, since its selection logged it already.
    if (!aGoingOn || !known)
        LogFailure(
            Host(),
            SingleLineText(
                QStringLiteral("Projekt \"%1\" konnte nicht geöffnet werden: %2").arg(aName, summary)));
    // The buttons are updated before the modal dialog blocks.
    Host().UpdatePageButtons(TWizardPageId::Overview);
    // The dialog appears whenever the user goes on, and on a plain selection only for a new
    // reason.
    if (aGoingOn || !known)
        Host().ShowMessageDlg(aReason, TMsgDlgType::Error, TMsgDlgButtons::Ok);
}

bool TOverviewPage::OpenRefusedProject() {
    const TSQLiteMemDataset *projects = ProjectsWithRow();
    // Returns false without trying when the current row's file was never refused, so only refused
    // rows are retried here.
    if (!projects || !fRefusals.contains(CurrentText(*projects, "PRJFILENAME")))
        return false;
    // aGoingOn true: a known reason shows its dialog again but is not logged twice.
    OpenRowProject(*projects, true);
    const TDedupDatabase *project = Host().DedupDatabase();
    return project && project->Connected();
}

void TOverviewPage::LoadImportOverview() {
    Host().Events().ImportsChanged.Raise();
}

void TOverviewPage::ShowImportOverview(const TSQLiteMemDataset *aImports) {
    // The grid is detached before its dataset is replaced, so it never points at the freed one;
    // the overview is emptied even when aImports is null.
    fImpOverviewGrid->SetDataSet(nullptr);
    fImpOverview = std::make_unique<TSQLiteMemDataset>();
    if (!aImports)
        return;
    fImpOverview->AssignFrom(*aImports);
    HideAllFields(fImpOverview.get());
    const std::tuple<const char *, const char *, int> shown[] = {{"IMPIMPORTDATE", "Import am", 20},
                                                                 {"IMPIMPORTNAME", "Importbezeichnung", 53},
                                                                 {"IMPRECORDCOUNT", "Anzahl", 10}};
    // Fields missing from aImports are skipped; every other field stays hidden after
    // HideAllFields.
    for (const auto &[name, label, width] : shown)
        if (TField *field = fImpOverview->FindField(QLatin1String(name))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(label));
            field->SetDisplayWidth(width);
            // Each shown field takes its display text from TDedupDatabase::DisplayGetText.
            field->SetOnGetText(&TDedupDatabase::DisplayGetText);
        }
    fImpOverviewGrid->SetDataSet(fImpOverview.get());
}

TSQLiteMemDataset *TOverviewPage::ProjectsWithRow() const {
    TProjectDatabase *database = Host().ProjectDatabase();
    // A list that is not in browse state, for example while a row is edited, counts as having no
    // current row, so no command acts on a half-written row.
    if (!database || database->Projects().IsEmpty() ||
        database->Projects().State() != SQLite3Datasets::dsBrowse)
        return nullptr;
    return &database->Projects();
}

TSQLiteMemDataset *TOverviewPage::ConfirmedRowRemoval() {
    TSQLiteMemDataset *projects = ProjectsWithRow();
    // Returns null without asking when there is no current row; a No answer also returns null.
    if (!projects ||
        Host().ShowMessageDlg(QStringLiteral("Soll das Projekt gelöscht werden?"), TMsgDlgType::Confirmation,
                              TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return nullptr;
    return projects;
}

void TOverviewPage::CloseProject() {
    // Leaves the host with no project object at all, unlike a failed open, which leaves an
    // unconnected one.
    Host().SetDedupDatabase(nullptr);
}

void TOverviewPage::AfterListChanged() {
    // Runs after each successful list change: the row buttons follow whether any row is left.
    Host().UpdatePageButtons(TWizardPageId::Overview);
    if (TProjectDatabase *database = Host().ProjectDatabase())
        SetProjectButtonsEnabled(!database->Projects().IsEmpty());
}

void TOverviewPage::AddProjectRow(const QString &aName, const QString &aFile) {
    // Assumes the projects database exists: CreateProject checks for it, and CopyProject reaches
    // this point only with a current row of it.
    TSQLiteMemDataset &projects = Host().ProjectDatabase()->Projects();
    // One file is one project: a second row would let its deletion take the
    // other row's data along.
    if (projects.Locate(QStringLiteral("PRJFILENAME"), aFile)) {
        // The warning reads the name from the current row after Locate, so it names the project
        // already listed for this file.
        Host().ShowMessageDlg(
            QStringLiteral("Die Projektdatei \"%1\" ist bereits als Projekt \"%2\" eingetragen.")
                .arg(aFile, CurrentText(projects, "PRJNAME")),
            TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return;
    }
    // A file the project cannot open gets no row and is not told as created:
    // it is tried before the row is written, and a file the trial made goes
    // again with its row. The open project stays open.
    const bool existed = QFileInfo::exists(aFile);
    try {
        // A large earlier file is checked and renewed here, under the wait dialog.
        TDedupDatabase trial;
        Host().AttachWaitDialog(trial);
        // A false return and a thrown exception both end in the catch below.
        if (!trial.OpenDatabase(aFile))
            throw EStorageFailure(
                QStringLiteral("Die Projektdatei \"%1\" konnte nicht geöffnet werden.").arg(aFile));
    } catch (const std::exception &error) {
        // A special file is never touched, let alone removed.
        if (!existed && QFileInfo(aFile).isFile())
            QFile::remove(aFile);
        const QString reason = OpeningFailureText(error, aFile);
        LogFailure(Host(), SingleLineText(QStringLiteral("Neues Projekt \"%1\" nicht erstellt: %2")
                                              .arg(aName, reason.section(QStringLiteral("\n\n"), 0, 0))));
        Host().ShowMessageDlg(reason, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    // The flag stays set until the function ends, through ProjectsAfterScroll below, so the new
    // row may open even though OpenRowProject refuses missing files; it is reset on return and on
    // exception.
    TFlagScope mayCreate(fMayCreateFile);
    // Holds back the grid's notices while the row is appended and posted.
    projects.DisableControls();
    try {
        projects.Append();
        projects.FieldByName(QStringLiteral("PRJNAME")).SetAsString(aName);
        projects.FieldByName(QStringLiteral("PRJFILENAME")).SetAsString(aFile);
        // The creation time is stored as a day count with a fraction, from DaysFromDateTime.
        projects.FieldByName(QStringLiteral("PRJCREATED"))
            .SetAsFloat(DaysFromDateTime(QDateTime::currentDateTime()));
        projects.Post();
    } catch (...) {
        // Undoes the half-written row, lets the grid follow again and removes a file that did not
        // exist before the call, then rethrows.
        projects.Cancel();
        projects.EnableControls();
        if (!existed)
            QFile::remove(aFile);
        throw;
    }
    Host().AddLogMessage(QStringLiteral("Neues Projekt \"%1\" in \"%2\" erstellt").arg(aName, aFile));
    // The row's project is opened here (the notice held back above), after the log line.
    projects.EnableControls();
    // Opens the new row's project while fMayCreateFile is still set.
    ProjectsAfterScroll();
    AfterListChanged();
}

void TOverviewPage::CreateProject() {
    // Without a projects database there is no list to add to.
    if (!Host().ProjectDatabase())
        return;
    TNewProjectDlg dialog(Host().Services(), &Host().Window());
    if (Host().Services().ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The name is reduced to one line, as in copy and rename; the file name is taken as given.
    AddProjectRow(SingleLineText(dialog.ProjectName()), dialog.FileName());
}

void TOverviewPage::CopyProject() {
    const TSQLiteMemDataset *current = ProjectsWithRow();
    if (!current)
        return;
    const TSQLiteMemDataset &projects = *current;
    const QString source = CurrentText(projects, "PRJFILENAME");
    TNewProjectDlg dialog(Host().Services(), &Host().Window());
    dialog.setWindowTitle(QStringLiteral("Bestehendes Projekt kopieren"));
    dialog.SetProjectName(QStringLiteral("Kopie von ") + CurrentText(projects, "PRJNAME"));
    // The proposed target is derived from the source file's name; the user may change both the
    // name and the file.
    dialog.SetFileName(ProposeCopyFileName(source));
    if (Host().Services().ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QString target = dialog.FileName();
    // Copying onto itself is refused by throwing, before any file is touched.
    if (SameProjectFile(source, target))
        throw std::runtime_error("Ein Projekt kann nicht auf sich selbst kopiert werden!");
    // An existing target is overwritten only after a Yes.
    if (QFileInfo::exists(target) &&
        Host().ShowMessageDlg(
            QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Soll sie ersetzt werden?").arg(target),
            TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    // The file is copied before the row is added; AddProjectRow then trial-opens the copy like a
    // new project.
    CopyProjectFile(source, target);
    AddProjectRow(SingleLineText(dialog.ProjectName()), target);
}

void TOverviewPage::RenameProject() {
    TSQLiteMemDataset *current = ProjectsWithRow();
    if (!current)
        return;
    TSQLiteMemDataset &projects = *current;
    const QString old = CurrentText(projects, "PRJNAME");
    const std::optional<QString> answer = Host().Services().InputText(
        &Host().Window(), QStringLiteral("Projektname ändern"), QStringLiteral("Projektname ändern"), old);
    // A cancelled dialog, a name that is empty once reduced to one line, or the unchanged name
    // ends without editing.
    const QString name = answer ? SingleLineText(*answer) : QString();
    if (name.isEmpty() || name == old)
        return;
    // Edit and Post with Cancel on failure, so the row is never left in edit state, where
    // ProjectsWithRow would not find it.
    projects.Edit();
    try {
        projects.FieldByName(QStringLiteral("PRJNAME")).SetAsString(name);
        projects.Post();
    } catch (...) {
        projects.Cancel();
        throw;
    }
    Host().AddLogMessage(QStringLiteral("Projektname auf \"%1\" geändert").arg(name));
    AfterListChanged();
}

void TOverviewPage::DeleteProject() {
    TSQLiteMemDataset *confirmed = ConfirmedRowRemoval();
    if (!confirmed)
        return;
    TSQLiteMemDataset &projects = *confirmed;
    const QString name = CurrentText(projects, "PRJNAME");
    const QString file = CurrentText(projects, "PRJFILENAME");
    QString sortDatabase;
    // The sort database file is taken only from the open project, and only when it is this row's;
    // it must be read before CloseProject frees that object.
    if (const TDedupDatabase *open = Host().DedupDatabase(); open && open->Filename() == file)
        sortDatabase = open->SortDatabaseFile();
    CloseProject();
    try {
        // sortDatabase stays empty when another project was open.
        DeleteProjectFile(file, sortDatabase);
    } catch (...) {
        // The row stays, and so does its project.
        ProjectsAfterScroll();
        throw;
    }
    // The row is deleted only after its files are gone.
    projects.Delete();
    Host().AddLogMessage(QStringLiteral("Projekt \"%1\" in \"%2\" gelöscht").arg(name, file));
    AfterListChanged();
}

void TOverviewPage::RemoveEntry() {
    TSQLiteMemDataset *confirmed = ConfirmedRowRemoval();
    if (!confirmed)
        return;
    TSQLiteMemDataset &projects = *confirmed;
    const QString name = CurrentText(projects, "PRJNAME");
    // The file stays on disk; only the entry goes, after the open project is closed.
    CloseProject();
    projects.Delete();
    Host().AddLogMessage(QStringLiteral("Projekt \"%1\" aus der Übersicht entfernt").arg(name));
    AfterListChanged();
}

void TOverviewPage::EmptyProject() {
    TDedupDatabase *project = Host().DedupDatabase();
    if (!project || !project->Connected())
        return;
    if (Host().ShowMessageDlg(
            QStringLiteral("Sollen die Adressen aus dem ausgewählten Projekt gelöscht werden?"),
            TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    TProjectEvents &events = Host().Events();
    // The grids let go of the project's lists before it drops them.
    events.ImportsReleasing.Raise();
    try {
        project->DeleteImports();
    } catch (...) {
        // On failure the lists are reloaded from what remains, so the grids are not left released.
        events.ImportsChanged.Raise();
        throw;
    }
    // Nothing that showed the old addresses may stay on screen.
    events.PreviewOutdated.Raise();
    // Field aliases are reloaded once the imports are gone, between the preview and run notices.
    Host().LoadFieldAliases(false);
    events.RunOutdated.Raise();
    events.ImportsChanged.Raise();
    // The buttons updated here are those of the data-source page, not of this page.
    Host().UpdatePageButtons(TWizardPageId::Datasource);
}

void TOverviewPage::ShowProjectFile() {
    // Shows the current row's file, which need not be the open one; nothing happens without a
    // current row.
    if (const TSQLiteMemDataset *projects = ProjectsWithRow())
        Host().Services().ShowInFolder(CurrentText(*projects, "PRJFILENAME"));
}
