/*
 * Creates a button box owned by aDialog. Its accept button is the default, so Enter presses it.
 * Both buttons are wired to the dialog's accept and reject.
 */
#include "common/ok_cancel_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox *OkCancelButtons(QDialog &aDialog) {
    // The box is only parented here; the caller still has to put it into a layout.
    auto *buttons = new QDialogButtonBox(&aDialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &aDialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &aDialog, &QDialog::reject);
    return buttons;
}
