#include "shell/wizard_page.h"

TWizardPage::TWizardPage(TMainForm &aMain, TWizardPageId aId, QWidget *aParent)
    : QWidget(aParent), fMain(aMain), fId(aId) {}
