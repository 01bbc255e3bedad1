/*
 * Edits a server connection as four fields. SetOptions picks the values out of a "key=value;"
 * string, GetOptions writes them back in a fixed form, and EditSQLServerConnection runs the dialog
 * between the two calls.
 */
#include "dialogs/sql_server_config_dlg.h"

#include "dialogs/ok_abbrechen_buttons.h"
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
    auto value = [&](const char *aName) {
        // Items are split at ';'. The key before the first '=' is trimmed and compared to aName
        // without regard to case, and the first match wins. Example: "Source=host1;ID=user1" fills
        // the server with "host1".
        for (const QString &item : aConnectionString.split(u';')) {
            const qsizetype eq = item.indexOf(u'=');
            // eq > 0 skips items without '=' and items with an empty key. A missing key yields an
            // empty text.
            if (eq > 0 && item.left(eq).trimmed().compare(QLatin1String(aName), Qt::CaseInsensitive) == 0)
                return item.mid(eq + 1);
        }
        return QString();
    };
    editServername->setText(value("Source"));
    editUsername->setText(value("ID"));
    editPassword->setText(value("Password"));
    editDatabase->setText(value("Catalog"));
}

QString TSQLServerConfigDlg::GetOptions() const {
    // The four keys are always written in this order with a trailing ';'. Keys of the input that
    // the dialog does not know are not carried over.
    return QStringLiteral("Source=%1;ID=%2;Password=%3;Catalog=%4;")
        .arg(editServername->text(), editUsername->text(), editPassword->text(), editDatabase->text());
}

QString EditSQLServerConnection(QWidget *aOwner, UiServices &aServices, const QString &aConnectionString) {
    TSQLServerConfigDlg dialog(aOwner);
    dialog.SetOptions(aConnectionString);
    if (aServices.ExecDialog(dialog) != QDialog::Accepted)
        return QString();
    return dialog.GetOptions();
}
