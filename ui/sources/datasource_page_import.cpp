// The import road of page 4: from "Import starten" to the committed import.
#include "sources/datasource_page.h"

#include "common/ade_data_preview.h"
#include "datasets/sqlite_mem_dataset.h"
#include "import/vt_import_fields.h"
#include "preview/file_import_helper.h"
#include "preview/source_texts.h"
#include "project/dedup_database.h"
#include "project/project_columns.h"
#include "project/storage_failure.h"
#include "shell/busy_state.h"
#include "shell/failure_log.h"
#include "shell/host.h"
#include "shell/project_events.h"
#include "shell/wizard_frame.h"
#include "sources/import_config_dlg.h"
#include "sources/import_dlg.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/import_stream.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Leaves the road after the user has been told (cancelled or empty source).
struct TSilentAbort {};

// RunImportRoad picks one of these two texts when RunImport returns false. Canceled of the project
// decides which: a cancel is shown as an error, an empty source as a warning.
const QString cCancelled = QStringLiteral("Der Import wurde abgebrochen!");
const QString cEmptySource =
    QStringLiteral("Die Datenquelle enthält keine Datensätze, es wurde nichts importiert.");

// Navigation off and the page's controls off while the import runs; back in
// every case.
class TImportLock {
public:
    // fGuard is declared first, so the busy state and its message are set before navigation, page
    // and combobox are locked.
    TImportLock(TUiHost &aHost, QWidget &aPage, TADEDataPreview &aFrame)
        : fGuard(aHost.BusyState(),
                 QStringLiteral("Der Import läuft noch. Mit \"Import abbrechen\" im Fenster "
                                "\"Importieren der Daten\" können Sie ihn abbrechen.")),
          fHost(aHost), fPage(aPage), fFrame(aFrame) {
        fHost.Wizard().SetNavigationLocked(true);
        fPage.setEnabled(false);
        fFrame.DisableCombobox();
    }
    // Runs on every exit from the block in ImportClicked, exceptions included, so the page never
    // stays disabled. It undoes the steps in reverse order, and fGuard, as a member, ends only
    // after this body.
    ~TImportLock() {
        fFrame.EnableCombobox();
        fPage.setEnabled(true);
        fHost.Wizard().SetNavigationLocked(false);
    }
    // No copies, so exactly one object undoes the lock.
    TImportLock(const TImportLock &) = delete;
    TImportLock &operator=(const TImportLock &) = delete;

private:
    TBusyGuard fGuard;
    TUiHost &fHost;
    QWidget &fPage;
    TADEDataPreview &fFrame;
};

} // namespace

// Checks project, source and mapping, then settles mode and priority and runs RunImportRoad under
// the lock. A failure becomes one EADEError naming the source and what became of the project.
// Success shows the dialog again for reading, then enables Next and goes back.
void TDatasourcePage::ImportClicked() {
    TDedupDatabase *project = Host().DedupDatabase();
    if (!project || !project->Connected()) {
        Host().ShowMessageDlg(QStringLiteral("Es wurde kein Projekt ausgewählt bzw. erstellt!"),
                              TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return;
    }
    // A file source needs no table name; any other importer needs editImpTable filled in.
    const bool fileSource = dynamic_cast<TFileImportHelper *>(fImporter.get()) != nullptr;
    if (!fImporter || !fImporter->Stream() || !HasPreview() ||
        (!fileSource && editImpTable->text().isEmpty()))
        throw EADEError(QStringLiteral("Bitte wählen Sie zuerst eine Datenquelle aus."));
    // Fields stay empty when every preview column is ignored or has no usable target, and that
    // error comes before anything is opened.
    TvtImportFields fields;
    BuildImportFields(fields);
    if (fields.Count() == 0)
        throw EADEError(QStringLiteral("Es wurde keinem Feld der Datenquelle ein Zielfeld zugeordnet."));

    // PriorityFromText throws on text outside 1 to 98, so a bad page priority stops the import
    // before any dialog.
    int prio = TImportConfigDlg::PriorityFromText(cbDestPrio->currentText());
    // Index 1 of cbDestTable gives pool "B"; every other index gives "A".
    const QString pool = cbDestTable->currentIndex() == 1 ? QStringLiteral("B") : QStringLiteral("A");
    // Without earlier imports no question is asked and the mode stays imOverride.
    TImportMode mode = imOverride;
    const bool hadImports = project->HasImport();
    if (hadImports) {
        TImportConfigDlg config(&Host().Window());
        config.editPrio->setText(QString::number(prio));
        // Cancelling the question leaves with nothing changed and nothing locked.
        if (Host().Services().ExecDialog(config) != QDialog::Accepted)
            return;
        // Only an append takes the dialog's priority; replacing keeps the page's priority, as the
        // disabled field in the dialog shows.
        if (config.rbAdd->isChecked()) {
            mode = imAppend;
            prio = TImportConfigDlg::PriorityFromText(config.editPrio->text());
        }
    }

    // Made outside the locked block so it outlives the lock and can be shown again after the
    // import for reading.
    TImportDlg dialog(&Host().Window());
    bool done = false;
    {
        TImportLock lock(Host(), *this, *fPreviewViewer);
        // fImportColumns is -1 until RunImportRoad reads the stream's field count, so ChangeNote
        // gets -1 when opening failed. fImportCommitted turns true only after the commit.
        fImportColumns = -1;
        fImportCommitted = false;
        const bool fromFile = fImporter->Options() != nullptr;
        const QString source = fromFile ? fImporter->Options()->Filename() : editImpTable->text();
        const QString failed = (fromFile ? QStringLiteral("Import aus der Datei \"%1\" fehlgeschlagen")
                                         : QStringLiteral("Import aus der Tabelle \"%1\" fehlgeschlagen"))
                                   .arg(source);
        // The catch blocks run while the lock is still held; it is released only when the
        // exception leaves the block.
        try {
            done = RunImportRoad(dialog, fields, mode, prio, pool);
        } catch (const ECancelException &) {
            // Stopped by the user: the dialog says just that, the log names the source.
            LogFailure(Host(), std::current_exception(), failed, source);
            // Rethrown unchanged so the caller still sees ECancelException.
            throw;
        } catch (...) {
            // What failed, with which source, and what became of the project.
            QString text = FailureText(std::current_exception(), failed, source);
            // Only a file source adds a note on how the file differs, judged by the column count
            // read at opening.
            if (const QString changed = fromFile ? fPreviewedFile.ChangeNote(fImportColumns) : QString();
                !changed.isEmpty())
                text += QStringLiteral("\n\n") + changed;
            // Without a commit the rollback kept the earlier imports, and the text says so only
            // when there were some.
            if (hadImports && !fImportCommitted)
                text += QStringLiteral("\n\nDie bisherigen Importe des Projekts bleiben unverändert.");
            LogFailure(Host(), text);
            // The original exception type is replaced by an EADEError carrying the whole text.
            throw EADEError(text);
        }
    }
    // False means the user was already told of the cancel or the empty source.
    if (!done)
        return;
    // The dialog is hidden, its button now closes it, and it is shown modally. ImportEnded is
    // raised only after the user closes it.
    dialog.PrepareForReading();
    Host().Services().ExecDialog(dialog);
    Host().Events().ImportEnded.Raise();
    Host().Wizard().SetButtonEnabled(TWizardPageId::Datasource, TWizardButton::Next, true);
    Host().Wizard().GoBack();
}

// Opens the source, runs the import and the field map inside one transaction, and commits. It
// returns false only for a cancel or an empty source, both already reported. Any other exception
// leaves after rollback and reload.
bool TDatasourcePage::RunImportRoad(TImportDlg &aDialog, const TvtImportFields &aFields, TImportMode aMode,
                                    int aPrio, const QString &aPool) {
    TDedupDatabase &project = *Host().DedupDatabase();
    TImportStream &stream = *fImporter->Stream();
    Host().AddLogMessage(OpenImportSource());
    // Read right after opening; ImportClicked passes it to ChangeNote on failure.
    fImportColumns = stream.FieldCount();
    // Closes the stream and refreshes the messages on every way out, after the rollback too. It is
    // built after opening, so an Open that throws leads to no Close.
    struct CloseSource {
        TImportStream &stream;
        TUiHost &main;
        ~CloseSource() {
            stream.Close();
            main.RefreshMessages();
        }
    } closeSource{stream, Host()};

    const QString description = SourceDescription();
    // One transaction holds the import rows, the deleted field maps and the new map, so a rollback
    // takes back all of them.
    project.StartTransaction();
    try {
        int importID = 0;
        if (!aDialog.RunImport(editImportname->text(), description, importID, aFields, stream, project, aMode,
                               aPrio, aPool)) {
            const QString text = project.Canceled() ? cCancelled : cEmptySource;
            Host().AddLogMessage(text);
            Host().ShowMessageDlg(text, project.Canceled() ? TMsgDlgType::Error : TMsgDlgType::Warning,
                                  TMsgDlgButtons::Ok);
            // Goes through the same rollback and reload as a real error, and is only then turned
            // into false.
            throw TSilentAbort();
        }
        // Replacing the earlier imports also replaces their field maps.
        if (aMode == imOverride)
            project.Execute(QStringLiteral("DELETE FROM FIELDS"));
        // A failing Post cancels its row and the exception reaches the rollback below.
        SaveFieldMap(importID, aFields);
        project.Commit();
        // Set only after Commit, so ImportClicked claims the earlier imports are unchanged only
        // when nothing was committed.
        fImportCommitted = true;
    } catch (...) {
        try {
            // A failing rollback is swallowed so that the failure rethrown below is the original
            // one.
            project.Rollback();
        } catch (...) {
            // The failure that led here is the one the user must see.
        }
        // Reloads before rethrowing, so memory matches the file in every failure case.
        ReloadAfterRollback();
        // Rethrown inside a try only to tell TSilentAbort apart; every other type leaves
        // unchanged.
        try {
            throw;
        } catch (const TSilentAbort &) {
            return false;
        }
    }
    // Told as done only once it is in the file.
    aDialog.LogImported();
    // The committed file is what memory shows from here on.
    project.ReloadFieldMap();
    project.LoadImports();
    Host().Events().ImportsChanged.Raise();
    // Gets true for an append and false for a replace, the same false ReloadAfterRollback uses.
    Host().LoadFieldAliases(aMode != imOverride);
    return true;
}

// A file is opened through the descriptor of its options, a table through SQL reading all its
// rows. The returned text goes to the message log.
QString TDatasourcePage::OpenImportSource() {
    TImportStream &stream = *fImporter->Stream();
    if (fImporter->Options()) {
        stream.Open(fImporter->Options()->Descriptor(), false, 100);
        return QStringLiteral("Importiere Daten aus der Datei ") + fImporter->Options()->Filename();
    }
    stream.Open(AllRowsSQL(editImpTable->text()), false, 100);
    return QStringLiteral("Importiere Daten aus der Tabelle ") + editImpTable->text();
}

QString TDatasourcePage::SourceDescription() const {
    if (fImporter && fImporter->Options())
        return FileSourceDescription(fImporter->Options()->Filename());
    if (DBImporter())
        return DatabaseSourceDescription(DBConnectionString(), editImpTable->text());
    return QStringLiteral("unbekannte Quelle");
}

// The stamp is taken once per call, so every extra column of this import shares its prefix.
void TDatasourcePage::BuildImportFields(TvtImportFields &aFields) const {
    // Every extra column of one import shares the time of the import.
    const QString stamp =
        QStringLiteral("IMP") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const TPreviewMapping &mapping = fPreviewViewer->Mapping();
    for (int p = 0; p < mapping.Count(); ++p) {
        const TPVFieldDef &def = mapping.Item(p);
        const TPVAvailableField *target = def.AliasField();
        // Skips ignored columns, columns without a target and columns without a source name.
        if (def.Ignore() || !target || def.FieldName().isEmpty())
            continue;
        // A target equal to the mapping's ignore value (case does not matter) counts as unmapped.
        if (target->AliasField().compare(mapping.IgnoreValue(), Qt::CaseInsensitive) == 0)
            continue;
        QString column = target->AliasField();
        QString label = target->AliasLabel();
        // A target equal to ImportValue gets a new column: the stamp plus the position in
        // upper-case hex, padded to two digits. p = 10 adds "0A", and p = 300 adds "12C" because
        // padding never cuts. The label is the source field name.
        if (column.compare(mapping.ImportValue(), Qt::CaseInsensitive) == 0) {
            column = stamp + QString::number(p, 16).toUpper().rightJustified(2, u'0');
            label = def.FieldName();
        }
        aFields.AddField(def.FieldNo(), column, def.FieldName(), label);
    }
}

// Labels come from DisplayLabel for a file with a header, from the table field for a file without
// one, and from the import field for a database table. Each field becomes one row of MappedFields.
void TDatasourcePage::SaveFieldMap(int aImportID, const TvtImportFields &aFields) {
    TSQLiteMemDataset &map = *Host().DedupDatabase()->MappedFields();
    const bool fileSource = fImporter->Options() != nullptr;
    const bool header = fileSource && fImporter->Options()->HasHeader();
    const TPreviewMapping &mapping = fPreviewViewer->Mapping();
    const QStringList mappedNames = mapping.MappedColumnNames();
    for (int i = 0; i < aFields.Count(); ++i) {
        const TvtImportField &field = *aFields.Items(i);
        QString label = field.DisplayLabel();
        if (fileSource && !header)
            label = GetColumnLabel(field.TableField());
        else if (!fileSource)
            label = GetColumnLabel(field.ImportField());
        map.Append();
        // Every row gets project ID -1 and table TABLE01.
        map.FieldByName(QStringLiteral("FLDPROJECTID")).SetAsInteger(-1);
        map.FieldByName(QStringLiteral("FLDTABLENAME")).SetAsString(QStringLiteral("TABLE01"));
        map.FieldByName(QStringLiteral("FLDIMPORTID")).SetAsInteger(aImportID);
        map.FieldByName(QStringLiteral("FLDNAME")).SetAsString(field.TableField());
        // A name the source has twice is kept with its position among its namesakes ("Name_2").
        const int column = field.FieldNo() - 1;
        const bool shown = column >= 0 && column < mapping.Count() &&
                           mapping.Item(column).FieldName() == field.ImportField();
        map.FieldByName(QStringLiteral("FLDMAPTO"))
            .SetAsString(shown ? mappedNames[column] : field.ImportField());
        map.FieldByName(QStringLiteral("FLDDISPLAYLABEL")).SetAsString(label);
        try {
            map.Post();
        } catch (...) {
            // Drops the appended row from the dataset before the exception goes on to the
            // rollback.
            map.Cancel();
            throw;
        }
    }
}

// Errors are only logged, so the failure that caused the rollback is still the one rethrown.
void TDatasourcePage::ReloadAfterRollback() {
    // Memory must not show rows or columns that the rollback took back.
    TDedupDatabase &project = *Host().DedupDatabase();
    try {
        project.ReloadFieldMap();
        project.LoadImports();
        Host().Events().ImportsChanged.Raise();
        Host().LoadFieldAliases(false);
    } catch (const std::exception &error) {
        Host().AddLogMessage(UserErrorText(error));
    }
}
