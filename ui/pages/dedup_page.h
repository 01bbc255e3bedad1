#pragma once

#include "shell/wizard_page.h"

class TDedupPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TDedupPage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Progress part of ResetSourceAndProgress: pass labels and bars, counts, times.
    void ResetProgress();
    // Shows the last run's results from the project state.
    void RestoreLastRun();
    // The start button of the search is enabled (no search runs).
    bool CanStart() const;
};
