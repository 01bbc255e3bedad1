/*
 * Builds the database login form: a line edit for the user name and a masked one for the password,
 * stacked above OK and Cancel buttons. The title can be replaced through SetCaption, and callers
 * read User and Password back once the dialog has closed.
 */
#include "sources/login_dialog.h"

#include "common/ok_cancel_buttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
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

    // Passing this installs the layout on the dialog, and the form added below becomes its child
    // layout.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(*this));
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
