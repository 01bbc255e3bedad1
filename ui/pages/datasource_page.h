#pragma once

#include "shell/wizard_page.h"

class TDatasourcePage : public TWizardPage {
    Q_OBJECT

public:
    explicit TDatasourcePage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Frees the preview and its data; Next of this page follows.
    void ClearPreview();
    // Source part of ResetSourceAndProgress: header box, file name, table.
    void ResetSource();
    // A preview is shown (fPreviewData exists).
    bool HasPreview() const;
};
