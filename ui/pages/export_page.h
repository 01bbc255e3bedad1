#pragma once

#include "shell/wizard_page.h"

class TExportPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TExportPage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Refreshes the list of imports offered for the export.
    void RefreshImports();
    // Takes the export options saved in the open project's state; called once
    // a project has been opened.
    void LoadExportOptions();
};
