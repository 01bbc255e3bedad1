/*
 * A modal question with two radio buttons, keep (checked at start) and delete, and an Ok/Abbruch
 * button box wired to accept and reject. After the dialog ran, the caller reads DeleteChosen,
 * which reports only the delete button's state.
 */
#include "search/ovrride_dub_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TOvrrideDubDlg::TOvrrideDubDlg(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Abfrage"));
    // The program's own dialogs share the main window's form colour.
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
    setPalette(background);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *text =
        new QLabel(QStringLiteral("Achtung!\n\nEs sind schon Dubletteninformationen aus einem vorherigen "
                                  "Abgleich \nvorhanden.\n\nWie möchten Sie vorgehen?"),
                   this);
    layout->addWidget(text);
    fKeep = new QRadioButton(QStringLiteral("Vorhandene Informationen verwenden und nicht löschen"), this);
    // The object names let each choice be found with findChild.
    fKeep->setObjectName(QStringLiteral("rbKeepDublicates"));
    fKeep->setChecked(true);
    fDelete = new QRadioButton(QStringLiteral("Vorhandene Informationen sollen gelöscht werden"), this);
    fDelete->setObjectName(QStringLiteral("rbDelDublicates"));
    layout->addWidget(fKeep);
    layout->addWidget(fDelete);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    // Ok is the default button, so Enter accepts whichever choice is marked; because keep starts
    // checked, pressing Enter at once keeps the earlier marks.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Both radio buttons have the dialog as parent, so Qt's default auto-exclusive behaviour lets only
// one be checked; false therefore means keep.
bool TOvrrideDubDlg::DeleteChosen() const {
    return fDelete->isChecked();
}
