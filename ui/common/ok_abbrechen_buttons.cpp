/*
 * Builds the OK/Abbrechen row through OkCancelButtons, which supplies the default button and the
 * accept/reject wiring, and then relabels the accept button.
 */
#include "common/ok_abbrechen_buttons.h"

#include "common/ok_cancel_buttons.h"

#include <QAbstractButton>
#include <QDialogButtonBox>

QDialogButtonBox *OkAbbrechenButtons(QDialog &aDialog) {
    QDialogButtonBox *buttons = OkCancelButtons(aDialog);
    for (QAbstractButton *button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            button->setText(QStringLiteral("Ok"));
    return buttons;
}
