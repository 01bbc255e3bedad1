/*
 * Tests the database prompt dialogs and their registration under one shared test environment. The
 * connection string dialog must parse and rebuild ODBC strings without losing unknown keys or
 * braced passwords. The server dialog must carry awkward passwords through its options string to a
 * real MariaDB login. The wait dialog must appear only after its delay and cancel its session, and
 * registration must set every global prompt hook. Most tests save a screenshot of the dialog they
 * show.
 */
#include "common/database_wait_dialog.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"
#include "database/mysql_database.h"
#include "database_fixture.h"
#include "program/database_prompts_registration.h"
#include "shell/services.h"
#include "sources/connection_string_dialog.h"
#include "sources/login_dialog.h"
#include "sources/sql_server_config_dlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "ui_test_environment.h"

#include <gtest/gtest.h>

namespace {

// The QApplication comes from the shared test main; the folders are the test's own.
void App() {
    // Static, so the environment is made once by the first test and lives for the rest of the run.
    static UiTestEnvironment environment;
}

// A picture of the dialog for a person to look at (build/artefacts/screenshots).
void Screenshot(QWidget &aWidget, const QString &aName) {
    const QString dir = ScreenshotFolder();
    // Sized, shown and given a round of events before the grab, so the picture shows the whole
    // painted dialog.
    aWidget.adjustSize();
    aWidget.show();
    QApplication::processEvents();
    aWidget.grab().save(dir + u'/' + aName + QStringLiteral(".png"));
}

class DatabasePromptsTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
};

TEST_F(DatabasePromptsTest, ConnectionStringDialogKeepsWhatItDoesNotKnow) {
    TConnectionStringDialog dialog;
    dialog.SetDrivers({QStringLiteral("MariaDB Unicode"), QStringLiteral("MDBTools")});
    // The password is braced, with its inner closing brace doubled: {ge;heim}};x} reads as
    // ge;heim};x. OPTION and SSLMODE have no field in the dialog, yet the rebuilt string keeps
    // them.
    dialog.SetConnectionString(
        QStringLiteral("Driver={MariaDB Unicode};Server=db1;Port=3307;Database=kunden;UID=reader;"
                       "PWD={ge;heim}};x};OPTION=3;SSLMODE=DISABLED"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("editServer"))->text(), QStringLiteral("db1"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("editPassword"))->text(),
              QStringLiteral("ge;heim};x"));
    EXPECT_EQ(dialog.ConnectionString(),
              QStringLiteral("Driver={MariaDB Unicode};Server=db1;Port=3307;Database=kunden;UID=reader;"
                             "PWD={ge;heim}};x};OPTION=3;SSLMODE=DISABLED"));
    Screenshot(dialog, QStringLiteral("connection_string_dialog"));

    // Empty fields leave their keys out.
    dialog.SetConnectionString(QStringLiteral("Driver={MDBTools};DBQ=/daten/kunden.mdb"));
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("Driver={MDBTools};DBQ=/daten/kunden.mdb"));
}

TEST_F(DatabasePromptsTest, ServerDialogPasswordReachesTheServerWhole) {
    const std::optional<TestServer> server = FindTestServer();
    // Skips the test when no server is configured.
    VETAK_REQUIRE(server, "no test MariaDB server (VETAK_TEST_MYSQL_HOST)");
    auto admin = CreateMySQLDatabase(MySQLDescription(*server));
    ASSERT_TRUE(admin);
    const QString user = QStringLiteral("dbprompt_pw");
    const QString host = QStringLiteral("%1:%2").arg(server->Host).arg(server->Port);
    // A catalogue every user may open.
    const QString catalog = QStringLiteral("information_schema");
    // Each password tries to break the options string with separators, a text that looks like a
    // catalogue key, quotes, braces, or a single letter.
    for (const char *raw : {"ab;cd", "ge heim;Catalog=mysql", "\"ge\"heim'", "{x}", "e"}) {
        const QString password = QString::fromUtf8(raw);
        CreateTestUser(*admin, server->Host, user, password);
        TSQLServerConfigDlg dialog;
        dialog.editServername->setText(host);
        dialog.editUsername->setText(user);
        dialog.editPassword->setText(password);
        dialog.editDatabase->setText(catalog);
        // The options string is the only thing carried on to the next dialog and to the
        // connection.
        const QString options = dialog.GetOptions();
        // Nothing of the password is left in what the connection box shows.
        EXPECT_EQ(RemovePassword(options),
                  QStringLiteral("Source=%1;ID=%2;Catalog=%3").arg(host, user, catalog))
            << raw;
        // A fresh dialog parses the string back into the same fields.
        TSQLServerConfigDlg again;
        again.SetOptions(options);
        EXPECT_EQ(again.editPassword->text(), password) << raw;
        EXPECT_EQ(again.editDatabase->text(), catalog) << raw;

        auto db = CreateMySQLDatabase(options);
        ASSERT_TRUE(db) << raw;
        // Shows that the login used this user and password.
        EXPECT_TRUE(FirstValue(*db, QStringLiteral("SELECT CURRENT_USER()")).startsWith(user + u'@')) << raw;
        EXPECT_EQ(db->Databasename(), catalog) << raw;
    }
    // Drops the user the loop created.
    admin->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(user, server->Host));
}

TEST_F(DatabasePromptsTest, LoginDialogAnswersUserAndPassword) {
    TLoginDialog dialog;
    dialog.SetUser(QStringLiteral("reader"));
    dialog.findChild<QLineEdit *>(QStringLiteral("editPassword"))->setText(QStringLiteral("ge heim"));
    EXPECT_EQ(dialog.User(), QStringLiteral("reader"));
    EXPECT_EQ(dialog.Password(), QStringLiteral("ge heim"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Datenbankanmeldung"));
    Screenshot(dialog, QStringLiteral("login_dialog"));
}

TEST_F(DatabasePromptsTest, WaitDialogAppearsLateIsModalAndCancels) {
    // Started before the session's own clock: never behind it.
    QElapsedTimer clock;
    clock.start();
    // Constructing the session starts its delay; Idle must stay false on every call until the
    // dialog exists.
    auto session = std::make_unique<TDatabaseWaitSession>();
    // The statement's idle calls until the dialog is up, which is not before its delay.
    while (session->Dialog() == nullptr)
        ASSERT_FALSE(session->Idle());
    // Because this clock started first, its elapsed time is at least the session's.
    EXPECT_GE(clock.elapsed(), TDatabaseWaitSession::kDelayMs);
    EXPECT_FALSE(session->Idle());
    TDatabaseWaitDialog *dialog = session->Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    Screenshot(*dialog, QStringLiteral("database_wait_dialog"));

    // Cancelling makes the next Idle call report true.
    dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    EXPECT_TRUE(session->Idle());
    // The guarded pointer turns null once the dialog is deleted, which has to happen together with
    // the session.
    QPointer<TDatabaseWaitDialog> watch(dialog);
    session.reset();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(DatabasePromptsTest, RegistrationSetsEveryHook) {
    // The hooks are cleared first, so the checks below prove that registration set them.
    SetLoginPrompt({});
    SetWaitDialogFactory({});
    UiServices services; // the real dialogs, answered by the timers below
    RegisterDatabasePrompts(services);
    EXPECT_TRUE(LoginPrompt());
    EXPECT_TRUE(WaitDialogFactory());

    // The registered login prompt shows the dialog and passes a cancel on.
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QString user = QStringLiteral("reader"), password;
    EXPECT_FALSE(LoginPrompt()(QStringLiteral("Datenbankanmeldung"), user, password));

    // The timer fires 50 ms later inside the modal dialog's own event loop and accepts the dialog.
    // The accepted connection string dialog then answers the string it was given, unchanged.
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    EXPECT_EQ(PromptADOConnectionString(QStringLiteral("Driver={MDBTools};DBQ=/a.mdb")),
              QStringLiteral("Driver={MDBTools};DBQ=/a.mdb"));
    // Resets the global hooks so that later tests do not show real dialogs.
    SetLoginPrompt({});
    SetWaitDialogFactory({});
    SetConnectionStringPrompt({});
}

} // namespace
