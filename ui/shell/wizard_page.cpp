/*
 * Only stores the host and the id the frame finds pages by.
 */
#include "shell/wizard_page.h"

TWizardPage::TWizardPage(TUiHost &aHost, TWizardPageId aId, QWidget *aParent)
    : QWidget(aParent), fHost(aHost), fId(aId) {}
