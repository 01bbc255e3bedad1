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
    // The page as a start-up that cannot go on shows it: why, above the rest.
    void ShowStartupProblem(const QString &aText);

private:
    void LinkClicked(const QUrl &aLink);

    TWelcomeBrowser *fBrowser = nullptr;
};
