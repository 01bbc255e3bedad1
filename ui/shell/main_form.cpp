/*
 * Builds the main window around the wizard frame, creating the seven pages in wizard order, each
 * constructed with the window, and runs user actions behind the busy check. Exceptions from an
 * action become error dialogs. Messages go through the injected services, and log lines are
 * created or recaptioned and then redrawn.
 */
#include "shell/main_form.h"

#include "messages/ade_message_server.h"
#include "pages/datasource_page.h"
#include "pages/dedup_options_page.h"
#include "pages/dedup_page.h"
#include "pages/export_page.h"
#include "pages/import_files_page.h"
#include "pages/overview_page.h"
#include "pages/welcome_page.h"
#include "project/dedup_database.h"
#include "settings/project_database.h"
#include "settings/vetak_thresholds.h"
#include "shell/wizard_frame.h"
#include "streams/descriptor_parser.h"

#include <exception>

TMainForm::TMainForm(UiServices &aServices, QWidget *aParent)
    : QMainWindow(aParent), fServices(aServices),
      fExportOptions(std::make_unique<TDescriptorParser>(QString())) {
    setWindowTitle(QStringLiteral("veTAK Dublettenerkennung"));
    fWizard = new TWizardFrame(this);
    setCentralWidget(fWizard);
    fWelcomePage = new TWelcomePage(*this);
    fOverviewPage = new TOverviewPage(*this);
    fImportFilesPage = new TImportFilesPage(*this);
    fDatasourcePage = new TDatasourcePage(*this);
    fDedupOptionsPage = new TDedupOptionsPage(*this);
    fDedupPage = new TDedupPage(*this);
    fExportPage = new TExportPage(*this);
    // AddPage is called in the order welcome, overview, import files, data source, search options,
    // run, export.
    for (TWizardPage *page :
         std::initializer_list<TWizardPage *>{fWelcomePage, fOverviewPage, fImportFilesPage, fDatasourcePage,
                                              fDedupOptionsPage, fDedupPage, fExportPage})
        fWizard->AddPage(page);
}

TMainForm::~TMainForm() = default;

bool TMainForm::RunAction(const std::function<void()> &aAction) {
    // While busy the action is not run and false is returned, the same result as an action that
    // raised.
    if (Busy())
        return false;
    try {
        aAction();
        return true;
    } catch (const std::exception &error) {
        ShowMessageDlg(QString::fromUtf8(error.what()), TMsgDlgType::Error, TMsgDlgButtons::Ok);
    } catch (...) {
        ShowMessageDlg(QStringLiteral("Unbekannter Fehler"), TMsgDlgType::Error, TMsgDlgButtons::Ok);
    }
    return false;
}

TModalResult TMainForm::ShowMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons) {
    return fServices.MessageDialog(this, aText, aType, aButtons);
}

TADEMessageData *TMainForm::AddLogMessage(const QString &aText, TADEMessageData *aLine) {
    // A null aLine starts a new log entry in the starting state; otherwise only the existing
    // entry's caption changes and the same pointer comes back.
    if (!aLine)
        aLine = AddMessage(aText, 0, TADEMessageState::msStarting);
    else
        aLine->SetCaption(aText);
    RefreshMessages();
    return aLine;
}

void TMainForm::RefreshMessages() {}

void TMainForm::UpdatePageButtons(TWizardPageId) {}

void TMainForm::LoadFieldAliases(bool) {}

void TMainForm::SetDedupDatabase(std::unique_ptr<TDedupDatabase> aProject) {
    fDBDedup = std::move(aProject);
}
