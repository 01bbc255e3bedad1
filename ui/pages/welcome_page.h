/*
 * Declares the first wizard page, which supplies only a title and a subtitle.
 */
#pragma once

#include "shell/wizard_page.h"

class TWelcomePage : public TWizardPage {
    Q_OBJECT

public:
    explicit TWelcomePage(TMainForm &aMain, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;
};
