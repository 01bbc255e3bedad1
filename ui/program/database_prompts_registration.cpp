/*
 * Installs three callbacks for the database layer: a login prompt, a connection-string prompt and
 * a wait-dialog factory. Each one builds its dialog over the currently active window, and the two
 * prompts run their dialogs through the shared services object.
 */
#include "program/database_prompts_registration.h"

#include "common/database_wait_dialog.h"
#include "database/ado_database.h"
#include "database/database_prompts.h"
#include "shell/services.h"
#include "sources/connection_string_dialog.h"
#include "sources/login_dialog.h"

#include <QApplication>

void RegisterDatabasePrompts(UiServices &aServices) {
    // aUser and aPassword are overwritten only when the dialog is accepted. On cancel, both keep
    // the values passed in and false is returned.
    SetLoginPrompt([&aServices](const QString &aCaption, QString &aUser, QString &aPassword) {
        TLoginDialog dialog(QApplication::activeWindow());
        dialog.SetCaption(aCaption);
        dialog.SetUser(aUser);
        if (aServices.ExecDialog(dialog) != QDialog::Accepted)
            return false;
        aUser = dialog.User();
        aPassword = dialog.Password();
        return true;
    });
    SetConnectionStringPrompt([&aServices](const QString &aInitial) {
        TConnectionStringDialog dialog(QApplication::activeWindow());
        dialog.SetDrivers(InstalledOdbcDrivers());
        dialog.SetConnectionString(aInitial);
        // A cancelled dialog yields an empty string.
        return aServices.ExecDialog(dialog) == QDialog::Accepted ? dialog.ConnectionString() : QString();
    });
    // Each wait session is parented to whatever window is active at the moment the database asks
    // for one.
    SetWaitDialogFactory([] { return std::make_unique<TDatabaseWaitSession>(QApplication::activeWindow()); });
}
