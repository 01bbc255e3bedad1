/*
 * Shows and manages the source of the next import: a file, or a table of a database, previewed
 * with the mapping of its columns. fImporter holds the current source and fPreviewData holds the
 * rows read from it. fPreviewViewer shows those rows and points into them, so ClearPreview must
 * reset the viewer before the rows are freed. Every swap of the source goes through
 * ReplaceImporter, which clears first. A re-read goes through ShowPreview and SetPreviewData,
 * which loads the targets before the new table is set. Each button handler is wrapped in
 * Host().RunAction.
 */
#include "sources/datasource_page.h"

#include "common/ade_data_preview.h"
#include "common/file_config_dlg.h"
#include "common/file_filter.h"
#include "preview/file_import_helper.h"
#include "project/dedup_database.h"
#include "shell/field_targets.h"
#include "shell/host.h"
#include "shell/project_events.h"
#include "shell/wizard_frame.h"
#include "sources/file_options_proposal.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum TSourcePage { FilePage = 0, TablePage = 1, QueryPage = 2 };

// Returns false for a null importer, a database importer, or a file whose stream failed to open,
// because dynamic_cast of null gives null.
bool IsExcel(const TImportHelper *aImporter) {
    auto *file = dynamic_cast<const TFileImportHelper *>(aImporter);
    return file && file->Stream() && file->StreamClass() == QLatin1String("TXLSStream");
}

// Text, CSV and dBase files have an options dialog; Excel has the header box.
bool HasFileOptions(const TImportHelper *aImporter) {
    // Only these two stream classes count. Excel is handled by IsExcel instead.
    auto *file = dynamic_cast<const TFileImportHelper *>(aImporter);
    return file && file->Stream() &&
           (file->StreamClass() == QLatin1String("TCVSTextStream") ||
            file->StreamClass() == QLatin1String("TADEDBASEStream"));
}

} // namespace

TDatasourcePage::TDatasourcePage(TUiHost &aHost, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::Datasource, aParent) {
    // The layout must exist first, because the handler reaches fPreviewViewer through LoadTargets.
    BuildLayout();
    aHost.Events().FieldAliasesChanged.Connect([this] { LoadTargets(); });
}

// The body runs before the members: fPreviewData is freed after this body, but before the QWidget
// base deletes the child viewer.
TDatasourcePage::~TDatasourcePage() {
    // The frame points into the preview table: it forgets it first.
    fPreviewViewer->Reset();
}

QString TDatasourcePage::Title() const {
    return QStringLiteral("Datenquelle auswählen");
}

QString TDatasourcePage::Subtitle() const {
    return QStringLiteral(
        "Bitte wählen Sie die zu verarbeitenden Daten aus. Dies kann eine zu importierende Datei sein oder "
        "direkt aus einer Datenbanktabelle erfolgen. Nach der Auswahl müssen Sie in der Vorschau die Felder "
        "zuordnen, damit das Programm die Bedeutung der Felder kennt. Dies können Sie in der zweiten Zeile "
        "der Vorschautabelle vornehmen.");
}

void TDatasourcePage::BuildLayout() {
    auto *kindGroup = new QGroupBox(QStringLiteral(" Art der Datenquelle auswählen "), this);
    rbFileImport = new QRadioButton(QStringLiteral("Datei importieren"), kindGroup);
    rbFileImport->setChecked(true);
    rbDBImport = new QRadioButton(QStringLiteral("Tabelle aus Datenbank importieren"), kindGroup);
    rbQueryImport = new QRadioButton(QStringLiteral("Daten über eine Abfrage importieren"), kindGroup);
    rbQueryImport->setEnabled(false);
    rbQueryImport->hide();
    auto *kindLayout = new QHBoxLayout(kindGroup);
    kindLayout->addWidget(rbFileImport);
    kindLayout->addWidget(rbDBImport);
    kindLayout->addWidget(rbQueryImport);
    kindLayout->addStretch();
    // toggled, not clicked: a screen reader's toggle action clicks nothing. The
    // button left reports too; the one taken shows its source.
    for (QRadioButton *button : {rbFileImport, rbDBImport, rbQueryImport})
        connect(button, &QRadioButton::toggled, this, [this](bool aChecked) {
            // The button that was left also emits toggled(false). Reacting only to true runs
            // SourceKindClicked once per change.
            if (aChecked)
                Host().RunAction([this] { SourceKindClicked(); });
        });

    // The pages are added in the order FilePage, TablePage, QueryPage. setCurrentIndex relies on
    // this order matching TSourcePage.
    jvwImportPreview = new QStackedWidget(this);
    auto *filePage = new QWidget(jvwImportPreview);
    editFileImport = new QLineEdit(filePage);
    editFileImport->setReadOnly(true);
    btnFileChoose = new QToolButton(filePage);
    btnFileChoose->setText(QStringLiteral("..."));
    btnFileChoose->setToolTip(QStringLiteral("Datei auswählen"));
    btnFileChoose->setAccessibleName(QStringLiteral("Datei auswählen …"));
    btnFileConfig = new QPushButton(QStringLiteral("Konfigurieren"), filePage);
    cbHasHeader = new QCheckBox(QStringLiteral("Kopfzeile vorhanden"), filePage);
    cbHasHeader->hide();
    btnRedraw = new QPushButton(QStringLiteral("Neu anzeigen"), filePage);
    btnRedraw->setToolTip(QStringLiteral("Neu anzeigen"));
    btnRedraw->hide();
    auto *fileLayout = new QHBoxLayout(filePage);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    auto *fileLabel = new QLabel(QStringLiteral("Zu importierende Datei"), filePage);
    fileLabel->setBuddy(editFileImport);
    fileLayout->addWidget(fileLabel);
    fileLayout->addWidget(editFileImport, 1);
    fileLayout->addWidget(btnFileChoose);
    fileLayout->addWidget(btnFileConfig);
    fileLayout->addWidget(cbHasHeader);
    fileLayout->addWidget(btnRedraw);
    connect(btnFileChoose, &QToolButton::clicked, this,
            [this] { Host().RunAction([this] { ChooseFileClicked(); }); });
    connect(btnFileConfig, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { FileConfigClicked(); }); });
    connect(btnRedraw, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { RedrawClicked(); }); });
    connect(cbHasHeader, &QCheckBox::toggled, this,
            [this] { Host().RunAction([this] { HasHeaderClicked(); }); });

    auto *tablePage = new QWidget(jvwImportPreview);
    cbDatabaseType = new QComboBox(tablePage);
    // Index 0 is "ADO", which ConnectClicked and OpenAccessFile test for, and fConnectionTexts is
    // indexed by the same position.
    cbDatabaseType->addItems({QStringLiteral("ADO"), QStringLiteral("MySQL")});
    editDBConString = new QLineEdit(tablePage);
    btnDBConString = new QToolButton(tablePage);
    btnDBConString->setText(QStringLiteral("..."));
    btnDBConString->setToolTip(QStringLiteral("Verbindung herstellen"));
    btnDBConString->setAccessibleName(QStringLiteral("Verbindung herstellen …"));
    editImpTable = new QLineEdit(tablePage);
    editImpTable->setReadOnly(true);
    btnTablePreview = new QPushButton(QStringLiteral("Tabelle auswählen"), tablePage);
    auto *tableLayout = new QGridLayout(tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *connectionLabel = new QLabel(QStringLiteral("Datenbankverbindung"), tablePage);
    connectionLabel->setBuddy(cbDatabaseType);
    editDBConString->setAccessibleName(QStringLiteral("Verbindungszeichenfolge"));
    tableLayout->addWidget(connectionLabel, 0, 0);
    tableLayout->addWidget(cbDatabaseType, 0, 1);
    tableLayout->addWidget(editDBConString, 0, 2);
    tableLayout->addWidget(btnDBConString, 0, 3);
    auto *tableLabel = new QLabel(QStringLiteral("Zu importierende Tabelle"), tablePage);
    tableLabel->setBuddy(editImpTable);
    tableLayout->addWidget(tableLabel, 1, 0);
    tableLayout->addWidget(editImpTable, 1, 1, 1, 2);
    tableLayout->addWidget(btnTablePreview, 1, 3);
    tableLayout->setColumnStretch(2, 1);
    connect(btnDBConString, &QToolButton::clicked, this,
            [this] { Host().RunAction([this] { ConnectClicked(); }); });
    connect(btnTablePreview, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { TablePreviewClicked(); }); });
    // Another connection text is another source: the old connection, its
    // table and preview go; the text is connected when a table is chosen.
    const auto dropConnection = [this] {
        // With a database source, a fresh, unconnected importer replaces it, so the next table
        // choice connects with the new text. Without one, only the preview goes.
        Host().RunAction([this] {
            editImpTable->clear();
            if (DBImporter())
                ReplaceImporter(NewDBImporter());
            else
                ClearPreview();
        });
    };
    // textEdited fires only for typing, so setText from DatabaseTypeChanged or ConnectClicked does
    // not drop the connection.
    connect(editDBConString, &QLineEdit::textEdited, this, dropConnection);
    connect(cbDatabaseType, &QComboBox::currentIndexChanged, this,
            [this](int aType) { DatabaseTypeChanged(aType); });
    // Qt runs slots in the order they were connected. DatabaseTypeChanged swaps the text first,
    // and only then is the old connection dropped.
    connect(cbDatabaseType, &QComboBox::currentIndexChanged, this, dropConnection);

    jvwImportPreview->addWidget(filePage);
    jvwImportPreview->addWidget(tablePage);
    jvwImportPreview->addWidget(new QWidget(jvwImportPreview));

    fPreviewViewer = new TADEDataPreview(this);
    fPreviewViewer->setObjectName(QStringLiteral("panPreview"));
    fPreviewViewer->SetNotAssignedLabel(QStringLiteral("Feld auswählen"));
    fPreviewViewer->SetIgnoreValue(QStringLiteral("IGNORE"));
    labPreviewNotes = new QLabel(this);
    labPreviewNotes->setObjectName(QStringLiteral("labPreviewNotes"));
    labPreviewNotes->setWordWrap(true);
    labPreviewNotes->hide();

    auto *importPanel = new QWidget(this);
    importPanel->setObjectName(QStringLiteral("panDoImport"));
    editImportname = new QLineEdit(importPanel);
    cbDestTable = new QComboBox(importPanel);
    cbDestTable->addItems({QStringLiteral("Abgleichsadressen"), QStringLiteral("Negativadressen")});
    cbDestPrio = new QComboBox(importPanel);
    cbDestPrio->setEditable(true);
    // "2" comes first and index 0 is selected, so the default priority is 2. The box is editable,
    // so other values can be typed.
    for (const char *prio : {"2", "3", "4", "5", "6", "7", "8", "9", "1"})
        cbDestPrio->addItem(QString::fromLatin1(prio));
    cbDestPrio->setCurrentIndex(0);
    btnImport = new QPushButton(QStringLiteral("Import starten"), importPanel);
    btnImport->setEnabled(false);
    connect(btnImport, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { ImportClicked(); }); });
    auto *importLayout = new QHBoxLayout(importPanel);
    importLayout->setContentsMargins(0, 0, 0, 0);
    const auto labelFor = [importPanel](const char *aText, QWidget *aBuddy) {
        auto *label = new QLabel(QString::fromUtf8(aText), importPanel);
        label->setBuddy(aBuddy);
        return label;
    };
    importLayout->addWidget(labelFor("Importbezeichnung", editImportname));
    importLayout->addWidget(editImportname, 1);
    importLayout->addWidget(labelFor("Importieren in ", cbDestTable));
    importLayout->addWidget(cbDestTable);
    importLayout->addWidget(labelFor("mit der Priorität", cbDestPrio));
    importLayout->addWidget(cbDestPrio);
    importLayout->addWidget(btnImport);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(kindGroup);
    layout->addWidget(jvwImportPreview);
    layout->addWidget(fPreviewViewer, 1);
    layout->addWidget(labPreviewNotes);
    layout->addWidget(importPanel);
}

void TDatasourcePage::ClearPreview() {
    btnImport->setEnabled(false);
    // The rows of the import chosen on page 3 are read anew when that page shows again.
    Host().Events().ImportedRowsOutdated.Raise();
    // The viewer forgets the table before it is freed on the next line.
    fPreviewViewer->Reset();
    fPreviewData.reset();
    fPreviewedFile.Forget();
    labPreviewNotes->clear();
    labPreviewNotes->hide();
}

void TDatasourcePage::ResetSource() {
    // The next project starts without the old source, so nothing can preview or import it.
    ReplaceImporter(rbDBImport->isChecked() ? NewDBImporter() : nullptr);
    btnFileConfig->hide();
    btnRedraw->hide();
    cbHasHeader->hide();
    {
        // Blocked, so unchecking does not run HasHeaderClicked on a source that is gone.
        const QSignalBlocker quiet(cbHasHeader);
        cbHasHeader->setChecked(false);
    }
    editFileImport->clear();
    editImpTable->clear();
    // The connections, like the name, came from the old source, perhaps of another project.
    fConnectionTexts.fill(QString());
    editDBConString->clear();
    editImportname->clear();
}

bool TDatasourcePage::HasPreview() const {
    return fPreviewData != nullptr;
}

void TDatasourcePage::ReplaceImporter(std::unique_ptr<TImportHelper> aImporter) {
    // The frame may point into a preview read from the old source.
    ClearPreview();
    fImporter = std::move(aImporter);
}

void TDatasourcePage::SourceKindClicked() {
    // Clears the preview even when the database branch replaces the importer again below.
    ReplaceImporter(nullptr);
    editFileImport->clear();
    editImpTable->clear();
    if (rbFileImport->isChecked()) {
        jvwImportPreview->setCurrentIndex(FilePage);
    } else if (rbDBImport->isChecked()) {
        jvwImportPreview->setCurrentIndex(TablePage);
        ReplaceImporter(NewDBImporter());
    } else {
        jvwImportPreview->setCurrentIndex(QueryPage);
    }
    Host().UpdatePageButtons(TWizardPageId::Datasource);
}

void TDatasourcePage::ChooseFileClicked() {
    const QString name =
        Host().Services().OpenFileName(&Host().Window(), QStringLiteral("Zu importierende Datei"),
                                       editFileImport->text(), QtFileFilter(GetImportFilter()));
    // An empty name means the chooser was cancelled, and the current source stays.
    if (!name.isEmpty())
        FileChosen(name);
}

void TDatasourcePage::FileChosen(const QString &aFilename) {
    ReplaceImporter(nullptr);
    editFileImport->clear();
    {
        // Blocked, so the handler does not preview the source cleared just above.
        const QSignalBlocker quiet(cbHasHeader);
        cbHasHeader->setChecked(false);
    }
    // The destructor redraws the frame on every return below, including the early ones.
    struct Redraw {
        TADEDataPreview *frame;
        ~Redraw() { frame->RedrawPreview(); }
    } redraw{fPreviewViewer};

    // The suffix test ignores case, so "daten.MDB" also becomes a database source.
    if (QFileInfo(aFilename).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0) {
        OpenAccessFile(aFilename);
        return;
    }
    auto file = std::make_unique<TFileImportHelper>();
    file->Options()->SetFilename(aFilename);
    file->Options()->SetHasHeader(true);
    TFileImportHelper &source = *file;
    // fImporter takes the helper before opening. On failure it stays as a source without a stream,
    // and the edit stays empty. The preview was already cleared by the call above.
    fImporter = std::move(file);
    source.OpenFile(aFilename);
    if (!source.Stream())
        return;
    editFileImport->setText(aFilename);
    if (IsExcel(&source)) {
        ShowExcelControls(true);
        // The header box's handler shows the preview.
        cbHasHeader->setChecked(true);
        return;
    }
    // "Konfigurieren" first: a file the proposed options cannot read is mended there.
    ShowExcelControls(false);
    ProposeFileOptions(Host(), source);
    PreviewWithOptions();
    // completeBaseName drops only the last suffix, so "kunden.alt.csv" names the import
    // "kunden.alt".
    editImportname->setText(QFileInfo(aFilename).completeBaseName());
    FileConfigClicked();
}

void TDatasourcePage::ShowExcelControls(bool aExcel) {
    cbHasHeader->setVisible(aExcel);
    btnFileConfig->setVisible(!aExcel);
    btnRedraw->setVisible(!aExcel);
}

void TDatasourcePage::FileConfigClicked() {
    if (!fImporter)
        return;
    ShowExcelControls(false);
    if (HasFileOptions(fImporter.get())) {
        TFileConfigDlg dialog(&Host().Window());
        dialog.SetOptions(*fImporter->Options());
        if (Host().Services().ExecDialog(dialog) == QDialog::Accepted) {
            dialog.GetOptions(*fImporter->Options());
            // Set again from the edit, so the options name the file shown whatever GetOptions
            // wrote.
            fImporter->Options()->SetFilename(editFileImport->text());
            PreviewWithOptions();
        }
    } else if (IsExcel(fImporter.get())) {
        ShowExcelControls(true);
    }
    fPreviewViewer->RedrawPreview();
}

void TDatasourcePage::RedrawClicked() {
    // No null check is needed here: both helpers return false for a null importer.
    if (HasFileOptions(fImporter.get())) {
        PreviewWithOptions();
    } else if (IsExcel(fImporter.get())) {
        ShowExcelControls(true);
    }
    fPreviewViewer->RedrawPreview();
}

void TDatasourcePage::HasHeaderClicked() {
    // The options and an open stream are needed, or PreviewWithOptions would dereference them.
    if (!fImporter || !fImporter->Options() || !fImporter->Stream())
        return;
    fImporter->Options()->SetHasHeader(cbHasHeader->isChecked());
    PreviewWithOptions();
}

void TDatasourcePage::PreviewWithOptions() {
    // The user's mapping outlives a new preview of the same source: each
    // column keeps its target while it keeps its name and position.
    std::vector<std::pair<QString, QString>> kept;
    const TPreviewMapping &old = fPreviewViewer->Mapping();
    // Targets are gathered only while a preview exists. Otherwise kept stays empty and nothing is
    // restored.
    for (int c = 0; HasPreview() && c < old.Count(); ++c)
        kept.emplace_back(old.Item(c).FieldName(),
                          old.Item(c).AliasField() ? old.Item(c).AliasField()->AliasField() : QString());
    ClearPreview();
    // If this throws, the restore, redraw and button update below are skipped, and the preview
    // stays cleared.
    ShowPreview(*fImporter->Stream(), fImporter->Options()->Descriptor());
    TPreviewMapping &mapping = fPreviewViewer->Mapping();
    // Restores by position, and only where the name matches. For example, old columns [Name→NAME,
    // Ort→CITY] and a new read of [Name, Strasse, Ort] give column 0 NAME. Column 1 fails the name
    // test, and column 2 lies beyond the two kept entries.
    for (int c = 0; HasPreview() && c < mapping.Count() && c < int(kept.size()); ++c)
        if (mapping.Item(c).FieldName() == kept[size_t(c)].first)
            mapping.Assign(c, kept[size_t(c)].second.isEmpty()
                                  ? nullptr
                                  : mapping.FindAvailable(kept[size_t(c)].second));
    fPreviewViewer->RedrawPreview();
    Host().UpdatePageButtons(TWizardPageId::Datasource);
}

void TDatasourcePage::ShowPreview(TImportStream &aStream, const QString &aDescriptor) {
    // Cleared first: a failed preview leaves none behind, never the one of an earlier source.
    ClearPreview();
    QStringList notes;
    try {
        // Reads at most 100 rows under the given descriptor. A null result leaves the preview
        // empty through SetPreviewData.
        SetPreviewData(aStream.PreviewData(aDescriptor, 100));
        notes = aStream.ReadingNotes();
        // The file and its column count are remembered only for an importer with options, and only
        // when rows were read.
        if (HasPreview() && fImporter && fImporter->Options())
            fPreviewedFile.Remember(fImporter->Options()->Filename(), fPreviewViewer->Mapping().Count());
    } catch (const EADEError &error) {
        // Below the empty preview the reason stays in view.
        labPreviewNotes->setText(error.Message());
        labPreviewNotes->show();
        // Rethrown, so the error still leaves the method after the label is set. Errors of other
        // types pass through with the label untouched.
        throw;
    }
    labPreviewNotes->setText(notes.join(u'\n'));
    // The label is hidden when the read had nothing to report.
    labPreviewNotes->setVisible(!notes.isEmpty());
}

void TDatasourcePage::SetPreviewData(std::unique_ptr<TMemTable> aDataset) {
    ClearPreview();
    if (!aDataset)
        return;
    // The targets are loaded before the new table is set, while the frame still has no columns to
    // reassign.
    LoadTargets();
    fPreviewData = std::move(aDataset);
    fPreviewViewer->SetDataset(fPreviewData.get());
    TDedupDatabase *project = Host().DedupDatabase();
    // "Import starten" is enabled only when a project database is connected. Without one, the rows
    // show but cannot be imported.
    if (project && project->Connected()) {
        QStringList fieldMap;
        project->LoadFieldMap(fieldMap);
        fPreviewViewer->SetFieldMappings(fieldMap);
        btnImport->setEnabled(true);
        fPreviewViewer->btnIgnoreAllClick();
    }
}

void TDatasourcePage::LoadTargets() {
    TPreviewMapping &mapping = fPreviewViewer->Mapping();
    // The columns keep their targets where the window still offers them.
    QStringList kept;
    // Targets are kept by column index, as alias names. An empty string marks a column without a
    // target.
    for (int c = 0; c < mapping.Count(); ++c)
        kept << (mapping.Item(c).AliasField() ? mapping.Item(c).AliasField()->AliasField() : QString());
    fPreviewViewer->ClearFieldAliases();
    for (const TFieldAlias &alias : Host().FieldAliases())
        fPreviewViewer->AddFieldAlias(alias.fTarget, alias.fLabel, alias.fSeveral);
    fPreviewViewer->AutoAssignFields().clear();
    // The rule list is cleared above and refilled, so repeated calls do not pile up entries.
    for (const char *rule : AutoAssignRules)
        fPreviewViewer->AutoAssignFields() << QString::fromUtf8(rule);
    for (int c = 0; c < mapping.Count(); ++c)
        if (!kept[c].isEmpty())
            mapping.Assign(c, mapping.FindAvailable(kept[c]));
    fPreviewViewer->RedrawPreview();
}
