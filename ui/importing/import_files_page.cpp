/*
 * Shows the open project's imports in the upper grid and the rows of the selected import in the
 * lower grid, with a text filter between them. LoadImportOverview binds the project's imports
 * dataset to the upper grid and connects its AfterScroll, so each cursor move runs
 * ImportsAfterScroll, which loads that import's rows into fImportedData, owned by this page. Every
 * command goes through Host().RunAction and first asks ProjectWithImport for a project whose shown
 * imports list has a current row. Commands that change data detach the upper grid before the
 * project changes anything, and reload the overview afterwards, also when the change throws,
 * before the error goes on.
 */
#include "importing/import_files_page.h"

#include "common/data_grid.h"
#include "common/page_button.h"
#include "datasets/sqlite_mem_dataset.h"
#include "importing/import_edit_dialog.h"
#include "project/dedup_database.h"
#include "project/project_columns.h"
#include "project/storage_failure.h"
#include "shell/host.h"
#include "shell/project_events.h"
#include "shell/wizard_frame.h"
#include "streams/descriptor_parser.h"
#include "text/german_number.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using SQLite3Datasets::TField;
using SQLite3Datasets::TMemDataset;

namespace {

// The source shown for an import: the file of a descriptor, the path of a
// "FILE: " description, or a database description as it stands.
QString SourceOfDescription(const QString &aDescription) {
    // The descriptor parser is tried first. When it throws or finds no file name, a description
    // such as "FILE:  x.csv" gives "x.csv". Anything else comes back only trimmed.
    try {
        const QString file = TDescriptorParser(aDescription).Filename();
        if (!file.isEmpty())
            return file;
    } catch (const std::exception &) {
        // No descriptor: one of the descriptions below.
    }
    // The match ignores case, so "file:" counts too, and mid(5) drops exactly the five characters
    // of that prefix.
    if (aDescription.startsWith(QStringLiteral("FILE:"), Qt::CaseInsensitive))
        return aDescription.mid(5).trimmed();
    return aDescription.trimmed();
}

// Sets the busy cursor for one scope and restores it when the scope ends, also when the query
// inside throws. Copying is deleted so each set is matched by exactly one restore.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

// The context-menu slot connected in BuildLayout touches fPopup only when a menu is requested, and
// by then BuildPopupMenu has created it.
TImportFilesPage::TImportFilesPage(TUiHost &aHost, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::ImportFiles, aParent) {
    BuildLayout();
    BuildPopupMenu();
}

TImportFilesPage::~TImportFilesPage() {
    // The grid lets go of the rows before they are freed.
    fImportedDataGrid->SetDataSet(nullptr);
}

QString TImportFilesPage::Title() const {
    return QStringLiteral("Importübersicht");
}

QString TImportFilesPage::Subtitle() const {
    return QStringLiteral(
        "Auflistung der zuletzt durchgeführten Importe in diesem Projekt. Sie können hier nachträglich die "
        "Priorität eines Importes ändern oder einen durchgeführten Import löschen.");
}

// Widgets are created without parents. Adding them to layouts that end up on the group box or on
// this page gives them their parents, so Qt frees them with the page.
void TImportFilesPage::BuildLayout() {
    auto *group = new QGroupBox(QStringLiteral(" Übersicht über die importierten Daten "));
    fImportsGrid = new TDataGrid;
    fImportsGrid->setObjectName(QStringLiteral("dbgImportFiles"));
    fImportsGrid->setAccessibleName(QStringLiteral("Importe"));
    fImportsGrid->horizontalHeader()->setStretchLastSection(true);
    fImportsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double-click runs the same EditImport as the button. ProjectWithImport then decides
    // whether anything happens at all.
    connect(fImportsGrid, &QTableView::doubleClicked, this,
            [this] { Host().RunAction([this] { EditImport(); }); });
    // The position arrives in viewport coordinates, so it is mapped to the screen from the
    // viewport and not from the grid.
    connect(fImportsGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &aPos) { fPopup->popup(fImportsGrid->viewport()->mapToGlobal(aPos)); });

    fDelImport = PageButton(QStringLiteral("Markierte Daten löschen"),
                            QStringLiteral("Entfernt den ausgewählten Import aus dem Projekt"));
    fEditImport =
        PageButton(QStringLiteral("Import ändern"),
                   QStringLiteral("Ermöglicht die nachträgliche Änderung der Priorität eines Importes"));
    fAddImport =
        PageButton(QStringLiteral("Weitere Daten importieren"), QStringLiteral("Neue Adressen hinzufügen"));
    fDeleteDubs = PageButton(QStringLiteral("Erkannte Dubletten entfernen"),
                             QStringLiteral("Gefundene Dubletten werden gelöscht"));
    fAddrChecks = PageButton(QStringLiteral("Adressprüfungen"),
                             QStringLiteral("Module zur automatisierten Verbesserung der Adressqualität"));
    fFieldChecks = PageButton(QStringLiteral("Feldkorrekturen"),
                              QStringLiteral("Module zur Bearbeitung von Feldinhalten"));
    // Modules that are not part of this program.
    fAddrChecks->hide();
    fFieldChecks->hide();
    connect(fDelImport, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { DeleteImport(); }); });
    connect(fEditImport, &QPushButton::clicked, this, [this] { Host().RunAction([this] { EditImport(); }); });
    connect(fAddImport, &QPushButton::clicked, this, [this] { Host().RunAction([this] { AddImport(); }); });
    connect(fDeleteDubs, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { DeleteDuplicates(); }); });

    auto *buttons = new QVBoxLayout;
    // The hidden buttons are still put into the layout but take no space while hidden. The list
    // order is the top-to-bottom order of the column.
    for (QPushButton *button : {fDelImport, fEditImport, fAddImport, fDeleteDubs, fAddrChecks, fFieldChecks})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(fImportsGrid, 1);
    gridRow->addLayout(buttons);

    // ClearImportedData puts back this same text whenever no rows are loaded.
    fImportSource = new QLabel(QStringLiteral("(kein Eintrag ausgewählt)"));
    fImportSource->setObjectName(QStringLiteral("labImportSource"));
    fImportSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Adressquelle:")));
    sourceRow->addWidget(fImportSource, 1);

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(gridRow);
    groupLayout->addLayout(sourceRow);

    auto *filter = new QLineEdit;
    filter->setObjectName(QStringLiteral("editFilter"));
    filter->setPlaceholderText(QStringLiteral("Filter"));
    filter->setAccessibleName(QStringLiteral("Filter der importierten Adressen"));
    filter->setClearButtonEnabled(true);
    // Each change of the text replaces the lower grid's filter at once. No button confirms it.
    connect(filter, &QLineEdit::textChanged, this, &TImportFilesPage::FilterImportedData);
    fImportedDataGrid = new TDataGrid;
    fImportedDataGrid->setObjectName(QStringLiteral("dbgImportedData"));
    fImportedDataGrid->setAccessibleName(QStringLiteral("Importierte Adressen"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(filter);
    layout->addWidget(fImportedDataGrid, 1);
}

void TImportFilesPage::BuildPopupMenu() {
    fPopup = new QMenu(this);
    fPopup->setObjectName(QStringLiteral("pmAddressOverview"));
    // "Adresse suchen" and its separator belong to the window, which runs the
    // search and shows them only with the switch IDE.
    if (QAction *search = Host().SearchAddressAction()) {
        fPopup->addAction(search);
        fPopup->addAction(Host().SearchAddressSeparator());
    }
    // Kept for the look of the menu; they have no action.
    fPopup->addAction(QStringLiteral("Priorität ändern"));
    fPopup->addAction(QStringLiteral("Speicherort ändern"));
    fPopup->addSeparator();
    fPopup->addAction(QStringLiteral("Strassenauftrennung"))->setVisible(false);
    // Of the visible menu entries, only this one and the next (plus the window's search action)
    // are connected to anything.
    connect(fPopup->addAction(QStringLiteral("Nur Adressen mit gleicher PLZ behalten")), &QAction::triggered,
            this, [this] { Host().RunAction([this] { RemoveZipCodes(); }); });
    connect(fPopup->addAction(QStringLiteral("Adressanzahl aktualisieren")), &QAction::triggered, this,
            [this] { Host().RunAction([this] { UpdateRecordCount(); }); });
}

// Returns null when there is no project, when it is not connected, or when its imports list is
// missing or empty. It also returns null when the upper grid shows another dataset, including
// nullptr while a command has detached it, or when the list is not in browse state. A command
// started during another one therefore does nothing.
TDedupDatabase *TImportFilesPage::ProjectWithImport() const {
    TDedupDatabase *project = Host().DedupDatabase();
    if (!project || !project->Connected())
        return nullptr;
    TSQLiteMemDataset *imports = project->Imports();
    // The grid must show this very list: a command acts on the row the user sees.
    if (!imports || imports->IsEmpty() || fImportsGrid->DataSet() != imports ||
        imports->State() != SQLite3Datasets::dsBrowse)
        return nullptr;
    return project;
}

QString TImportFilesPage::ImportSourceText() const {
    return fImportSource->text();
}

bool TImportFilesPage::HasImportedData() const {
    return fImportedData != nullptr;
}

void TImportFilesPage::ClearImportedData() {
    fImportedDataGrid->SetDataSet(nullptr);
    fImportedData.reset();
    fImportSource->setText(QStringLiteral("(kein Eintrag ausgewählt)"));
}

// Only the fields the grid shows are searched, so a hidden column never makes a row match. An
// empty text sets an empty filter instead of a predicate.
void TImportFilesPage::FilterImportedData(const QString &aText) {
    if (!fImportedData)
        return;
    if (aText.isEmpty()) {
        fImportedData->SetFilter({});
        return;
    }
    // The text is captured by value and compared ignoring case. With "ber", a row whose visible
    // town field reads "Berlin" is kept.
    fImportedData->SetFilter([aText](const TMemDataset &aDataSet, int aRecord) {
        for (const TField *field : aDataSet.VisibleFields())
            if (TField::ValueText(aDataSet.RecordValue(aRecord, *field)).contains(aText, Qt::CaseInsensitive))
                return true;
        return false;
    });
}

// Reads the current import's id and description, then asks the project for that import's rows
// under a busy cursor.
void TImportFilesPage::ImportsAfterScroll() {
    TDedupDatabase *project = ProjectWithImport();
    if (!project)
        return;
    TSQLiteMemDataset &imports = *project->Imports();
    const QString id = imports.FieldByName(QStringLiteral("IMPID")).AsString();
    const QString description = imports.FieldByName(QStringLiteral("IMPFILENAME")).AsString();
    std::unique_ptr<TSQLiteMemDataset> rows;
    {
        // The project runs the query under its wait dialog.
        TWaitCursor cursor;
        rows = project->GetPreviewTable(id);
    }
    // When no rows come back, the rows and source text shown before stay as they were.
    if (!rows)
        return;
    // The grid switches to the new rows before the move frees the previous dataset, so it never
    // points at freed rows.
    fImportedDataGrid->SetDataSet(rows.get());
    fImportedData = std::move(rows);
    fImportSource->setText(SourceOfDescription(description));
}

// Rebuilds the upper grid from scratch. Order matters: the old scroll connection goes first, so
// that the reload's cursor moves do not load rows. Then both grids let go of their datasets, and
// only after that does the project reload its list.
void TImportFilesPage::LoadImportOverview() {
    disconnect(fImportsScroll);
    fImportsGrid->SetDataSet(nullptr);
    ClearImportedData();
    TDedupDatabase *project = Host().DedupDatabase();
    TSQLiteMemDataset *imports = nullptr;
    if (project && project->Connected() && project->LoadImports())
        imports = project->Imports();
    if (imports) {
        // All columns are hidden, then five are shown. Their widths count characters; the grid
        // turns them into pixels.
        HideAllFields(imports);
        const std::pair<const char *, int> shown[] = {{"IMPTABLEID", 12},
                                                      {"IMPIMPORTNAME", 35},
                                                      {"IMPIMPORTDATE", 20},
                                                      {"IMPPRIO", 5},
                                                      {"IMPRECORDCOUNT", 10}};
        // A column the list does not have is skipped, because FindField then gives null.
        for (const auto &[name, width] : shown)
            if (TField *field = imports->FindField(QLatin1String(name))) {
                field->SetVisible(true);
                field->SetDisplayWidth(width);
                field->SetOnGetText(&TDedupDatabase::DisplayGetText);
            }
    }
    // Raised with null when no list could be loaded, so listeners also learn that the overview is
    // empty.
    Host().Events().ImportListLoaded.Raise(imports);
    if (imports) {
        fImportsGrid->SetDataSet(imports);
        imports->First();
        // Connected after First, so placing the cursor on the first row does not load rows by
        // itself. The explicit call below loads them only while the page is visible. Otherwise
        // they load at the next cursor move.
        fImportsScroll = connect(imports, &TMemDataset::AfterScroll, this, [this] {
            // A failing load must not escape the grid's signal.
            try {
                ImportsAfterScroll();
            } catch (const std::exception &error) {
                // The error only reaches the log. The rows shown before stay.
                Host().AddLogMessage(UserErrorText(error));
            }
        });
        if (isVisible())
            ImportsAfterScroll();
    }
    Host().Events().ImportListShown.Raise();
}

// If Locate moves the cursor, the AfterScroll connection made by LoadImportOverview loads the rows
// of that import.
void TImportFilesPage::ReloadAt(qint64 aImportID) {
    LoadImportOverview();
    TDedupDatabase *project = Host().DedupDatabase();
    if (TSQLiteMemDataset *imports = project ? project->Imports() : nullptr)
        imports->Locate(QStringLiteral("IMPID"), aImportID);
}

bool TImportFilesPage::HasBothPools() {
    TDedupDatabase *project = Host().DedupDatabase();
    return project && project->Connected() && project->HasBothPools();
}

// Used before the project drops its imports. The lower grid's rows are freed as well, because they
// belong to one of those imports.
void TImportFilesPage::LetGoOfImports() {
    fImportsGrid->SetDataSet(nullptr);
    ClearImportedData();
}

// The id and source are read before the project deletes anything, because the current row is gone
// afterwards.
void TImportFilesPage::DeleteImport() {
    TDedupDatabase *project = ProjectWithImport();
    if (!project)
        return;
    if (Host().ShowMessageDlg(QStringLiteral("Sollen die ausgewählten Adressen gelöscht werden?"),
                              TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    TSQLiteMemDataset &imports = *project->Imports();
    const qint64 id = imports.FieldByName(QStringLiteral("IMPID")).AsInteger();
    const QString source = TDedupDatabase::ImportNameFromDescription(
                               imports.FieldByName(QStringLiteral("IMPFILENAME")).AsString())
                               .trimmed();
    // The grid lets go of the list before the project drops it.
    fImportsGrid->SetDataSet(nullptr);
    try {
        project->DeleteImport(id);
    } catch (...) {
        // On failure, the overview is rebuilt from whatever the project now holds, and the error
        // goes on to RunAction.
        LoadImportOverview();
        throw;
    }
    // Listeners hear of the change only when the delete succeeded.
    Host().Events().PreviewOutdated.Raise();
    LoadImportOverview();
    Host().UpdatePageButtons(TWizardPageId::Datasource);
    Host().AddLogMessage(QStringLiteral("Adressen \"%1\" aus der Datenbank entfernt").arg(source));
}

// Opens the edit dialog on the current import's priority, name and pool, and passes only real
// changes on to the project.
void TImportFilesPage::EditImport() {
    TDedupDatabase *project = ProjectWithImport();
    if (!project)
        return;
    TSQLiteMemDataset &imports = *project->Imports();
    const qint64 id = imports.FieldByName(QStringLiteral("IMPID")).AsInteger();
    QString name = imports.FieldByName(QStringLiteral("IMPIMPORTNAME")).AsString().trimmed();
    // An import without a stored name shows the name taken from its description. That name is also
    // the one compared after the dialog closes.
    if (name.isEmpty())
        name = TDedupDatabase::ImportNameFromDescription(
                   imports.FieldByName(QStringLiteral("IMPFILENAME")).AsString())
                   .trimmed();
    const QString pool = imports.FieldByName(QStringLiteral("IMPTABLEID")).AsString();
    const int prio = int(imports.FieldByName(QStringLiteral("IMPPRIO")).AsInteger());

    TImportEditDlg dialog(&Host().Window());
    dialog.SetPrio(prio);
    dialog.SetImportName(name);
    dialog.SetPool(pool);
    if (Host().Services().ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QString newPool = dialog.Pool();
    const int newPrio = dialog.Prio();
    // Nothing changed, so there is no log entry and no database call. The untrimmed dialog name is
    // compared against the trimmed stored one.
    if (dialog.ImportName() == name && newPool == pool && newPrio == prio)
        return;
    const QString newName = dialog.ImportName().trimmed();
    Host().AddLogMessage(
        QStringLiteral("Ändere Speicherort für Import \"%1\" von \"Tabelle %2\" auf \"Tabelle %3\"")
            .arg(newName, pool, newPool));
    fImportsGrid->SetDataSet(nullptr);
    try {
        // The project applies name, pool and priority in one call. ReloadAt afterwards puts the
        // cursor back on this import, also on failure.
        project->ChangeImport(id, newName, newPool, newPrio);
    } catch (...) {
        ReloadAt(id);
        throw;
    }
    ReloadAt(id);
    Host().AddLogMessage(QStringLiteral("Tabelle wurde geändert"));
}

void TImportFilesPage::AddImport() {
    Host().Wizard().SetActivePage(TWizardPageId::Datasource);
}

// Counts the current import's duplicates first. With 0, the user only gets a notice and nothing is
// deleted.
void TImportFilesPage::DeleteDuplicates() {
    TDedupDatabase *project = ProjectWithImport();
    if (!project)
        return;
    const qint64 id = project->Imports()->FieldByName(QStringLiteral("IMPID")).AsInteger();
    const qint64 count = project->CountImportDuplicates(id);
    if (count == 0) {
        Host().ShowMessageDlg(QStringLiteral("Es sind keine Dubletten in dem Import vorhanden!"),
                              TMsgDlgType::Information, TMsgDlgButtons::Ok);
        return;
    }
    if (Host().ShowMessageDlg(QStringLiteral("Sollen %1 Dublette(n) aus dem Import gelöscht werden?")
                                  .arg(FormatGroupedInteger(count)),
                              TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    fImportsGrid->SetDataSet(nullptr);
    int deleted = 0;
    // Both calls share one try, so a failure in either one still reloads the overview on this
    // import before the error goes on.
    try {
        deleted = project->DeleteImportDuplicates(id);
        // The overview's "Anzahl" and the run page's counts follow the rows left.
        project->UpdateRecordCount(int(id));
    } catch (...) {
        ReloadAt(id);
        throw;
    }
    ReloadAt(id);
    // Raised only after the overview is reloaded, so listeners see the new counts.
    Host().Events().MarksChanged.Raise();
    Host().AddLogMessage(
        QStringLiteral("Es wurden %1 Dubletten gelöscht!").arg(FormatGroupedInteger(deleted)));
}

// An import with priority 1 or less returns without asking anything. Otherwise, after a yes, the
// project's RemovePostalCode runs with that priority.
void TImportFilesPage::RemoveZipCodes() {
    TDedupDatabase *project = ProjectWithImport();
    if (!project)
        return;
    const int prio = int(project->Imports()->FieldByName(QStringLiteral("IMPPRIO")).AsInteger());
    if (prio <= 1)
        return;
    const QString question = QStringLiteral("Es werden alle Adressen aus den Importen gelöscht, die eine\n"
                                            "kleinere Priorität haben, als der ausgwählte Import!\n"
                                            "Dieser Vorgang kann bei vielen Adressen sehr lange dauern!\n"
                                            "Möchten Sie die Löschung der Adressen durchführen?");
    if (Host().ShowMessageDlg(question, TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) !=
        TModalResult::Yes)
        return;
    project->RemovePostalCode(prio);
    // The grids are neither detached nor reloaded here. Only the host's messages are refreshed.
    Host().RefreshMessages();
}

// Recounts the current import's rows and reloads the overview on it, so the grid shows the new
// "Anzahl".
void TImportFilesPage::UpdateRecordCount() {
    TDedupDatabase *project = ProjectWithImport();
    if (!project)
        return;
    const qint64 id = project->Imports()->FieldByName(QStringLiteral("IMPID")).AsInteger();
    // Ids of 0 or below are skipped before the project is asked.
    if (id <= 0)
        return;
    project->UpdateRecordCount(int(id));
    ReloadAt(id);
}
