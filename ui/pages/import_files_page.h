#pragma once

#include "shell/wizard_page.h"

class TImportFilesPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TImportFilesPage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Loads the rows of the import selected in the imports grid.
    void ImportsAfterScroll();
    // Rows of an import are loaded (fImportedData exists).
    bool HasImportedData() const;
};
