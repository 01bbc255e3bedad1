#pragma once

#include "shell/wizard_page.h"

class TDedupOptionsPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TDedupOptionsPage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Fills the matrix choice from the threshold matrices.
    void FillMatrixChoice();
    // Restores mode, precision and the run page's passes from the open project's
    // state; called once a project has been opened.
    void LoadDedupOptions();
};
