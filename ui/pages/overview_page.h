#pragma once

#include "shell/wizard_page.h"

class TOverviewPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TOverviewPage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Follows the current row of the projects grid: opens its project.
    void ProjectsAfterScroll();
    // Reloads the open project's imports overview.
    void LoadImportOverview();
    // Delete, remove, rename and copy follow whether the projects list has a current row.
    void SetProjectButtonsEnabled(bool aEnabled);
};
