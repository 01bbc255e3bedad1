/*
 * Builds and drives the duplicate-search wizard page, which has a grid of five passes (check box,
 * help button, progress bar, duplicate count), a result grid that compares the project's current
 * figures with what the last run recorded, a start button and two viewer buttons. Pass choices
 * move between the check boxes, the project state and the TDedupDatabase through LoadPasses,
 * StorePasses and ApplyPasses, with fPassChoices calling them. A start click goes through
 * RunAction to RunSearch. RunSearch holds a TRunningScope, pushes options and passes into the
 * project and runs RunDedup on the user-interface thread with DedupProgress as its callback. That
 * callback updates bars and labels and lets events through via KeepAlive, so the same button can
 * reach AskCancel; fTaskStarted and fCancelRequested are the state shared between the running
 * search and the cancel path.
 */
#include "search/dedup_page.h"

#include "project/dedup_database.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "search/dedup_options_page.h"
#include "search/ovrride_dub_dlg.h"
#include "shell/failure_log.h"
#include "shell/host.h"
#include "shell/wizard_frame.h"
#include "text/german_number.h"

#include "messages/ade_message_data.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Static text and state keys of one pass, indexed by TPass. fUseID holds whether the pass is
// switched on, fResultID its duplicate count, and fDefault is the check state used when the state
// has no value; the "\n" in fHelp splits the help message.
struct TPassDefinition {
    const char *fCaption;
    const char *fHint;
    const char *fHelp; // two lines
    TvtStateID fUseID;
    TvtStateID fResultID;
    bool fDefault;
};

// Indexed by pass number everywhere, so the entries must stay in TPass order. Only the three
// sortings start checked.
const TPassDefinition kPasses[TDedupPage::psCount] = {
    {"Sortierung 1", "Sortiert nach PLZ, Nachname und Strasse",
     "Vor der Deduplizierung werden die Adressen nach der\nPLZ, dem Nachnamen und der Strasse sortiert.",
     sidUseIndex1, sidDupsIndex1, true},
    {"Sortierung 2", "Sortiert nach PLZ, Strasse und Nachname",
     "Vor der Deduplizierung werden die Adressen nach der\nPLZ, der Strasse und dem Nachnamen sortiert.",
     sidUseIndex2, sidDupsIndex2, true},
    {"Sortierung 3", "Sortiert nach Ort, Strasse und Hausnummer",
     "Vor der Deduplizierung werden die Adressen nach dem\nOrt, der Strasse und Hausnummer sortiert.",
     sidUseIndex3, sidDupsIndex3, true},
    {"Telefon", "Abgleich über die Telefonnummer",
     "Vor der Deduplizierung werden die Adressen nach der Telefonnummer sortiert.\nNur identische "
     "Telefonnummern werden als Dublette markiert.",
     sidUsePhone, sidDupsPhone, false},
    {"E-Mail", "Abgleich über die E-Mail Adresse",
     "Vor der Deduplizierung werden die Adressen nach der E-Mail-Adresse sortiert.\nNur identische "
     "E-Mail-Adressen werden als Dublette markiert.",
     sidUseEMail, sidDupsEMail, false},
};

// Maps a pass index onto the project's setter; every value not matched above, psEMail included,
// ends in SetUseEMail.
void SetUse(TDedupDatabase &aProject, int aPass, bool aUse) {
    switch (aPass) {
    case TDedupPage::psIndex1:
        aProject.SetUseIndex1(aUse);
        break;
    case TDedupPage::psIndex2:
        aProject.SetUseIndex2(aUse);
        break;
    case TDedupPage::psIndex3:
        aProject.SetUseIndex3(aUse);
        break;
    case TDedupPage::psPhone:
        aProject.SetUsePhone(aUse);
        break;
    default:
        aProject.SetUseEMail(aUse);
        break;
    }
}

// One result label: its caption, the state key it is read from and the text shown before anything
// is read.
struct TResultDefinition {
    const char *fCaption;
    TvtStateID fStateID;
    const char *fInitial;
};

// Indexed by TResult, so the order must match rsState through rsDuration.
const TResultDefinition kResults[TDedupPage::rsCount] = {
    {"Abgleichstatus", sidSearchStatus, "."},
    {"Anzahl zu deduplizierender Adressen", sidAddressCount, "0"},
    {"Start des Abgleiches um", sidStartedAt, "0"},
    {"Ende des Abgleiches um", sidEndedAt, "0"},
    {"Anzahl gefundener Kopfdubletten", sidHeadCount, "0"},
    {"Anzahl gefundener Nebendubletten", sidDupCount, "0"},
    {"Dauer des Abgleiches", sidDuration, "0"},
};

// Read from the project's file; the state keeps them only as the last run
// found them (kLastRunIDs, in the same order).
constexpr TDedupPage::TResult kProjectFigures[TDedupPage::lrCount] = {
    TDedupPage::rsAddrCount, TDedupPage::rsHeadIDs, TDedupPage::rsDubIDs};
constexpr TvtStateID kLastRunIDs[TDedupPage::lrCount] = {sidAddressCount, sidHeadCount, sidDupCount};
// The four labels that only the state fills; they have no "Aktueller Stand" counterpart and sit in
// the last-run column.
constexpr TDedupPage::TResult kRunTimes[] = {TDedupPage::rsState, TDedupPage::rsStartAt, TDedupPage::rsEndAt,
                                             TDedupPage::rsDuration};

// Right-aligned so that counts line up under their headings; callers may lower the 160-pixel
// minimum afterwards.
QLabel *NewValueLabel(const char *aText, QWidget *aParent) {
    auto *value = new QLabel(QString::fromUtf8(aText), aParent);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(160);
    return value;
}

// The cancel caption is also quoted in the busy text of TRunningScope, so the message names the
// button as it then reads.
const QString cStartCaption = QStringLiteral("Deduplizierung starten");
const QString cCancelCaption = QStringLiteral("Deduplizierung abbrechen");

// One busy cursor for the whole search, whatever way it ends.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

} // namespace

// The page while a search is prepared and runs: the window is busy (actions,
// menus and closing refused), navigation is off, the passes cannot change and
// the start button cancels. Everything comes back on every way out.
class TDedupPage::TRunningScope {
public:
    // Flags are set before anything is locked, so StartClicked already routes a click to
    // AskCancel. fBusy is given a text that names the cancel button by its caption.
    explicit TRunningScope(TDedupPage &aPage)
        : fPage(aPage), fBusy(aPage.Host().BusyState(),
                              QStringLiteral("Die Deduplizierung läuft noch. Mit \"") + cCancelCaption +
                                  QStringLiteral("\" auf der Seite \"Deduplizieren der Daten\" können Sie "
                                                 "sie abbrechen.")) {
        fPage.fTaskStarted = true;
        fPage.fCancelRequested = false;
        fPage.Host().Wizard().SetNavigationLocked(true);
        SetIdle(false);
    }
    // Clearing fCancelRequested keeps a cancel from this run out of the next one. fBusy is
    // destroyed after this body runs, so the busy state lifts only after the page is usable again.
    ~TRunningScope() {
        fPage.fTaskStarted = false;
        fPage.fCancelRequested = false;
        SetIdle(true);
        fPage.Host().Wizard().SetNavigationLocked(false);
    }
    TRunningScope(const TRunningScope &) = delete;
    TRunningScope &operator=(const TRunningScope &) = delete;

private:
    // fStart itself is left enabled, because it is the only way to cancel; only its caption
    // changes.
    void SetIdle(bool aIdle) {
        fPage.fShowDuplicatesButton->setEnabled(aIdle);
        fPage.fDubOverviewButton->setEnabled(aIdle);
        for (const TPassRow &row : fPage.fPasses)
            row.fBox->setEnabled(aIdle);
        fPage.fStart->setText(aIdle ? cStartCaption : cCancelCaption);
    }

    TDedupPage &fPage;
    TBusyGuard fBusy;
};

// fPassChoices receives three callbacks into this page (store to state, load from state, apply to
// project); the boxes it watches only exist once BuildLayout has run.
TDedupPage::TDedupPage(TUiHost &aHost, TDedupOptionsPage &aOptions, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::Dedup, aParent), fOptions(aOptions),
      fPassChoices(
          aHost, *this, [this](TvtStateManager &aState) { StorePasses(aState); },
          [this](const TvtStateManager &aState) { LoadPasses(aState); },
          [this](TDedupDatabase &aProject) { ApplyPasses(aProject); }) {
    BuildLayout();
}

QString TDedupPage::Title() const {
    return QStringLiteral("Deduplizieren der Daten");
}

QString TDedupPage::Subtitle() const {
    return QStringLiteral(
        "Ermittlung der Dubletten innerhalb der importierten Daten. Dazu werden die Adressen mit "
        "unterschiedlicher Sortierung durchlaufen, um das bestmögliche Ergebnis zu erzielen. Die einzelnen "
        "Sortierungen können ausgeschaltet werden um Zeit zu sparen.");
}

// Status grid, with one row per pass in TPass order and the start row below them spanning all five
// columns; column 2 (the bars) takes the spare width.
void TDedupPage::BuildLayout() {
    auto *layout = new QVBoxLayout(this);

    auto *statusBox = new QGroupBox(QStringLiteral(" Status Dublettendurchführung "), this);
    auto *grid = new QGridLayout(statusBox);
    grid->setColumnStretch(2, 1);
    for (int pass = 0; pass < psCount; ++pass) {
        const TPassDefinition &definition = kPasses[pass];
        TPassRow &row = fPasses[std::size_t(pass)];
        row.fBox = new QCheckBox(QString::fromUtf8(definition.fCaption), statusBox);
        row.fBox->setToolTip(QString::fromUtf8(definition.fHint));
        row.fBox->setChecked(definition.fDefault);
        row.fHelp = new QToolButton(statusBox);
        row.fHelp->setText(QStringLiteral("?"));
        row.fHelp->setAccessibleName(QStringLiteral("Hilfe zu ") + row.fBox->text());
        row.fHelp->setToolTip(row.fHelp->accessibleName());
        row.fBar = new QProgressBar(statusBox);
        row.fBar->setRange(0, 100);
        row.fBar->setValue(0);
        row.fBar->setTextVisible(false);
        row.fCount = new QLabel(QStringLiteral("0"), statusBox);
        row.fCount->setMinimumWidth(70);
        row.fCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(row.fBox, pass, 0);
        grid->addWidget(row.fHelp, pass, 1);
        grid->addWidget(row.fBar, pass, 2);
        grid->addWidget(new QLabel(QStringLiteral("Anzahl Dubletten"), statusBox), pass, 3);
        grid->addWidget(row.fCount, pass, 4);

        // Each pass box is registered, so fPassChoices sees every change of the pass choices.
        fPassChoices.Watch(*row.fBox);
        // pass is captured by value, so each help button shows its own text; going through
        // RunAction means help is refused while a search runs.
        connect(row.fHelp, &QToolButton::clicked, this, [this, pass] {
            Host().RunAction([this, pass] {
                Host().ShowMessageDlg(QString::fromUtf8(kPasses[pass].fHelp), TMsgDlgType::Information,
                                      TMsgDlgButtons::Ok);
            });
        });
    }
    fStart = new QPushButton(cStartCaption, statusBox);
    fPassCountsNote = new QLabel(statusBox);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(fPassCountsNote, 1);
    startRow->addWidget(fStart);
    grid->addLayout(startRow, psCount, 0, 1, 5);
    layout->addWidget(statusBox);

    // One row per figure: as the project holds it now, and as the last run
    // recorded it beside its status and times.
    auto *resultBox = new QGroupBox(QStringLiteral(" Abgleichergebnis "), this);
    auto *results = new QGridLayout(resultBox);
    results->setColumnStretch(3, 1);
    QFont heading = font();
    heading.setBold(true);
    const std::pair<int, const char *> headings[] = {{1, "Aktueller Stand"}, {2, "Letzter Abgleich"}};
    for (const auto &[column, text] : headings) {
        auto *label = new QLabel(QString::fromUtf8(text), resultBox);
        label->setFont(heading);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        results->addWidget(label, 0, column);
    }
    // Rows 1 to 3 hold the project figures with both columns, and the run times follow in column 2
    // only. After both loops row is 8.
    int row = 1;
    for (int figure = 0; figure < lrCount; ++figure) {
        const TResult result = kProjectFigures[figure];
        results->addWidget(new QLabel(QString::fromUtf8(kResults[result].fCaption), resultBox), row, 0);
        fResults[result] = NewValueLabel(kResults[result].fInitial, resultBox);
        // The current-figure column is narrower than the default 160 pixels.
        fResults[result]->setMinimumWidth(120);
        results->addWidget(fResults[result], row, 1);
        fLastRun[std::size_t(figure)] = NewValueLabel("0", resultBox);
        results->addWidget(fLastRun[std::size_t(figure)], row++, 2);
    }
    for (const TResult result : kRunTimes) {
        results->addWidget(new QLabel(QString::fromUtf8(kResults[result].fCaption), resultBox), row, 0);
        fResults[result] = NewValueLabel(kResults[result].fInitial, resultBox);
        results->addWidget(fResults[result], row++, 2);
    }
    fShowDuplicatesButton = new QPushButton(QStringLiteral("Dubletten ansehen"), resultBox);
    fDubOverviewButton = new QPushButton(QStringLiteral("Dublettenübersicht ansehen"), resultBox);
    auto *viewers = new QVBoxLayout;
    viewers->addWidget(fShowDuplicatesButton);
    viewers->addWidget(fDubOverviewButton);
    viewers->addStretch(1);
    // The viewer buttons span every result row. With row at 8 that is rows 1 to 7 in column 4.
    results->addLayout(viewers, 1, 4, row - 1, 1);
    layout->addWidget(resultBox);
    layout->addStretch(1);

    // While a search runs every other action is refused, but this button must
    // still reach the cancel question: it does not go through RunAction then.
    connect(fStart, &QPushButton::clicked, this, &TDedupPage::StartClicked);
    // With no hook set, the click does nothing.
    connect(fShowDuplicatesButton, &QPushButton::clicked, this, [this] {
        if (fShowDuplicates)
            Host().RunAction(fShowDuplicates);
    });
    connect(fDubOverviewButton, &QPushButton::clicked, this, [this] {
        if (fDubOverview)
            Host().RunAction(fDubOverview);
    });
}

void TDedupPage::Activated() {
    // Without a project nothing can be searched or viewed; with one the
    // buttons come back (they are not otherwise re-enabled).
    const bool project = Host().DedupDatabase() != nullptr;
    // fStart follows the project even during a run, because it must stay able to cancel.
    fStart->setEnabled(project);
    // During a run the buttons keep what TRunningScope set, and the labels are not refreshed, so
    // the live progress is not overwritten.
    if (!fTaskStarted) {
        fShowDuplicatesButton->setEnabled(project);
        fDubOverviewButton->setEnabled(project);
        // Whatever another page changed meanwhile shows here.
        ShowDedupResults();
        ShowProjectFigures();
    }
}

// False while a search runs, even though fStart is then still enabled as the cancel button.
bool TDedupPage::CanStart() const {
    return fStart->isEnabled() && !fTaskStarted;
}

void TDedupPage::LoadPasses(const TvtStateManager &aState) {
    // The returned object lives until the function returns, covering every setChecked below.
    const auto restoring = fPassChoices.Restoring();
    for (int pass = 0; pass < psCount; ++pass) {
        const TPassDefinition &definition = kPasses[pass];
        // ExistsValue separates "never stored" from a stored false; only the first falls back to
        // fDefault.
        fPasses[std::size_t(pass)].fBox->setChecked(aState.ExistsValue(definition.fUseID)
                                                        ? aState.GetValueAsBoolean(definition.fUseID)
                                                        : definition.fDefault);
    }
}

// The state is written first and the project's flags after, both from the same check boxes.
void TDedupPage::SavePasses(TDedupDatabase &aProject) {
    aProject.WriteStates([this](TvtStateManager &aState) { StorePasses(aState); });
    ApplyPasses(aProject);
}

// The order differs from TPass, but each pass is written exactly once.
void TDedupPage::StorePasses(TvtStateManager &aState) {
    for (const int pass : {psIndex1, psIndex2, psIndex3, psEMail, psPhone})
        aState.SetValueAsString(kPasses[pass].fUseID,
                                BooleanStateText(fPasses[std::size_t(pass)].fBox->isChecked()));
}

void TDedupPage::ApplyPasses(TDedupDatabase &aProject) {
    for (int pass = 0; pass < psCount; ++pass)
        SetUse(aProject, pass, fPasses[std::size_t(pass)].fBox->isChecked());
}

// Returns silently when there is no project, it is not connected, or it has no state; the labels
// then keep their previous text.
void TDedupPage::ShowDedupResults() {
    TDedupDatabase *project = Host().DedupDatabase();
    if (!project || !project->Connected() || !project->State())
        return;
    const TvtStateManager &state = *project->State();
    // The passes' counts are stored as plain integers; shown grouped like every count.
    for (int pass = 0; pass < psCount; ++pass) {
        const QString stored = state.GetValueAsString(kPasses[pass].fResultID);
        bool number = false;
        // Non-numeric or empty text fails the conversion and is shown as stored. For example
        // "1234567" is shown grouped, while "" stays empty.
        const qint64 count = stored.toLongLong(&number);
        fPasses[std::size_t(pass)].fCount->setText(number ? FormatGroupedInteger(count) : stored);
    }
    for (const TResult result : kRunTimes)
        fResults[result]->setText(state.GetValueAsString(kResults[result].fStateID));
    for (int figure = 0; figure < lrCount; ++figure)
        fLastRun[std::size_t(figure)]->setText(state.GetValueAsString(kLastRunIDs[figure]));
    // The note names the run that the pass counts came from.
    ShowPassCountsNote(state.GetValueAsString(sidStartedAt));
}

// Empty start text clears the note. Otherwise the stored "hh:mm:ss dd.MM.yyyy" text is rewritten
// with the date first; text that does not parse is shown unchanged.
void TDedupPage::ShowPassCountsNote(const QString &aStartedAt) {
    if (aStartedAt.isEmpty()) {
        fPassCountsNote->clear();
        return;
    }
    const QDateTime started = QDateTime::fromString(aStartedAt, QStringLiteral("hh:mm:ss dd.MM.yyyy"));
    fPassCountsNote->setText(QStringLiteral("Anzahl Dubletten aus dem Abgleich vom %1")
                                 .arg(started.isValid()
                                          ? started.toString(QStringLiteral("dd.MM.yyyy 'um' hh:mm:ss"))
                                          : aStartedAt));
}

void TDedupPage::ShowProjectFigures() {
    TDedupDatabase *project = Host().DedupDatabase();
    TDedupDatabase::TProjectFigures figures;
    std::optional<QString> failure;
    // Without a connected project CountProjectFigures is not called, and the default-constructed
    // figures are shown.
    try {
        if (project && project->Connected())
            figures = project->CountProjectFigures();
    } catch (const std::exception &error) {
        // Any failure is only recorded here, so that clearing and logging happen in one place
        // below.
        failure = UserErrorText(error);
    } catch (...) {
        failure = QStringLiteral("Unbekannter Fehler");
    }
    if (failure) {
        // Figures that may no longer hold are not shown.
        for (const TResult result : kProjectFigures)
            fResults[result]->clear();
        Host().AddLogMessage(
            QStringLiteral("Die Anzahl der Adressen und Dubletten konnte nicht gelesen werden: %1")
                .arg(*failure));
        return;
    }
    fResults[rsAddrCount]->setText(FormatGroupedInteger(figures.Addresses));
    fResults[rsHeadIDs]->setText(FormatGroupedInteger(figures.Heads));
    fResults[rsDubIDs]->setText(FormatGroupedInteger(figures.Members));
}

void TDedupPage::RestoreLastRun() {
    ShowDedupResults();
    ShowProjectFigures();
}

// Sets the count and bar of the three sorting rows back and resets the figures to "0". The run
// times are cleared, not zeroed.
void TDedupPage::ResetProgress() {
    for (const int pass : {psIndex1, psIndex2, psIndex3}) {
        const TPassRow &row = fPasses[std::size_t(pass)];
        row.fCount->setText(QStringLiteral("0"));
        row.fBar->setMaximum(100);
        row.fBar->setValue(0);
    }
    for (const TResult result : kProjectFigures)
        fResults[result]->setText(QStringLiteral("0"));
    for (const TResult result : kRunTimes)
        fResults[result]->clear();
    for (QLabel *figure : fLastRun)
        figure->setText(QStringLiteral("0"));
    fPassCountsNote->clear();
}

void TDedupPage::ResetLabels() {
    // The project's own figures stay: the file keeps its marks until the run writes new ones.
    for (const TPassRow &row : fPasses) {
        // Each bar maximum is reset to 100, because DedupProgress may have set it to the pass's
        // address count.
        row.fCount->setText(QStringLiteral("0"));
        row.fBar->setMaximum(100);
        row.fBar->setValue(0);
    }
    for (QLabel *figure : fLastRun)
        figure->setText(QStringLiteral("0"));
    // The start time and status stay as they are; only the figures the run will produce are
    // cleared.
    fResults[rsEndAt]->clear();
    fResults[rsDuration]->clear();
    fPassCountsNote->clear();
}

// A click during a run goes straight to AskCancel, because RunAction would refuse it while the
// page is busy.
void TDedupPage::StartClicked() {
    if (fTaskStarted) {
        AskCancel();
        return;
    }
    Host().RunAction([this] { RunSearch(); });
}

void TDedupPage::AskCancel() {
    try {
        if (Host().ShowMessageDlg(QStringLiteral("Möchten Sie die Deduplizierung abbrechen?"),
                                  TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
            return;
        // The page flag is set as well as the project's, so DedupProgress can set the project's
        // flag again if the search clears it on starting.
        fCancelRequested = true;
        if (TDedupDatabase *project = Host().DedupDatabase())
            project->SetCanceled(true);
    } catch (...) {
        // Runs inside the search's callback: nothing may unwind through the search.
    }
}

void TDedupPage::RunSearch() {
    TDedupDatabase *project = Host().DedupDatabase();
    if (!project)
        return;
    // Taken before any step that can return, so every way out of this method restores buttons,
    // navigation and flags.
    TRunningScope running(*this);

    TDedupOptionsPage &options = fOptions;
    // Options and passes are written into the project before CheckEnv, which therefore checks what
    // this run will use.
    options.SaveOptions(*project);
    SavePasses(*project);
    project->SetSearchEnv(options.SearchEnv());
    project->SetWindowCount(options.WindowCount());
    project->SetTempDirectory(options.TempDirectory());
    project->SetDoIOSpeedTest(Host().IOTestAction()->isChecked());
    // Always on; no option of the page controls it.
    project->SetIgnoreSexcode(true);
    project->SetUsePhonetik(options.UsePhonetik());
    if (!project->CheckEnv())
        return;

    if (project->HasImport()) {
        Host().AddLogMessage(QStringLiteral("Prüfe auf vorherigen Deduplizierung"));
        if (project->HasDublicates()) {
            // Only asked when the project has imported data and already carries duplicate marks.
            // Rejecting the dialog ends the run before anything is reset, and keeping the marks
            // runs the search over them.
            TOvrrideDubDlg dialog(&Host().Window());
            if (Host().Services().ExecDialog(dialog) != QDialog::Accepted)
                return;
            if (dialog.DeleteChosen()) {
                Host().AddLogMessage(QStringLiteral("Entferne vorhandene Dubletteninformationen"));
                {
                    // The braces close the wait dialog before ShowProjectFigures rereads the
                    // now-smaller counts.
                    TWaitDialogScope wait(*project);
                    project->RemoveDublicatReference();
                }
                ShowProjectFigures();
            }
        }
    }
    // Refused before the earlier results are reset: they stay as they were.
    const TThresholdMatrix *matrix = options.GetSelectedMatrix();
    if (!matrix) {
        Host().Services().Beep();
        Host().ShowMessageDlg(QStringLiteral("Es wurde keine gültige Vergleichsmatrix ausgewählt!"),
                              TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    // A cancel answered during the steps above ends the run here, before RunDedup, and the stored
    // results are shown again.
    if (fCancelRequested) {
        ShowDedupResults();
        Host().ShowMessageDlg(QStringLiteral("Deduplizierung wurde abgebrochen!"), TMsgDlgType::Information,
                              TMsgDlgButtons::Ok);
        return;
    }

    // One callable is used for both ResetStatis and RunDedup, so both report through
    // DedupProgress.
    const TDedupIdleEvent progress = [this](TDedupAction aIndex, int aPos, int aMax, int aDupCount,
                                            TADEMessageData *aMessage) {
        return DedupProgress(aIndex, aPos, aMax, aDupCount, aMessage);
    };
    bool completed = false;
    std::optional<QString> failure;
    try {
        // Scoped to the try block, so the cursor is restored before the dialogs below, whether the
        // search ends or throws.
        TBusyCursor cursor;
        // An invalid timer makes the first KeepAlive process events at once.
        fKeepAlive.invalidate();
        project->ResetStatis(progress);
        completed = project->RunDedup(*matrix, progress);
    } catch (const std::exception &error) {
        failure = UserErrorText(error);
    }
    // The figures are reread whatever the outcome, since even a failed or cancelled run may have
    // changed the marks.
    ShowProjectFigures();
    Host().RefreshMessages();
    if (failure) {
        Host().Services().Beep();
        LogFailure(Host(), *failure);
        Host().ShowMessageDlg(*failure, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    if (completed) {
        Host().ShowMessageDlg(QStringLiteral("Deduplizierung wurde beendet!"), TMsgDlgType::Information,
                              TMsgDlgButtons::Ok);
    } else {
        // Not completed means cancelled; the labels go back to what the state holds.
        ShowDedupResults();
        Host().ShowMessageDlg(QStringLiteral("Deduplizierung wurde abgebrochen!"), TMsgDlgType::Information,
                              TMsgDlgButtons::Ok);
    }
}

bool TDedupPage::DedupProgress(TDedupAction aIndex, int aPos, int aMax, int aDupCount,
                               TADEMessageData *aMessage) {
    // The whole body is guarded, because it is called from inside the search and the similarity
    // library.
    try {
        // A cancel answered before the search began its first pass.
        if (fCancelRequested)
            if (TDedupDatabase *project = Host().DedupDatabase())
                project->SetCanceled(true);
        using enum TDedupAction;
        switch (aIndex) {
        case daIndex1:
        case daIndex2:
        case daIndex3:
        case daPhone:
        case daEMail: {
            // Relies on daIndex1 through daEMail being numbered one above psIndex1 through
            // psEMail, in the same order.
            const TPassRow &row = fPasses[std::size_t(aIndex) - 1];
            // Position 0 starts the timing that MessageStep uses for its per-second rate.
            if (aPos == 0)
                fDurationStart.start();
            // The maximum first, or the position would be refused as out of range;
            // a search of no address still ends with a full bar.
            const int maximum = std::max(aMax, 1);
            if (row.fBar->maximum() != maximum)
                row.fBar->setMaximum(maximum);
            row.fBar->setValue(std::clamp(aPos, 0, maximum));
            row.fCount->setText(FormatGroupedInteger(aDupCount));
            MessageStep(aPos, aMessage, false);
            break;
        }
        case daMarking:
            if (aPos == 0)
                fDurationStart.start();
            MessageStep(aPos, aMessage, true);
            break;
        case daStarted:
            // The status of the run now going ("aktiv"), never the last run's.
            if (TDedupDatabase *project = Host().DedupDatabase(); project && project->State()) {
                fResults[rsStartAt]->setText(project->State()->GetValueAsString(sidStartedAt));
                fResults[rsState]->setText(project->State()->GetValueAsString(sidSearchStatus));
                ShowPassCountsNote(project->State()->GetValueAsString(sidStartedAt));
            }
            MessageStep(aPos, aMessage, false);
            break;
        case daReload:
            ShowDedupResults();
            MessageStep(aPos, aMessage, false);
            break;
        // For this action aMax carries the address count, and it goes to both columns.
        case daRecordCount:
            // Counted now, so the project holds as many.
            fResults[rsAddrCount]->setText(FormatGroupedInteger(aMax));
            fLastRun[lrAddrCount]->setText(FormatGroupedInteger(aMax));
            MessageStep(aPos, aMessage, false);
            break;
        case daReset:
            ResetLabels();
            KeepAlive();
            break;
        default:
            KeepAlive();
            break;
        }
    } catch (...) {
        // Nothing may unwind through the search and the similarity library.
    }
    // Cancelling never goes through the return value.
    return true;
}

void TDedupPage::MessageStep(int aPos, TADEMessageData *aMessage, bool aMarking) {
    if (aMessage) {
        // Whole seconds since the current pass or marking step began, or 0 before any began.
        const qint64 seconds = fDurationStart.isValid() ? fDurationStart.elapsed() / 1000 : 0;
        const QString done = FormatGroupedInteger(aPos);
        const QString what = aMarking ? QStringLiteral("Kopf- und Nebendubletten verarbeitet")
                                      : QStringLiteral("Adressen bearbeitet");
        // Below five seconds no rate is shown, which also avoids dividing by zero. For example,
        // aPos 12000 after 6 s gives 12000 / 6 = 2000 per second.
        aMessage->SetCaption(seconds < 5 ? QStringLiteral("%1 %2").arg(done, what)
                                         : QStringLiteral("%1 %2 (%3 pro Sekunde)")
                                               .arg(done, what, FormatGroupedInteger(aPos / seconds)));
    }
    KeepAlive();
}

// Throttles event processing. With 50 ms and callbacks every 10 ms, events are processed on the
// first call and then on the first call at least 50 ms later. An interval of 0 makes elapsed() < 0
// never true, so every call processes events. processEvents is what lets a click on the start
// button reach AskCancel during a run.
void TDedupPage::KeepAlive() {
    if (fKeepAlive.isValid() && fKeepAlive.elapsed() < fKeepAliveMs)
        return;
    Host().RefreshMessages();
    QCoreApplication::processEvents();
    fKeepAlive.start();
}
