/*
 * The question ImportClicked asks when the project already has imports: replace or append, and an
 * append priority. The caller reads rbAdd and editPrio directly after exec. PriorityFromText
 * checks priority text from this dialog as well as from the page.
 */
#include "sources/import_config_dlg.h"

#include "common/ok_abbrechen_buttons.h"
#include "streams/ade_base.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TImportConfigDlg::TImportConfigDlg(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Import"));
    auto *group = new QGroupBox(
        QStringLiteral(" Es wurden zuvor schon Daten importiert. Wie möchten Sie weiter vorgehen? "), this);
    rbOverride = new QRadioButton(QStringLiteral("Bestehende Daten sollen gelöscht werden"), group);
    rbAdd = new QRadioButton(QStringLiteral("Neue Daten an die bestehenden Daten anfügen"), group);
    // Append starts checked. The toggled connection comes after this, so the field keeps its
    // default enabled state, which matches.
    rbAdd->setChecked(true);
    editPrio = new QLineEdit(QStringLiteral("2"), group);
    // The validator still lets partial input such as an empty field through, so PriorityFromText
    // checks the same 1 to 98 range again.
    editPrio->setValidator(new QIntValidator(1, 98, editPrio));
    editPrio->setMaximumWidth(60);
    auto *prioRow = new QHBoxLayout;
    auto *prioLabel = new QLabel(QStringLiteral("mit der Priorität"), group);
    prioLabel->setBuddy(editPrio);
    prioRow->addWidget(prioLabel);
    prioRow->addWidget(editPrio);
    prioRow->addWidget(
        new QLabel(QStringLiteral("(Daten mit Prio 1 werden nicht in sich dedupliziert)"), group));
    prioRow->addStretch();
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(rbOverride);
    groupLayout->addWidget(rbAdd);
    groupLayout->addLayout(prioRow);
    // Replacing takes the priority of the page; only an append asks for one.
    connect(rbAdd, &QRadioButton::toggled, editPrio, &QLineEdit::setEnabled);

    QDialogButtonBox *buttons = OkAbbrechenButtons(*this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumSize(496, 157);
}

int TImportConfigDlg::PriorityFromText(const QString &aText) {
    bool ok = false;
    // Trimmed first, so " 5 " gives 5, while "0", "99" or "abc" throw.
    const int prio = aText.trimmed().toInt(&ok);
    if (!ok || prio < 1 || prio > 98)
        throw EADEError(QStringLiteral("Die Priorität muss eine ganze Zahl von 1 bis 98 sein."));
    return prio;
}
