/*
 * The wizard's export page. The user picks what to export (a kind mapped to a TExportMode), which
 * import, which extra columns and the target file, then starts the export or saves the PDF
 * protocol. StartExport hands the work to ExportInto, which builds the stream and its options,
 * asks about overwriting, locks the wizard's navigation and writes into a temporary file through
 * TExportDlg. The file is committed only once the stream has closed. The page's choices go into
 * the project's state through SaveExportOptions after each export and come back through
 * LoadExportOptions, which sets fRestoring so that restoring a kind does not trigger a reload.
 */
#include "export/export_page.h"

#include "common/file_config_dlg.h"
#include "common/file_filter.h"
#include "common/look.h"
#include "csv/ade_csv_exporter.h"
#include "datasets/sqlite_mem_dataset.h"
#include "export/export_dlg.h"
#include "files/replacing_file.h"
#include "files/system_error_text.h"
#include "project/dedup_database.h"
#include "project/file_lock.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "report/sr_image.h"
#include "shell/failure_log.h"
#include "shell/host.h"
#include "shell/wizard_frame.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "text/german_format.h"
#include "text/german_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using EF = uDedubDatabase::TExportField;

namespace {

// The kind buttons in their order: caption, export mode, state value.
struct TKind {
    const char *caption;
    TExportMode mode;
    // The value written to sidExportKind; LoadExportOptions maps 1..4 back to button index value -
    // 1.
    int state;
};
const TKind kKinds[] = {
    {"Adressen ohne Dubletten exportieren (Netto - Export)", TExportMode::emAllWithoutDublicates, 1},
    {"Nur Nebendubletten exportieren", TExportMode::emDublicatesOnly, 2},
    {"Nur Kopfdubletten und Nebendubletten exportieren", TExportMode::emDubAndHeadOnly, 3},
    {"Alle Adressen mit Dubletteninformationen exportieren", TExportMode::emAll, 4},
};

// Projects of earlier versions keep "hh:nn:ss dd:mm:yyyy", colons in the date too.
QString StoredExportTime(const QString &aText) {
    const QDateTime time = QDateTime::fromString(aText, QStringLiteral("HH:mm:ss dd:MM:yyyy"));
    // A text that does not parse in the stored form is shown unchanged.
    return time.isValid() ? FormatTimeDate(time) : aText;
}

// The descriptor keeps an unticked header: without HEADER=N the default
// "header on" of the next export would win over the saved choice.
QString ExportOptionsDescriptor(const TDescriptorParser &aOptions) {
    const QString descriptor = aOptions.Descriptor();
    // An empty descriptor stays empty, and SaveExportOptions then stores nothing.
    if (descriptor.isEmpty() || aOptions.HasHeader())
        return descriptor;
    return descriptor + QStringLiteral("/HEADER=N");
}

TDedupDatabase *ConnectedProject(TUiHost &aHost) {
    TDedupDatabase *project = aHost.DedupDatabase();
    // Null for a missing or disconnected project; every entry point checks this.
    return project && project->Connected() ? project : nullptr;
}

} // namespace

TExportPage::TExportPage(TUiHost &aHost, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::Export, aParent) {
    auto *layout = new QVBoxLayout(this);

    auto *kinds = new QGroupBox(QStringLiteral(" Art der zu exportierenden Daten "), this);
    auto *kindLayout = new QVBoxLayout(kinds);
    // The four buttons follow kKinds, with the same index i on both sides.
    for (int i = 0; i < 4; ++i) {
        fKinds[i] = new QRadioButton(QString::fromUtf8(kKinds[i].caption), kinds);
        kindLayout->addWidget(fKinds[i]);
        // toggled, not clicked: a screen reader's toggle action clicks nothing.
        connect(fKinds[i], &QRadioButton::toggled, this, [this](bool aChecked) {
            // fRestoring suppresses the reload while LoadExportOptions checks the saved kind,
            // since that function refreshes once itself.
            if (aChecked && !fRestoring)
                Host().RunAction([this] { RefreshImports(); });
        });
    }
    // The first kind is the choice until saved options say otherwise.
    fKinds[0]->setChecked(true);
    layout->addWidget(kinds);

    auto *addresses = new QGroupBox(QStringLiteral(" Zu exportierende Adressen "), this);
    auto *addressLayout = new QFormLayout(addresses);
    fExportTable = new QComboBox(addresses);
    addressLayout->addRow(QStringLiteral("Zu exportierender Import"), fExportTable);
    layout->addWidget(addresses);

    auto *columns = new QGroupBox(QStringLiteral(" Zu exportierende Daten "), this);
    auto *columnLayout = new QVBoxLayout(columns);
    fExpImportID = new QCheckBox(QStringLiteral("Interne Import-ID exportieren"), columns);
    fExpAge = new QCheckBox(QStringLiteral("Geschätztes Geburtsjahr exportieren"), columns);
    fExpGEO = new QCheckBox(QStringLiteral("Geo-Informationen exportieren"), columns);
    fExpEthno = new QCheckBox(QStringLiteral("Wahrscheinliche ethnische Zuordnung exportieren"), columns);
    fExpHasDub = new QCheckBox(QStringLiteral("Kopfdubletten-Flag  (Kopfdublette = 1, Nebendublette = leer)"),
                               columns);
    for (QCheckBox *box : {fExpImportID, fExpAge, fExpGEO, fExpEthno, fExpHasDub}) {
        columnLayout->addWidget(box);
        // Only the import-id box is shown. The others stay hidden, but ExportFields still reads
        // them.
        box->setVisible(box == fExpImportID);
    }
    layout->addWidget(columns);

    auto *target = new QGroupBox(QStringLiteral(" Exportieren in "), this);
    auto *targetLayout = new QFormLayout(target);
    // Both edits sit in one group: each has a name of its own for a screen reader.
    const auto fileRow = [&](const QString &aLabel, QLineEdit *&aEdit, const QString &aName,
                             const QString &aCaption, bool aProtocol, const QString &aButton) {
        auto *row = new QHBoxLayout;
        aEdit = new QLineEdit(target);
        aEdit->setAccessibleName(QStringLiteral("Dateiname ") + aName);
        auto *choose = new QToolButton(target);
        choose->setText(QStringLiteral("..."));
        choose->setAccessibleName(QStringLiteral("Datei auswählen … (") + aLabel + u')');
        choose->setToolTip(choose->accessibleName());
        auto *action = new QPushButton(aButton, target);
        row->addWidget(aEdit, 1);
        row->addWidget(choose);
        row->addWidget(action);
        targetLayout->addRow(aLabel, row);
        // aEdit is a reference parameter, so its pointer is copied for the click handler, which
        // runs long after this call has returned.
        QLineEdit *edit = aEdit;
        connect(choose, &QToolButton::clicked, this, [this, edit, aCaption, aProtocol] {
            Host().RunAction([this, edit, aCaption, aProtocol] {
                // The protocol row offers PDF and all files; the export row offers the formats
                // that GetExportFilter lists.
                const QString filter = aProtocol ? QStringLiteral("PDF - Datei|*.pdf|Alle Dateien (*.*)|*.*")
                                                 : GetExportFilter();
                const QString chosen =
                    Host().Services().SaveFileName(this, aCaption, edit->text(), QtFileFilter(filter));
                if (chosen.isEmpty())
                    return;
                // A name without a suffix gets one: "export" chosen for the data becomes
                // "export.txt", and for the protocol "export.pdf".
                edit->setText(QFileInfo(chosen).suffix().isEmpty()
                                  ? chosen + (aProtocol ? QStringLiteral(".pdf") : QStringLiteral(".txt"))
                                  : chosen);
            });
        });
        // The caller connects the returned button to the export or to the protocol.
        return action;
    };
    QPushButton *start =
        fileRow(QStringLiteral("Dateiname"), fExportFile, QStringLiteral("des Exports"),
                QStringLiteral("Exportieren in Datei"), false, QStringLiteral("Daten exportieren"));
    QPushButton *protocol =
        fileRow(QStringLiteral("Protokolldatei"), fProtocolFile, QStringLiteral("des Protokolls"),
                QStringLiteral("Protokoll speichern unter"), true, QStringLiteral("Protokoll speichern"));
    fCounter = new QLabel(QStringLiteral("0"), target);
    fStart = new QLabel(QStringLiteral("0"), target);
    fEnd = new QLabel(QStringLiteral("0"), target);
    targetLayout->addRow(QStringLiteral("Anzahl exportierter Adressen"), fCounter);
    targetLayout->addRow(QStringLiteral("Start des Exportes um"), fStart);
    targetLayout->addRow(QStringLiteral("Ende des Exportes um"), fEnd);
    layout->addWidget(target);
    layout->addStretch(1);

    // Text, DAT and CSV targets: the file-options dialog, owned by the window.
    fFileOptionsEditor = [this](TDescriptorParser &aOptions) {
        TFileConfigDlg dialog(&Host().Window(), TFileConfigDlg::TFileUse::Export);
        dialog.SetOptions(aOptions);
        // Cancel returns false, and ExportInto then stops without writing anything.
        if (Host().Services().ExecDialog(dialog) != QDialog::Accepted)
            return false;
        // The edited options are written back into aOptions only when the dialog is accepted.
        dialog.GetOptions(aOptions);
        return true;
    };
    connect(start, &QPushButton::clicked, this, [this] { Host().RunAction([this] { StartExport(); }); });
    connect(protocol, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { WriteProtocol(fProtocolFile->text()); }); });
}

QString TExportPage::Title() const {
    return QStringLiteral("Datenexport");
}

QString TExportPage::Subtitle() const {
    return QStringLiteral("Exportieren der Daten in eine Datei.");
}

void TExportPage::Activated() {
    Host().RunAction([this] { RefreshImports(); });
}

TExportMode TExportPage::ExportMode() const {
    for (int i = 0; i < 4; ++i)
        if (fKinds[i]->isChecked())
            return kKinds[i].mode;
    // Reached only when no button is checked; the first kind is then used.
    return TExportMode::emAllWithoutDublicates;
}

QRadioButton &TExportPage::KindButton(TExportMode aMode) const {
    for (int i = 0; i < 4; ++i)
        if (kKinds[i].mode == aMode)
            return *fKinds[i];
    // A mode not in kKinds gives the first button.
    return *fKinds[0];
}

void TExportPage::RefreshImports() {
    TDedupDatabase *project = ConnectedProject(Host());
    if (!project)
        return;
    // Only a real import (index above 0, past the "all" entry) is remembered by its id. With
    // "all", with a single import or with nothing chosen, the value is -1.
    const int remembered = fExportTable->currentIndex() > 0 ? fExportTable->currentData().toInt() : -1;
    fExportTable->clear();
    std::unique_ptr<TSQLiteMemDataset> imports =
        project->RunQuery(QStringLiteral("SELECT * FROM IMPORTS ORDER BY IMPID"));
    for (imports->First(); !imports->Eof(); imports->Next())
        fExportTable->addItem(TDedupDatabase::ImportNameFromDescription(
                                  imports->FieldByName(QStringLiteral("IMPFILENAME")).AsString()),
                              int(imports->FieldByName(QStringLiteral("IMPID")).AsInteger()));
    // With one import or none there is no choice: the box is disabled and holds the single import
    // or nothing.
    if (fExportTable->count() <= 1) {
        fExportTable->setEnabled(false);
        fExportTable->setCurrentIndex(fExportTable->count() > 0 ? 0 : -1);
        return;
    }
    // The "all" entry carries -1, the id that SelectedImportID gives for all imports.
    fExportTable->insertItem(0, QStringLiteral("(Alle Importe exportieren)"), -1);
    fExportTable->setEnabled(true);
    // Without a remembered import "(Alle Importe exportieren)" is the choice.
    fExportTable->setCurrentIndex(remembered > 0 ? fExportTable->findData(remembered) : 0);
}

int TExportPage::SelectedImportID() const {
    // A single import is listed alone and exported under its id.
    if (fExportTable->count() == 1 && fExportTable->currentIndex() == 0)
        return fExportTable->currentData().toInt();
    // Example: with "all" at index 0 and import 7 at index 2, index 2 gives 7, while index 0 or no
    // selection gives -1.
    return fExportTable->currentIndex() > 0 ? fExportTable->currentData().toInt() : -1;
}

uDedubDatabase::TExportFields TExportPage::ExportFields() const {
    uDedubDatabase::TExportFields fields;
    // Each box sets one export field flag.
    fields.setFlag(EF::efInternalID, fExpImportID->isChecked());
    fields.setFlag(EF::efAge, fExpAge->isChecked());
    fields.setFlag(EF::efGEO, fExpGEO->isChecked());
    fields.setFlag(EF::efEthno, fExpEthno->isChecked());
    fields.setFlag(EF::efHasDub, fExpHasDub->isChecked());
    return fields;
}

bool TExportPage::MayOverwrite(const QString &aFileName) {
    // A file that does not exist yet needs no question.
    if (!QFileInfo::exists(aFileName))
        return true;
    if (Host().ShowMessageDlg(QStringLiteral("Soll die Datei \"%1\" überschrieben werden?").arg(aFileName),
                              TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return false;
    // The lock is checked only after the user has agreed to overwrite.
    if (IsFileLocked(aFileName)) {
        const QString text =
            QStringLiteral("Die Datei \"%1\" ist zur Zeit geöffnet und kann nicht überschrieben werden!")
                .arg(aFileName);
        // Logged and shown; returning false ends the export without raising an error.
        LogFailure(Host(), text);
        Host().ShowMessageDlg(text, TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return false;
    }
    return true;
}

void TExportPage::StartExport() {
    if (!ConnectedProject(Host()))
        return;
    const QString fileName = fExportFile->text().trimmed();
    // A name that is empty after trimming is logged and reported, and nothing else happens.
    if (fileName.isEmpty()) {
        const QString text = QStringLiteral("Es ist keine Exportdatei angegeben!");
        LogFailure(Host(), text);
        Host().ShowMessageDlg(text, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    try {
        ExportInto(fileName);
    } catch (...) {
        // Logs any failure together with the file name, then rethrows it, so the failure still
        // reaches the caller.
        LogFailure(Host(), std::current_exception(),
                   QStringLiteral("Export in Datei \"%1\" fehlgeschlagen").arg(fileName), fileName);
        throw;
    }
}

void TExportPage::ExportInto(const QString &aFileName) {
    TDedupDatabase *project = ConnectedProject(Host());
    // The old results are cleared first, so a failed or cancelled export does not show the
    // previous run's figures.
    fCounter->clear();
    fStart->clear();
    fEnd->clear();
    const int importID = SelectedImportID();
    // The stream is created from the file name first; its type decides below whether the
    // file-options dialog is shown.
    std::unique_ptr<TExportStream> created = CreateExportStream(aFileName);
    // A name the system refuses, a missing folder, a folder or a pipe in the
    // file's place: told before any question, and nothing is opened.
    CheckWriteTarget(aFileName);

    // Header, double quotes, TAB (";" for a .csv file) unless saved options say otherwise.
    TDescriptorParser options;
    // These defaults are set before the saved descriptor is parsed, so saved values override them.
    options.SetHasHeader(true);
    options.SetTextQualifier(u'"');
    options.SetCharset(QString());
    // The suffix test ignores case: "adressen.CSV" gets ';', while ".txt" or no suffix gets TAB.
    options.SetFieldDelimiter(
        QFileInfo(aFileName).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0 ? u';'
                                                                                               : u'\t');
    options.Parse(ExportOptionsDescriptor(Host().ExportOptions()));
    // Set after Parse, so the name typed on the page is the one the options carry.
    options.SetFilename(aFileName);
    if (dynamic_cast<TADECSVExporter *>(created.get())) {
        // Without an editor, or when the user cancels, the export ends here with nothing written.
        if (!fFileOptionsEditor || !fFileOptionsEditor(options))
            return;
        options.SetFilename(aFileName);
        // The host's options are reset and replaced with the edited ones, so the next export and
        // SaveExportOptions start from them.
        Host().ResetExportOptions();
        Host().ExportOptions().Parse(ExportOptionsDescriptor(options));
    }
    // Asked before the target is touched, so a refusal leaves an earlier file alone.
    if (!project->HasExportFields(importID))
        throw EADEError(QStringLiteral("Keine Exportfelder angegeben!"));
    // A refusal or a locked file ends the export without an error.
    if (!MayOverwrite(aFileName))
        return;

    // The busy state with its message lasts until ExportInto returns.
    TBusyGuard busy(Host().BusyState(),
                    QStringLiteral("Der Export läuft noch. Mit \"Export abbrechen\" im "
                                   "Fenster \"Exportieren der Daten\" können Sie ihn abbrechen."));
    struct TLock {
        TUiHost &fHost;
        // The destructor unlocks the navigation on every exit, exceptions included. The guard
        // exists before the lock is set, so a throw while locking still unlocks.
        ~TLock() { fHost.Wizard().SetNavigationLocked(false); }
    } lock{Host()};
    Host().Wizard().SetNavigationLocked(true);

    TReplacingFile target(aFileName);
    // The stream writes under the temporary name; the real file name is used only by Commit.
    options.SetFilename(target.TemporaryName());
    // Declared after the temporary file so that it goes first on every way
    // out: freeing a stream finishes its file, which must not come back to
    // life after the temporary file was removed.
    std::unique_ptr<TExportStream> stream = std::move(created);
    // Messages and the stream show the real target, not the temporary name.
    stream->SetShownFilename(aFileName);
    stream->Open(options.Descriptor());
    TExportDlg dialog(Host(), &Host().Window());
    Host().AddLogMessage(QStringLiteral("Export in Datei \"%1\" gestartet").arg(aFileName));
    int counter = 0;
    // counter is filled by the export with the number of addresses written.
    const bool done =
        dialog.RunExport(project, importID, stream.get(), counter, ExportMode(), ExportFields());
    if (!done) {
        // The stream is freed before the dialog is hidden and the cancel is reported; Commit is
        // skipped.
        stream.reset();
        dialog.hide();
        Host().ShowMessageDlg(QStringLiteral("Der Export wurde abgebrochen!"), TMsgDlgType::Error,
                              TMsgDlgButtons::Ok);
        return;
    }
    // The file is complete only once the stream has closed it; a failure here
    // (a full disk) is an error, never a finished export.
    stream->Close();
    stream.reset();
    // Commit comes only after the stream has been closed and freed.
    target.Commit();
    Host().AddLogMessage(
        QStringLiteral("Export beendet, %1 Adressen exportiert").arg(FormatGroupedInteger(counter)));
    Host().AddLogMessage(QStringLiteral("Export in Datei \"%1\" abgeschlossen").arg(aFileName));
    // The start and end times come from the project, not from the dialog's labels.
    fStart->setText(FormatTimeDate(project->StartTime()));
    fEnd->setText(FormatTimeDate(project->EndTime()));
    fCounter->setText(FormatGroupedInteger(counter));
    // The export is done once its file is in place: a project file that
    // cannot take the settings now (full, write-protected, in use) costs
    // only the settings.
    try {
        SaveExportOptions();
    } catch (const std::exception &error) {
        const QString warning =
            QStringLiteral("Warnung: Die Einstellungen dieses Exports wurden nicht in der Projektdatei "
                           "gespeichert. ") +
            UserErrorText(error, project->Filename());
        LogFailure(Host(), warning);
        // The warning is also added to the summary, so the user sees it there.
        dialog.AddWarning(warning);
    }
    // Runs modally until the user closes the summary. The dialog is destroyed when ExportInto
    // returns.
    dialog.ShowSummary();
}

void TExportPage::SaveExportOptions() {
    TDedupDatabase *project = ConnectedProject(Host());
    // Nothing is stored without a project state.
    if (!project || !project->State())
        return;
    TvtStateManager &state = *project->State();
    // The kind defaults to 1 when no button is checked.
    int kind = 1;
    for (int i = 0; i < 4; ++i)
        if (fKinds[i]->isChecked())
            kind = kKinds[i].state;
    // BeginUpdate and EndUpdate stay paired when a setter throws; the exception is rethrown after
    // EndUpdate.
    state.BeginUpdate();
    try {
        state.SetValueAsInteger(sidExportKind, kind);
        // Ticks are stored as "1" or "0", and LoadExportOptions treats only "1" as ticked.
        state.SetValueAsString(sidExportImportIDs,
                               fExpImportID->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        state.SetValueAsString(sidExportGeo,
                               fExpGEO->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        state.SetValueAsString(sidExportAge,
                               fExpAge->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        state.SetValueAsString(sidExportEthno,
                               fExpEthno->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        state.SetValueAsInteger(sidExportImport, SelectedImportID());
        state.SetValueAsString(sidExportFile, fExportFile->text());
        // The labels' texts are stored as shown, so the count keeps its digit grouping and the
        // times their format.
        state.SetValueAsString(sidExportCount, fCounter->text());
        state.SetValueAsString(sidExportStart, fStart->text());
        state.SetValueAsString(sidExportEnd, fEnd->text());
        const QString descriptor = ExportOptionsDescriptor(Host().ExportOptions());
        // An empty descriptor leaves the previously stored options in place.
        if (!descriptor.isEmpty())
            state.SetValueAsString(sidExportOptions, descriptor);
    } catch (...) {
        state.EndUpdate();
        throw;
    }
    state.EndUpdate();
}

void TExportPage::LoadExportOptions() {
    // Each project starts from the defaults and its own saved values only.
    Host().ResetExportOptions();
    // The list is cleared before the project check, so a page without a project shows no imports
    // from the one before.
    fExportTable->clear();
    TDedupDatabase *project = ConnectedProject(Host());
    if (!project || !project->State())
        return;
    const TvtStateManager &state = *project->State();
    // fRestoring stays true until the function returns and is reset even when an exception is
    // thrown.
    const QScopedValueRollback restoring(fRestoring, true);
    RefreshImports();
    const int importID = state.GetValueAsInteger(sidExportImport);
    // The saved id is selected only if it is still listed; otherwise the choice made by
    // RefreshImports stays.
    if (importID > 0) {
        const int index = fExportTable->findData(importID);
        if (index >= 0)
            fExportTable->setCurrentIndex(index);
    }
    const int kind = state.GetValueAsInteger(sidExportKind);
    // A stored 3 checks index 2. Any value outside 1..4 checks the first button.
    fKinds[kind >= 1 && kind <= 4 ? kind - 1 : 0]->setChecked(true);
    // Only "1" ticks a box; any other stored text leaves it unticked.
    fExpImportID->setChecked(state.GetValueAsString(sidExportImportIDs) == u'1');
    fExpGEO->setChecked(state.GetValueAsString(sidExportGeo) == u'1');
    fExpAge->setChecked(state.GetValueAsString(sidExportAge) == u'1');
    fExpEthno->setChecked(state.GetValueAsString(sidExportEthno) == u'1');
    fExportFile->setText(state.GetValueAsString(sidExportFile));
    fCounter->setText(state.GetValueAsString(sidExportCount));
    fStart->setText(StoredExportTime(state.GetValueAsString(sidExportStart)));
    fEnd->setText(StoredExportTime(state.GetValueAsString(sidExportEnd)));
    fProtocolFile->setText(state.GetValueAsString(sidProtocolFile));
    // Parsed onto the freshly reset options, so only this project's saved values apply.
    Host().ExportOptions().Parse(state.GetValueAsString(sidExportOptions));
}

void TExportPage::WriteProtocol(const QString &aFileName) {
    TDedupDatabase *project = ConnectedProject(Host());
    // A blank name or no connected project: nothing happens, silently.
    if (aFileName.trimmed().isEmpty() || !project)
        return;
    // Without imports there is nothing to report; a warning is shown and nothing is written.
    if (!project->Imports() || project->Imports()->IsEmpty()) {
        Host().ShowMessageDlg(QStringLiteral("Es sind keine Daten im Abgleich vorhanden!"),
                              TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return;
    }
    const QFileInfo info(aFileName.trimmed());
    // Any suffix is replaced by .pdf, so "bericht.v2.txt" becomes "bericht.v2.pdf"; a name without
    // a suffix gets ".pdf" appended.
    const QString fileName = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".pdf");
    try {
        // The target is checked before the overwrite question, in the same order as the export.
        CheckWriteTarget(fileName);
        if (!MayOverwrite(fileName))
            return;
        SaveProtocol(fileName);
    } catch (...) {
        LogFailure(
            Host(), std::current_exception(),
            QStringLiteral("Das Protokoll konnte nicht in der Datei \"%1\" gespeichert werden").arg(fileName),
            fileName);
        // Logged with the PDF name, then rethrown to the caller.
        throw;
    }
}

void TExportPage::SaveProtocol(const QString &aFileName) {
    TDedupDatabase *project = ConnectedProject(Host());
    // The welcome page's logo, in the resolution for print; it lives as long as
    // the call that draws it.
    const QByteArray logoData = VetakLook::PrintPicture(QStringLiteral("logo"));
    std::optional<TSRImage> logo;
    // Without picture data the protocol gets no logo, and the project receives null.
    if (!logoData.isEmpty())
        logo.emplace(TSRImage::FromPngData(logoData));
    project->SetLogoVETAK(logo ? &*logo : nullptr);
    bool written = false;
    QString notRecorded;
    try {
        TBusyGuard busy(Host().BusyState());
        // notRecorded receives text when the protocol was written but its name could not be stored
        // in the project file.
        written = project->WritePDFProtocol(aFileName, &notRecorded);
    } catch (...) {
        // The project's logo pointer is cleared on both paths before the local image goes out of
        // scope.
        project->SetLogoVETAK(nullptr);
        throw;
    }
    project->SetLogoVETAK(nullptr);
    // A false result is logged with the file name and shown to the user without it.
    if (!written) {
        const QString text = QStringLiteral("Fehler beim erstellen der Protokolldatei aufgetreten!");
        LogFailure(Host(),
                   QStringLiteral("Das Protokoll konnte nicht in der Datei \"%1\" gespeichert werden: ")
                           .arg(aFileName) +
                       text);
        Host().ShowMessageDlg(text, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    Host().AddLogMessage(QStringLiteral("Protokoll in Datei \"%1\" gespeichert").arg(aFileName));
    if (!notRecorded.isEmpty()) {
        const QString warning =
            QStringLiteral("Warnung: Der Name des Protokolls wurde nicht in der Projektdatei gespeichert. ") +
            notRecorded;
        LogFailure(Host(), warning);
        // Only a warning, since the PDF itself has been written.
        Host().ShowMessageDlg(warning, TMsgDlgType::Warning, TMsgDlgButtons::Ok);
    }
    // The edit shows the name actually written, with its .pdf suffix.
    fProtocolFile->setText(aFileName);
    // Opened only if the file is there.
    if (QFileInfo::exists(aFileName))
        Host().Services().OpenUrl(QUrl::fromLocalFile(aFileName));
}
