#include "dialogs/database_prompts_registration.h"

#include "database/ado_database.h"
#include "database/database_prompts.h"
#include "dialogs/connection_string_dialog.h"
#include "dialogs/database_wait_dialog.h"
#include "dialogs/login_dialog.h"

#include <QApplication>

void RegisterDatabasePrompts() {
    SetLoginPrompt([](const QString &aCaption, QString &aUser, QString &aPassword) {
        TLoginDialog dialog(QApplication::activeWindow());
        dialog.SetCaption(aCaption);
        dialog.SetUser(aUser);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        aUser = dialog.User();
        aPassword = dialog.Password();
        return true;
    });
    SetConnectionStringPrompt([](const QString &aInitial) {
        TConnectionStringDialog dialog(QApplication::activeWindow());
        dialog.SetDrivers(InstalledOdbcDrivers());
        dialog.SetConnectionString(aInitial);
        return dialog.exec() == QDialog::Accepted ? dialog.ConnectionString() : QString();
    });
    SetWaitDialogFactory([] { return std::make_unique<TDatabaseWaitSession>(QApplication::activeWindow()); });
}
