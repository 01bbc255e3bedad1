/*
 * Progress dialog of one import. RunImport shows it without making it modal, hands ImportIdle to
 * the project as callback, and keeps the project in fDBDedub only for that call, so Running, the
 * cancel button, closing and Escape act on it only then. Afterwards the counters, end time and
 * notes stay. LogImported writes them out once committed, and PrepareForReading turns the button
 * into a close button for a modal exec.
 */
#include "sources/import_dlg.h"

#include "import/vetap_import_info.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "streams/import_stream.h"
#include "text/german_number.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Stamp(const QDateTime &aTime) {
    return aTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

TImportDlg::TImportDlg(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Importieren der Daten"));
    labImportStart = new QLabel(QStringLiteral("Import gestartet um"), this);
    labImportInfo = new QLabel(QStringLiteral("0 verarbeitet"), this);
    labImportEnd = new QLabel(QStringLiteral("Import beendet um"), this);
    auto *group = new QGroupBox(QStringLiteral(" Importübersicht "), this);
    auto *grid = new QGridLayout(group);
    // The protocol lists the stored counters under the same labels.
    auto addRow = [&](const char *aName, QLabel *&aCounter) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(TVetapImportInfo::CounterLabel(QLatin1String(aName)), group), row, 0);
        aCounter = new QLabel(QStringLiteral("0"), group);
        aCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(aCounter, row, 1);
    };
    addRow("EmptyLines", labEmptyLines);
    addRow("EmptyFirstnames", labNoFName);
    addRow("EmptyLastnames", labNoLName);
    addRow("EmptyStreets1", labNoStreet);
    addRow("EmptyZipCodes", labNoZIPCode);
    addRow("EmptyLocations1", labNoCity);
    // Hidden until RunImport has notes to show.
    labReadingNotes = new QLabel(this);
    labReadingNotes->setWordWrap(true);
    labReadingNotes->hide();
    btnImport = new QPushButton(QStringLiteral("Import abbrechen"), this);
    connect(btnImport, &QPushButton::clicked, this, [this] { CancelImport(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labImportStart);
    layout->addWidget(labImportInfo);
    layout->addWidget(labImportEnd);
    layout->addWidget(group);
    layout->addWidget(labReadingNotes);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(465, 288);
}

bool TImportDlg::RunImport(const QString &aName, const QString &aDescription, int &aImportID,
                           const TvtImportFields &aImportFields, TImportStream &aSource,
                           TDedupDatabase &aProject, TImportMode aMode, int aPrio, const QString &aTableID) {
    // Detach clears fDBDedub on every exit, exceptions included, so Running is false afterwards
    // and closing works normally.
    fDBDedub = &aProject;
    struct Detach {
        TImportDlg *dialog;
        ~Detach() { dialog->fDBDedub = nullptr; }
    } detach{this};
    // Cleared so marks from an earlier run do not carry over.
    fNotMapped.clear();
    // A target column that is absent or does not take part gets "nicht zugeordnet", and ImportIdle
    // leaves its counter alone.
    const std::pair<const char *, QLabel *> counted[] = {{"_VT_FIRSTNAME_", labNoFName},
                                                         {"_VT_LASTNAME_", labNoLName},
                                                         {"_VT_STREET1_", labNoStreet},
                                                         {"_VT_ZIPCODE_", labNoZIPCode},
                                                         {"_VT_LOCATION1_", labNoCity}};
    for (const auto &[column, label] : counted) {
        const TvtImportField *field = aImportFields.FindByName(QLatin1String(column));
        if (field && field->TakesPart())
            continue;
        fNotMapped.push_back(label);
        label->setText(QStringLiteral("nicht zugeordnet"));
    }
    labImportInfo->setText(QStringLiteral("0 importiert"));
    labImportStart->setText(QStringLiteral("Import gestartet um ") + Stamp(QDateTime::currentDateTime()));
    show();
    int counter = 0;
    const bool done = aProject.ImportData(
        aName, aDescription, aImportID, aImportFields, aSource, aMode, aPrio, aTableID, counter,
        [this](void *aSender, int aPos, int, void *) { return ImportIdle(aSender, aPos); }, 617);
    // On false the end time and notes stay as they were.
    if (!done)
        return false;
    labImportEnd->setText(QStringLiteral("Import beendet um ") + Stamp(aProject.EndTime()));
    // Empty lines are read but never stored: the rows stored are the addresses imported.
    fImported = aProject.RecordsImported();
    // Kept apart from the project's value notes, which LogImported does not repeat.
    fReadingNotes = aSource.ReadingNotes();
    QStringList notes = fReadingNotes;
    // The project wrote its own notes to the message log already.
    if (const TVetapImportInfo *info = aProject.ImportInfo())
        notes << info->ValueNotes();
    labReadingNotes->setText(notes.join(u'\n'));
    labReadingNotes->setVisible(!notes.isEmpty());
    // Wrapped notes need more height than the dialog's first size leaves.
    if (!notes.isEmpty())
        resize(width(), std::max(height(), heightForWidth(width())));
    return true;
}

void TImportDlg::LogImported() const {
    AddMessage(QStringLiteral("Import beendet, %1 Adressen importiert").arg(FormatGroupedInteger(fImported)),
               0, TADEMessageState::msStarting);
    for (const QString &note : fReadingNotes)
        AddMessage(note, 0, TADEMessageState::msStarting);
}

bool TImportDlg::ImportIdle(void *aSender, int aPos) {
    QString text = FormatGroupedInteger(aPos) + QStringLiteral(" verarbeitet ");
    // A null sender skips the rate and counters, but the count text and event processing still
    // happen.
    if (auto *project = static_cast<TDedupDatabase *>(aSender)) {
        if (project->RecordsPerSecond() > 0)
            text += QStringLiteral("(") + FormatGroupedInteger(project->RecordsPerSecond()) +
                    QStringLiteral(" pro Sekunde)");
        if (const TVetapImportInfo *info = project->ImportInfo()) {
            labEmptyLines->setText(FormatGroupedInteger(info->EmptyLines()));
            const std::pair<QLabel *, int> counts[] = {{labNoFName, info->EmptyFirstnames()},
                                                       {labNoLName, info->EmptyLastnames()},
                                                       {labNoStreet, info->EmptyStreets1()},
                                                       {labNoZIPCode, info->EmptyZipCodes()},
                                                       {labNoCity, info->EmptyLocations1()}};
            for (const auto &[label, count] : counts)
                if (std::find(fNotMapped.begin(), fNotMapped.end(), label) == fNotMapped.end())
                    label->setText(FormatGroupedInteger(count));
        }
    }
    labImportInfo->setText(text);
    // Lets the cancel click reach CancelImport mid-import. It always returns true; cancelling goes
    // through SetCanceled instead.
    QApplication::processEvents();
    return true;
}

// Hidden first so it can be executed modally. The disconnect removes every connection from
// btnImport to this dialog, the cancel lambda among them.
void TImportDlg::PrepareForReading() {
    hide();
    btnImport->setText(QStringLiteral("Schließen"));
    disconnect(btnImport, nullptr, this, nullptr);
    connect(btnImport, &QPushButton::clicked, this, &QDialog::accept);
}

void TImportDlg::CancelImport() {
    // Does nothing outside RunImport.
    if (fDBDedub)
        fDBDedub->SetCanceled(true);
}

void TImportDlg::closeEvent(QCloseEvent *aEvent) {
    // While running, closing only asks for a cancel and the window stays open.
    if (Running()) {
        CancelImport();
        aEvent->ignore();
        return;
    }
    QDialog::closeEvent(aEvent);
}

// Escape acts the same: while running it only asks for a cancel.
void TImportDlg::reject() {
    if (Running()) {
        CancelImport();
        return;
    }
    QDialog::reject();
}
