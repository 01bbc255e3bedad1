/*
 * Shows the progress of an export that runs in the same thread. RunExport shows the dialog, and
 * the export's progress callback updates the count and processes pending events, so the button and
 * Esc are still handled. Cancelling sets a local flag and the project's flag, and the callback
 * then returns false to stop the export. After success the caller may add warnings and calls
 * ShowSummary, which runs the same dialog modally with its button turned into "Schließen".
 */
#include "export/export_dlg.h"

#include "project/dedup_database.h"
#include "shell/host.h"
#include "streams/export_stream.h"
#include "text/german_number.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Now() {
    // Local time, day first, for the start and end labels.
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

TExportDlg::TExportDlg(TUiHost &aHost, QWidget *aParent) : QDialog(aParent), fHost(aHost) {
    setWindowTitle(QStringLiteral("Exportieren der Daten"));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    fStart = new QLabel(QStringLiteral("Export gestartet um"), this);
    fInfo = new QLabel(QStringLiteral("0 exportiert"), this);
    fEnd = new QLabel(QStringLiteral("Export beendet um"), this);
    fWarnings = new QLabel(this);
    fWarnings->setWordWrap(true);
    fWarnings->setVisible(false);
    for (QLabel *label : {fStart, fInfo, fEnd, fWarnings})
        layout->addWidget(label);
    fButton = new QPushButton(QStringLiteral("Export abbrechen"), this);
    layout->addWidget(fButton, 0, Qt::AlignHCenter);
    connect(fButton, &QPushButton::clicked, this, [this] {
        // One button serves both phases: fSummary, set by ShowSummary, turns it from cancelling
        // into closing.
        if (fSummary)
            accept();
        else
            CancelExport();
    });
    setMinimumWidth(360);
}

QString TExportDlg::InfoText() const {
    return fInfo->text();
}

QString TExportDlg::WarningText() const {
    return fWarnings->text();
}

void TExportDlg::CancelExport() {
    // Kept here too: the export clears the project's flag when it starts, and
    // a click while the dialog first appears must not be lost.
    fCancelRequested = true;
    if (fDBDedub)
        fDBDedub->SetCanceled(true);
}

void TExportDlg::reject() {
    // Esc and the close box during the export mean "Export abbrechen".
    if (fDBDedub) {
        CancelExport();
        return;
    }
    // Once RunExport has returned, fDBDedub is null and the dialog closes as usual.
    QDialog::reject();
}

bool TExportDlg::ExportIdle(void *aSender, int aPos) {
    // The cancel read before the events are processed: a click takes effect
    // at the following callback.
    const bool canceled = fCancelRequested || (fDBDedub && fDBDedub->Canceled());
    QString text = FormatGroupedInteger(aPos) + QStringLiteral(" exportiert ");
    // The rate is shown only when the callback comes from the database itself and it reports a
    // positive value.
    if (aSender == fDBDedub && fDBDedub && fDBDedub->RecordsPerSecond() > 0)
        text += u'(' + FormatGroupedInteger(fDBDedub->RecordsPerSecond()) + QStringLiteral(" pro Sekunde)");
    fInfo->setText(text);
    QApplication::processEvents();
    // Returning false tells the export to stop.
    return !canceled;
}

bool TExportDlg::RunExport(TDedupDatabase *aDatabase, int aExportID, TExportStream *aExportTo, int &aCounter,
                           TExportMode aMode, uDedubDatabase::TExportFields aFields) {
    struct TRunning {
        TExportDlg &fDialog;
        // Clears fDBDedub on every way out of RunExport, exceptions included, so that later
        // cancels and Esc no longer reach the database.
        ~TRunning() { fDialog.fDBDedub = nullptr; }
    } running{*this};
    fDBDedub = aDatabase;
    // Reset so that a cancel left over from an earlier run does not stop this one.
    fCancelRequested = false;
    fInfo->setText(QStringLiteral("0 exportiert"));
    fStart->setText(QStringLiteral("Export gestartet um ") + Now());
    show();
    // Lets the dialog paint before the export takes over the thread.
    QApplication::processEvents();
    const bool done = aDatabase->ExportData(
        aExportTo, aExportID, aCounter, aMode, aFields, aExportID,
        [this](void *aSender, int aPos, int, void *) { return ExportIdle(aSender, aPos); }, 617);
    // On cancel the labels stay as they are; the caller hides the dialog.
    if (!done)
        return false;
    // The final count comes from aCounter, which the export has filled.
    fInfo->setText(FormatGroupedInteger(aCounter) + QStringLiteral(" exportiert "));
    fEnd->setText(QStringLiteral("Export beendet um ") + Now());
    // The export has logged them too; the summary must not hide them.
    const QStringList warnings = aExportTo->Warnings();
    fWarnings->setText(warnings.join(u'\n'));
    fWarnings->setVisible(!warnings.isEmpty());
    return true;
}

void TExportDlg::AddWarning(const QString &aWarning) {
    // Each warning becomes one line; the first one gets no leading newline.
    fWarnings->setText(fWarnings->text().isEmpty() ? aWarning : fWarnings->text() + u'\n' + aWarning);
    fWarnings->setVisible(true);
}

void TExportDlg::ShowSummary() {
    // Hidden first, then run again through ExecDialog, which returns only once the user has closed
    // the summary.
    hide();
    fSummary = true;
    fButton->setText(QStringLiteral("Schließen"));
    fHost.Services().ExecDialog(*this);
}
