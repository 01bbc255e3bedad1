#pragma once

#include "shell/wizard_page.h"

class TWelcomeBrowser;

class TWelcomePage : public TWizardPage {
    Q_OBJECT

public:
    explicit TWelcomePage(TUiHost &aHost, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    TWelcomeBrowser &Browser() const { return *fBrowser; }
    // The page's text with its one placeholder filled.
    static QString WelcomeHtml(const QString &aPlaceholder);

private:
    void LinkClicked(const QUrl &aLink);

    TWelcomeBrowser *fBrowser = nullptr;
};
