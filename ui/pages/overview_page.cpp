/*
 * Builds the project management page: a grid over the project list with buttons to create, remove,
 * delete, rename and copy entries, a label with the chosen project's file, and a grid of that
 * project's imports. A new current row in the project list leads to ProjectsAfterScroll, which
 * opens that row's file as the main form's dedup database and then has the imports overview
 * reloaded. ShowImportOverview copies the imports it is given into a dataset owned by the page,
 * and that copy is what the lower grid shows. Every button, and a double click on the file label,
 * runs through Main().RunAction. fMayCreateFile is true only while AddProjectRow runs, and that is
 * the only time ProjectsAfterScroll may open a file that does not exist yet.
 */
#include "pages/overview_page.h"

#include "datasets/sqlite_mem_dataset.h"
#include "dialogs/new_project_dialog.h"
#include "pages/datasource_page.h"
#include "pages/dedup_options_page.h"
#include "pages/dedup_page.h"
#include "pages/export_page.h"
#include "pages/import_files_page.h"
#include "pages/page_button.h"
#include "project/dedup_database.h"
#include "project/project_columns.h"
#include "project/project_files.h"
#include "project/vt_state_manager.h"
#include "settings/project_database.h"
#include "shell/data_grid.h"
#include "shell/main_form.h"
#include "shell/wizard_frame.h"
#include "text/german_format.h"

#include <QCheckBox>
#include <QEvent>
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

// The file label shows this text until a project row has been followed.
const QString kNoProjectChosen = QStringLiteral("(kein Projekt ausgewählt)");

// Reads the named field of the projects list's current row as text.
QString CurrentText(const TSQLiteMemDataset &aProjects, const char *aField) {
    return aProjects.FieldByName(QLatin1String(aField)).AsString();
}

// Resets a flag when the scope ends, also on an exception.
class TFlagScope {
public:
    // The flag is set on construction. Copying is deleted so that exactly one scope clears it.
    explicit TFlagScope(bool &aFlag) : fFlag(aFlag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &fFlag;
};

} // namespace

// fImpOverview starts as an empty dataset, so it is never null before ShowImportOverview replaces
// it. The whole layout is built at once.
TOverviewPage::TOverviewPage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::Overview, aParent),
      fImpOverview(std::make_unique<TSQLiteMemDataset>()) {
    BuildLayout();
}

// The grid lets go of fImpOverview here because the grid, a child widget, is deleted by the
// QWidget base only after this class's members, fImpOverview included, have been destroyed.
TOverviewPage::~TOverviewPage() {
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

// The widgets are created without parents. Qt reparents them once their layouts are installed on
// the group box and on the page.
void TOverviewPage::BuildLayout() {
    auto *group = new QGroupBox(QStringLiteral(" Projekt auswählen "));
    fProjectsGrid = new TDataGrid;
    fProjectsGrid->setObjectName(QStringLiteral("dbgProjects"));
    // A double click calls the wizard's GoNext only when there is a project database whose list
    // has at least one row. Otherwise it does nothing.
    connect(fProjectsGrid, &QTableView::doubleClicked, this, [this] {
        if (Main().ProjectDatabase() && !Main().ProjectDatabase()->Projects().IsEmpty())
            Main().Wizard().GoNext();
    });

    fCreate = PageButton(QStringLiteral("Neues Projekt erstellen"));
    fRemoveEntry = PageButton(QStringLiteral("Projekteintrag entfernen"));
    fDelete = PageButton(QStringLiteral("Projekt und Datenbank löschen"));
    fRename = PageButton(QStringLiteral("Projekt umbenennen"));
    fCopy = PageButton(QStringLiteral("Projekt kopieren"));
    // Each button calls its handler through Main().RunAction rather than directly.
    connect(fCreate, &QPushButton::clicked, this, [this] { Main().RunAction([this] { CreateProject(); }); });
    connect(fRemoveEntry, &QPushButton::clicked, this,
            [this] { Main().RunAction([this] { RemoveEntry(); }); });
    connect(fDelete, &QPushButton::clicked, this, [this] { Main().RunAction([this] { DeleteProject(); }); });
    connect(fRename, &QPushButton::clicked, this, [this] { Main().RunAction([this] { RenameProject(); }); });
    connect(fCopy, &QPushButton::clicked, this, [this] { Main().RunAction([this] { CopyProject(); }); });
    // The four row buttons start disabled. Create stays enabled because a project can be made even
    // when the list is empty.
    SetProjectButtonsEnabled(false);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {fCreate, fRemoveEntry, fDelete, fRename, fCopy})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(fProjectsGrid, 1);
    gridRow->addLayout(buttons);

    // The label gets an event filter so that eventFilter can catch its double click, since QLabel
    // has no signal for one.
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
    fImpOverviewGrid->horizontalHeader()->setStretchLastSection(true);
    fEmptyDB = PageButton(QStringLiteral("Projekt leeren"));
    connect(fEmptyDB, &QPushButton::clicked, this, [this] { Main().RunAction([this] { EmptyProject(); }); });
    auto *emptyRow = new QHBoxLayout;
    emptyRow->addStretch();
    emptyRow->addWidget(fEmptyDB);

    // Both check boxes are built but hidden. fShowExtOptions starts checked, so ShowExtOptions
    // returns true until something unchecks it.
    fExportMode = new QCheckBox(QStringLiteral("Erweiterte Einstellungsmöglichkeiten anzeigen"));
    fShowExtOptions = new QCheckBox(QStringLiteral("Erweiterte Einstellungen freischalten"));
    fShowExtOptions->setChecked(true);
    fExportMode->hide();
    fShowExtOptions->hide();

    auto *layout = new QVBoxLayout(this);
    // The stretch factors 3 and 2 split the spare height between the projects group and the
    // imports grid at 60 to 40 percent.
    layout->addWidget(group, 3);
    layout->addWidget(fImpOverviewGrid, 2);
    layout->addLayout(emptyRow);
    layout->addWidget(fExportMode);
    layout->addWidget(fShowExtOptions);
}

// A double click on the file label runs ShowProjectFile and is consumed by returning true. Every
// other event goes on to the base class filter.
bool TOverviewPage::eventFilter(QObject *aWatched, QEvent *aEvent) {
    if (aWatched == fProjFile && aEvent->type() == QEvent::MouseButtonDblClick) {
        Main().RunAction([this] { ShowProjectFile(); });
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

// Create is left out of this loop so that it works with an empty list.
void TOverviewPage::SetProjectButtonsEnabled(bool aEnabled) {
    for (QPushButton *button : {fRemoveEntry, fDelete, fRename, fCopy})
        button->setEnabled(aEnabled);
}

// The current row is followed only on the first activation that actually attaches the list, and
// only when no dedup database is open yet. With no project database fAttached stays false, so the
// next activation counts as first again.
void TOverviewPage::Activated() {
    const bool first = !fAttached;
    AttachProjects();
    if (first && fAttached && !Main().DedupDatabase())
        ProjectsAfterScroll();
}

void TOverviewPage::AttachProjects() {
    // The window gives the projects list its labels and hooks its cursor to
    // ProjectsAfterScroll; the page only shows it.
    TProjectDatabase *database = Main().ProjectDatabase();
    // Without a project database, or when the grid already shows this list, the function returns
    // before doing anything. So a repeated call neither rebinds the grid nor changes the buttons.
    if (!database || fProjectsGrid->DataSet() == &database->Projects())
        return;
    fProjectsGrid->SetDataSet(&database->Projects());
    // The name takes the room the creation date leaves, so both stay in view.
    fProjectsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    fAttached = true;
    // With an empty list, only Create stays usable.
    SetProjectButtonsEnabled(!database->Projects().IsEmpty());
}

// The checks run in this order: without a project database nothing happens; a list that is not in
// browse state only updates the label; an empty list shows a hint and reloads the imports
// overview; otherwise the row's file is opened, unless that file is already the open project.
void TOverviewPage::ProjectsAfterScroll() {
    AttachProjects();
    TProjectDatabase *database = Main().ProjectDatabase();
    if (!database)
        return;
    TSQLiteMemDataset &projects = database->Projects();
    if (projects.State() != SQLite3Datasets::dsBrowse) {
        fProjFile->setText(QStringLiteral("(Kein Eintrag ausgewählt)"));
        return;
    }
    if (projects.IsEmpty()) {
        fProjFile->setText(
            QStringLiteral("Es ist kein Projekt vorhanden, bitte erstellen Sie ein neues Projekt."));
        LoadImportOverview();
        return;
    }
    const QString file = CurrentText(projects, "PRJFILENAME");
    const QString name = CurrentText(projects, "PRJNAME");
    fProjFile->setText(file);
    // File names are compared with case: Kunden.sdb and kunden.sdb are two projects.
    if (const TDedupDatabase *open = Main().DedupDatabase(); open && open->Filename() == file)
        return;
    // A fresh, unconnected project replaces the open one before the open is attempted. If the open
    // fails, the form therefore holds an unconnected project rather than the previous one.
    Main().SetDedupDatabase(std::make_unique<TDedupDatabase>());
    TDedupDatabase &project = *Main().DedupDatabase();
    try {
        // Opening would create a missing file: only a new project may get one,
        // not a listed project whose file has gone.
        if (!fMayCreateFile && !QFileInfo(file).isFile())
            throw std::runtime_error("missing project file");
        project.OpenDatabase(file);
        // The options are loaded, and the list's project name is written into the project's state,
        // only when the open really connected.
        if (project.Connected()) {
            Main().DedupOptionsPage().LoadDedupOptions();
            Main().ExportPage().LoadExportOptions();
            project.State()->SetValueAsString(sidProjectName, name);
        }
    } catch (const std::exception &) {
        // Any std::exception ends here as one log line naming the file. That includes the
        // runtime_error thrown above for a listed file that has vanished, so nothing reaches the
        // caller.
        Main().AddLogMessage(QStringLiteral("\"%1\" konnte nicht geöffnet werden!").arg(file));
    }
    // The imports overview is reloaded whether or not the open succeeded.
    LoadImportOverview();
}

// Hands the reload to the import files page.
void TOverviewPage::LoadImportOverview() {
    Main().ImportFilesPage().LoadImportOverview();
}

// The grid is detached before fImpOverview is replaced, so it never shows a freed dataset. When
// aImports is null, the grid is left without a dataset and the new empty copy is not shown.
void TOverviewPage::ShowImportOverview(const TSQLiteMemDataset *aImports) {
    fImpOverviewGrid->SetDataSet(nullptr);
    fImpOverview = std::make_unique<TSQLiteMemDataset>();
    if (!aImports)
        return;
    // AssignFrom copies the imports into the page's own dataset. Every field is then hidden, so
    // only the fields listed below become visible.
    fImpOverview->AssignFrom(*aImports);
    HideAllFields(fImpOverview.get());
    // Each entry holds a field name, a German label and a display width, for example 53 for the
    // import name. A field that the imports lack is skipped.
    const std::tuple<const char *, const char *, int> shown[] = {{"IMPIMPORTDATE", "Import am", 20},
                                                                 {"IMPIMPORTNAME", "Importbezeichnung", 53},
                                                                 {"IMPRECORDCOUNT", "Anzahl", 10}};
    for (const auto &[name, label, width] : shown)
        if (TField *field = fImpOverview->FindField(QLatin1String(name))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(label));
            field->SetDisplayWidth(width);
            field->SetOnGetText(&TDedupDatabase::DisplayGetText);
        }
    fImpOverviewGrid->SetDataSet(fImpOverview.get());
}

// Returns the project list only when it has a current row to act on, that is when a database
// exists, the list is not empty and it is in browse state. Otherwise it returns null, and every
// row action treats null as nothing to do.
TSQLiteMemDataset *TOverviewPage::ProjectsWithRow() const {
    TProjectDatabase *database = Main().ProjectDatabase();
    if (!database || database->Projects().IsEmpty() ||
        database->Projects().State() != SQLite3Datasets::dsBrowse)
        return nullptr;
    return &database->Projects();
}

// Returns null both when there is no row and when the user answers anything but Yes, so callers
// need a single check.
TSQLiteMemDataset *TOverviewPage::ConfirmedRowRemoval() {
    TSQLiteMemDataset *projects = ProjectsWithRow();
    if (!projects ||
        Main().ShowMessageDlg(QStringLiteral("Soll das Projekt gelöscht werden?"), TMsgDlgType::Confirmation,
                              TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return nullptr;
    return projects;
}

// Closing means handing the main form an empty project pointer.
void TOverviewPage::CloseProject() {
    Main().SetDedupDatabase(nullptr);
}

// Refreshes the Overview page's wizard buttons, then sets the four row buttons from whether the
// list still has rows.
void TOverviewPage::AfterListChanged() {
    Main().UpdatePageButtons(TWizardPageId::Overview);
    if (TProjectDatabase *database = Main().ProjectDatabase())
        SetProjectButtonsEnabled(!database->Projects().IsEmpty());
}

// The caller must make sure a project database exists; CreateProject checks this, and CopyProject
// does so through ProjectsWithRow.
void TOverviewPage::AddProjectRow(const QString &aName, const QString &aFile) {
    TSQLiteMemDataset &projects = Main().ProjectDatabase()->Projects();
    // One file is one project: a second row would let its deletion take the
    // other row's data along.
    if (projects.Locate(QStringLiteral("PRJFILENAME"), aFile)) {
        // The warning reads the project name from the current row, which is the row Locate
        // matched.
        Main().ShowMessageDlg(
            QStringLiteral("Die Projektdatei \"%1\" ist bereits als Projekt \"%2\" eingetragen.")
                .arg(aFile, CurrentText(projects, "PRJNAME")),
            TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return;
    }
    // fMayCreateFile stays true until this function returns or throws. That covers the
    // ProjectsAfterScroll call below, which may then create the new project's file.
    TFlagScope mayCreate(fMayCreateFile);
    // DisableControls holds back the dataset's notices while the row is appended and posted. If
    // any step throws, the row is cancelled, the notices are turned back on and the exception goes
    // on to the caller.
    projects.DisableControls();
    try {
        projects.Append();
        projects.FieldByName(QStringLiteral("PRJNAME")).SetAsString(aName);
        projects.FieldByName(QStringLiteral("PRJFILENAME")).SetAsString(aFile);
        // The creation time is stored as a float day count from DaysFromDateTime.
        projects.FieldByName(QStringLiteral("PRJCREATED"))
            .SetAsFloat(DaysFromDateTime(QDateTime::currentDateTime()));
        projects.Post();
    } catch (...) {
        projects.Cancel();
        projects.EnableControls();
        throw;
    }
    Main().AddLogMessage(QStringLiteral("Neues Projekt \"%1\" in \"%2\" erstellt").arg(aName, aFile));
    // The row's project is opened here (the notice held back above), after the log line.
    projects.EnableControls();
    ProjectsAfterScroll();
    AfterListChanged();
}

// Nothing is added when there is no project database or the dialog is not accepted. Otherwise the
// trimmed name and the chosen file go to AddProjectRow.
void TOverviewPage::CreateProject() {
    if (!Main().ProjectDatabase())
        return;
    TNewProjectDlg dialog(Main().Services(), &Main());
    if (Main().Services().ExecDialog(dialog) != QDialog::Accepted)
        return;
    AddProjectRow(dialog.ProjectName().trimmed(), dialog.FileName());
}

void TOverviewPage::CopyProject() {
    const TSQLiteMemDataset *current = ProjectsWithRow();
    if (!current)
        return;
    const TSQLiteMemDataset &projects = *current;
    const QString source = CurrentText(projects, "PRJFILENAME");
    TNewProjectDlg dialog(Main().Services(), &Main());
    dialog.setWindowTitle(QStringLiteral("Bestehendes Projekt kopieren"));
    dialog.SetProjectName(QStringLiteral("Kopie von ") + CurrentText(projects, "PRJNAME"));
    // The dialog comes filled in: the name "Kopie von " plus the source name, and a file name
    // proposed from the source file.
    dialog.SetFileName(ProposeCopyFileName(source));
    if (Main().Services().ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QString target = dialog.FileName();
    // Copying a project onto its own file is refused by throwing, before anything has been copied.
    if (SameProjectFile(source, target))
        throw std::runtime_error("Ein Projekt kann nicht auf sich selbst kopiert werden!");
    // An existing target file is replaced only after the user answers Yes.
    if (QFileInfo::exists(target) &&
        Main().ShowMessageDlg(
            QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Soll sie ersetzt werden?").arg(target),
            TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    CopyProjectFile(source, target);
    AddProjectRow(dialog.ProjectName().trimmed(), target);
}

void TOverviewPage::RenameProject() {
    TSQLiteMemDataset *current = ProjectsWithRow();
    if (!current)
        return;
    TSQLiteMemDataset &projects = *current;
    const QString old = CurrentText(projects, "PRJNAME");
    const std::optional<QString> answer = Main().Services().InputText(
        &Main(), QStringLiteral("Projektname ändern"), QStringLiteral("Projektname ändern"), old);
    // A cancelled prompt, a blank name or an unchanged name leave the row as it is. Any other
    // answer is stored exactly as entered.
    if (!answer || answer->trimmed().isEmpty() || *answer == old)
        return;
    // Edit and Post change the current row. On failure the edit is cancelled and the exception is
    // passed on.
    projects.Edit();
    try {
        projects.FieldByName(QStringLiteral("PRJNAME")).SetAsString(*answer);
        projects.Post();
    } catch (...) {
        projects.Cancel();
        throw;
    }
    Main().AddLogMessage(QStringLiteral("Projektname auf \"%1\" geändert").arg(*answer));
    AfterListChanged();
}

// The sort database file is known only from an open project, so it is read before CloseProject
// drops that project. For a project that is not open, it stays empty.
void TOverviewPage::DeleteProject() {
    TSQLiteMemDataset *confirmed = ConfirmedRowRemoval();
    if (!confirmed)
        return;
    TSQLiteMemDataset &projects = *confirmed;
    const QString name = CurrentText(projects, "PRJNAME");
    const QString file = CurrentText(projects, "PRJFILENAME");
    QString sortDatabase;
    if (const TDedupDatabase *open = Main().DedupDatabase(); open && open->Filename() == file)
        sortDatabase = open->SortDatabaseFile();
    // The project is closed first, so that nothing of it is open while its files are deleted.
    CloseProject();
    try {
        DeleteProjectFile(file, sortDatabase);
    } catch (...) {
        // The row stays, and so does its project.
        ProjectsAfterScroll();
        throw;
    }
    // The row is deleted and the deletion logged only after the files have gone.
    projects.Delete();
    Main().AddLogMessage(QStringLiteral("Projekt \"%1\" in \"%2\" gelöscht").arg(name, file));
    AfterListChanged();
}

// Unlike DeleteProject, only the list entry goes: the project is closed, but its file stays on
// disk.
void TOverviewPage::RemoveEntry() {
    TSQLiteMemDataset *confirmed = ConfirmedRowRemoval();
    if (!confirmed)
        return;
    TSQLiteMemDataset &projects = *confirmed;
    const QString name = CurrentText(projects, "PRJNAME");
    CloseProject();
    projects.Delete();
    Main().AddLogMessage(QStringLiteral("Projekt \"%1\" aus der Übersicht entfernt").arg(name));
    AfterListChanged();
}

// The function goes ahead only with a connected project and a Yes from the user; otherwise nothing
// changes.
void TOverviewPage::EmptyProject() {
    TDedupDatabase *project = Main().DedupDatabase();
    if (!project || !project->Connected())
        return;
    if (Main().ShowMessageDlg(
            QStringLiteral("Sollen die Adressen aus dem ausgewählten Projekt gelöscht werden?"),
            TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    TImportFilesPage &imports = Main().ImportFilesPage();
    // The grids let go of the project's lists before it drops them.
    imports.ImportsGrid().SetDataSet(nullptr);
    imports.ClearImportedData();
    // If deleting the imports fails, the import overview is reloaded so that the grid shows
    // whatever is left, and the exception goes on.
    try {
        project->DeleteImports();
    } catch (...) {
        imports.LoadImportOverview();
        throw;
    }
    // Nothing that showed the old addresses may stay on screen.
    Main().DatasourcePage().ClearPreview();
    Main().LoadFieldAliases(false);
    Main().DedupPage().ResetProgress();
    Main().DedupPage().RestoreLastRun();
    imports.LoadImportOverview();
    // Datasource's Next is re-evaluated last, after the page state it depends on has been reset.
    Main().UpdatePageButtons(TWizardPageId::Datasource);
}

// Shows the current row's project file in its folder; with no current row, nothing happens.
void TOverviewPage::ShowProjectFile() {
    if (const TSQLiteMemDataset *projects = ProjectsWithRow())
        Main().Services().ShowInFolder(CurrentText(*projects, "PRJFILENAME"));
}
