/*
 * Edits four items of a connection string in a form. SetOptions splits the string and fills the
 * edits, and GetOptions joins the edits back with each value quoted. EditSQLServerConnection runs
 * the dialog between these two calls through UiServices.
 */
#include "sources/sql_server_config_dlg.h"

#include "common/ok_abbrechen_buttons.h"
#include "database/connection_string.h"
#include "shell/services.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TSQLServerConfigDlg::TSQLServerConfigDlg(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Datenbankeinstellungen"));
    editServername = new QLineEdit(this);
    editUsername = new QLineEdit(this);
    editPassword = new QLineEdit(this);
    // The password is masked while it is typed, unlike the other three values.
    editPassword->setEchoMode(QLineEdit::Password);
    editDatabase = new QLineEdit(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Servername"), editServername);
    form->addRow(QStringLiteral("Benutzername"), editUsername);
    form->addRow(QStringLiteral("Passwort"), editPassword);
    form->addRow(QStringLiteral("Datenbank"), editDatabase);
    QDialogButtonBox *buttons = OkAbbrechenButtons(*this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumSize(306, 182);
}

void TSQLServerConfigDlg::SetOptions(const QString &aConnectionString) {
    // Any items other than these four are not kept, because GetOptions writes back only Source,
    // ID, Password and Catalog.
    const std::vector<TConnectionItem> items = SplitConnectionString(aConnectionString);
    editServername->setText(ConnectionValue(items, {QStringLiteral("Source")}));
    editUsername->setText(ConnectionValue(items, {QStringLiteral("ID")}));
    editPassword->setText(ConnectionValue(items, {QStringLiteral("Password")}));
    editDatabase->setText(ConnectionValue(items, {QStringLiteral("Catalog")}));
}

// The multi-argument arg replaces all four placeholders in one pass, so a "%2" typed into the
// server name stays as it is.
QString TSQLServerConfigDlg::GetOptions() const {
    // Quoted where needed: a ";" in the password must neither cut it nor
    // leave its rest as an item that is shown in clear text.
    return QStringLiteral("Source=%1;ID=%2;Password=%3;Catalog=%4;")
        .arg(QuotedConnectionValue(editServername->text()), QuotedConnectionValue(editUsername->text()),
             QuotedConnectionValue(editPassword->text()), QuotedConnectionValue(editDatabase->text()));
}

// The dialog lives on the stack and is destroyed on return. Its parent aOwner only places it on
// screen.
QString EditSQLServerConnection(QWidget *aOwner, UiServices &aServices, const QString &aConnectionString) {
    TSQLServerConfigDlg dialog(aOwner);
    dialog.SetOptions(aConnectionString);
    if (aServices.ExecDialog(dialog) != QDialog::Accepted)
        return QString();
    // The options are read here, while the dialog still exists.
    return dialog.GetOptions();
}
