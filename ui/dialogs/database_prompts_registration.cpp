/*
 * Installs three callbacks through which the database code asks the user for input: a login
 * prompt, a connection-string editor filled with the installed ODBC drivers, and a factory for the
 * wait session. Each is parented to whichever window is active when it is called.
 */
#include "dialogs/database_prompts_registration.h"

#include "database/ado_database.h"
#include "database/database_prompts.h"
#include "dialogs/connection_string_dialog.h"
#include "dialogs/database_wait_dialog.h"
#include "dialogs/login_dialog.h"
#include "shell/services.h"

#include <QApplication>

void RegisterDatabasePrompts(UiServices &aServices) {
    // aServices is captured by reference, so the services object must outlive every later login or
    // connection prompt.
    SetLoginPrompt([&aServices](const QString &aCaption, QString &aUser, QString &aPassword) {
        TLoginDialog dialog(QApplication::activeWindow());
        dialog.SetCaption(aCaption);
        dialog.SetUser(aUser);
        // On cancel the prompt returns false and leaves aUser and aPassword as they came in.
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
    SetWaitDialogFactory([] { return std::make_unique<TDatabaseWaitSession>(QApplication::activeWindow()); });
}
