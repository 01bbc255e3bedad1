/*
 * Lists the tables of a database source so one can be picked. ShowDialog fills the list anew,
 * preselects the given table and runs the dialog through UiServices. When the dialog is accepted,
 * it hands back the entry that is current at that moment.
 */
#include "sources/select_tables_dlg.h"

#include "shell/services.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectTables::TSelectTables(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Verfügbare Adressprüfungen"));
    lbTables = new QListWidget(this);
    lbTables->setAccessibleName(QStringLiteral("Verfügbare Tabellen"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *take = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    take->setDefault(true);
    buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click closes the dialog as accepted, just like the default button.
    connect(lbTables, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbTables);
    layout->addWidget(buttons);
    resize(642, 266);
}

bool TSelectTables::ShowDialog(UiServices &aServices, const QStringList &aTables, QString &aSelectedTable) {
    // Clearing first keeps repeated calls from piling up entries from earlier lists.
    lbTables->clear();
    lbTables->addItems(aTables);
    if (!aSelectedTable.isEmpty()) {
        // MatchFixedString compares whole texts without regard to case, so "orders" finds
        // "Orders"; among duplicates, the first one is chosen.
        const auto found = lbTables->findItems(aSelectedTable, Qt::MatchFixedString);
        if (!found.isEmpty())
            lbTables->setCurrentItem(found.first());
    }
    // Accepting with no current item, for example on an empty list, returns false and leaves
    // aSelectedTable as it was.
    if (aServices.ExecDialog(*this) != QDialog::Accepted || !lbTables->currentItem())
        return false;
    aSelectedTable = lbTables->currentItem()->text();
    return true;
}
