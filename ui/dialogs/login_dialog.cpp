/*
 * Builds the database login dialog: a user name edit and a masked password edit, with OK and
 * Cancel buttons. The caller sets the caption and the user, runs the dialog, and reads User and
 * Password only after it is accepted.
 */
#include "dialogs/login_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLoginDialog::TLoginDialog(QWidget *aParent)
    : QDialog(aParent), fUser(new QLineEdit(this)), fPassword(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Datenbankanmeldung"));
    fUser->setObjectName(QStringLiteral("editUser"));
    fPassword->setObjectName(QStringLiteral("editPassword"));
    fPassword->setEchoMode(QLineEdit::Password);
    fUser->setMinimumWidth(220);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Benutzername:"), fUser);
    form->addRow(QStringLiteral("Passwort:"), fPassword);

    auto *buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter in either edit accepts the dialog.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString TLoginDialog::User() const {
    return fUser->text();
}

void TLoginDialog::SetUser(const QString &aUser) {
    fUser->setText(aUser);
    // With the user known, the password is what is left to type.
    if (!aUser.isEmpty())
        fPassword->setFocus();
}

QString TLoginDialog::Password() const {
    return fPassword->text();
}
