#pragma once

// Page 6: the passes of the duplicate search, its start and cancel, the
// progress of each pass, what the project holds now and what its last run
// recorded. The search runs on the user-interface thread; its progress
// callback keeps the window alive.

#include "project/dedup_action.h"
#include "search/kept_choices.h"
#include "shell/wizard_page.h"

#include <QElapsedTimer>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TADEMessageData;
class TDedupDatabase;
class TDedupOptionsPage;
class TvtStateManager;

class TDedupPage : public TWizardPage {
    Q_OBJECT

public:
    // The five passes in the order the search runs them.
    enum TPass { psIndex1, psIndex2, psIndex3, psPhone, psEMail, psCount };
    // The result labels: addresses, heads and members as the project holds
    // them now (column "Aktueller Stand"); status, times and duration of the
    // last run (column "Letzter Abgleich").
    enum TResult { rsState, rsAddrCount, rsStartAt, rsEndAt, rsHeadIDs, rsDubIDs, rsDuration, rsCount };
    // The addresses, heads and members the last run recorded (column "Letzter Abgleich").
    enum TLastRun { lrAddrCount, lrHeadIDs, lrDubIDs, lrCount };

    // The search runs with the choices of aOptions.
    TDedupPage(TUiHost &aHost, TDedupOptionsPage &aOptions, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;
    void Activated() override;

    // Progress part of ResetSourceAndProgress: pass labels and bars, counts, times.
    void ResetProgress();
    // The least time between two moments in which a running search lets the
    // window's events through (50 ms); tests that act from inside a short
    // search set 0, so that every callback does.
    void SetKeepAliveInterval(qint64 aMilliseconds) { fKeepAliveMs = aMilliseconds; }
    // Shows the last run's results from the project state and the project's
    // figures from its file.
    void RestoreLastRun();
    // The addresses, heads and members of the project's file as they are now
    // (after a search, review, removal or import). Never raises: a failure
    // empties the figures and goes to the message log.
    void ShowProjectFigures();
    // The start button of the search is enabled (no search runs).
    bool CanStart() const;

    // The start button: starts a search, or while one runs asks whether to cancel it.
    void StartClicked();
    bool Running() const { return fTaskStarted; }

    // The passes from the project state (those without a stored value get
    // their defaults), and back into the project and its state, all or nothing.
    void LoadPasses(const TvtStateManager &aState);
    void SavePasses(TDedupDatabase &aProject);
    // The last run's figures stored in the open project's state into the
    // labels of the last run and of the passes.
    void ShowDedupResults();

    // The progress callback of the search; never raises, always answers true
    // (cancelling goes through the project's Canceled alone).
    bool DedupProgress(TDedupAction aIndex, int aPos, int aMax, int aDupCount, TADEMessageData *aMessage);

    // The viewers of the results ("Dubletten ansehen", "Dublettenübersicht ansehen").
    void SetShowDuplicatesHook(std::function<void()> aHook) { fShowDuplicates = std::move(aHook); }
    void SetDubOverviewHook(std::function<void()> aHook) { fDubOverview = std::move(aHook); }

    QPushButton *StartButton() const { return fStart; }
    QCheckBox *PassBox(TPass aPass) const { return fPasses[aPass].fBox; }
    QToolButton *HelpButton(TPass aPass) const { return fPasses[aPass].fHelp; }
    QProgressBar *PassBar(TPass aPass) const { return fPasses[aPass].fBar; }
    QLabel *PassCount(TPass aPass) const { return fPasses[aPass].fCount; }
    QLabel *ResultLabel(TResult aResult) const { return fResults[aResult]; }
    QLabel *LastRunLabel(TLastRun aFigure) const { return fLastRun[aFigure]; }
    // Which run the pass counts are from.
    QLabel *PassCountsNote() const { return fPassCountsNote; }
    QPushButton *ShowDuplicatesButton() const { return fShowDuplicatesButton; }
    QPushButton *DubOverviewButton() const { return fDubOverviewButton; }

private:
    TDedupOptionsPage &fOptions;
    struct TPassRow {
        QCheckBox *fBox = nullptr;
        QToolButton *fHelp = nullptr;
        QProgressBar *fBar = nullptr;
        QLabel *fCount = nullptr;
    };
    class TRunningScope;

    void BuildLayout();
    void RunSearch();
    void AskCancel();
    void StorePasses(TvtStateManager &aState);
    // The open project's passes as the page shows them.
    void ApplyPasses(TDedupDatabase &aProject);
    void ResetLabels();
    void ShowPassCountsNote(const QString &aStartedAt);
    // Shows a progress step's message and lets the window process its events.
    void MessageStep(int aPos, TADEMessageData *aMessage, bool aMarking);
    // Redraws the message list and processes pending events, at most every 50 ms.
    void KeepAlive();

    std::array<TPassRow, psCount> fPasses;
    std::array<QLabel *, rsCount> fResults{};
    std::array<QLabel *, lrCount> fLastRun{};
    QLabel *fPassCountsNote = nullptr;
    QPushButton *fStart = nullptr;
    QPushButton *fShowDuplicatesButton = nullptr;
    QPushButton *fDubOverviewButton = nullptr;
    std::function<void()> fShowDuplicates;
    std::function<void()> fDubOverview;

    bool fTaskStarted = false;
    // A cancel answered before the search polls the project's flag (the search
    // clears that flag when it starts).
    bool fCancelRequested = false;
    TKeptChoices fPassChoices;
    QElapsedTimer fDurationStart;
    QElapsedTimer fKeepAlive;
    qint64 fKeepAliveMs = 50;
};
