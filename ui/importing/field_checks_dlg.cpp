#include "importing/field_checks_dlg.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "shell/services.h"
#include "streams/ade_base.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TFieldChecksDlg::TFieldChecksDlg(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Feldkorrekturen durchführen"));
    cbImportTable = new QComboBox(this);
    auto *pages = new QTabWidget(this);
    auto *counting = new QWidget(pages);
    lbAvailableFields = new QListWidget(counting);
    lbSelectedFields = new QListWidget(counting);
    gridResult = new QTableView(counting);
    auto *grid = new QGridLayout(counting);
    grid->addWidget(new QLabel(QStringLiteral("Verfügbare Felder"), counting), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Zählung üer diese Felder"), counting), 0, 2);
    grid->addWidget(lbAvailableFields, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(new QPushButton(QStringLiteral("->"), counting));
    moves->addWidget(new QPushButton(QStringLiteral("<-"), counting));
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(lbSelectedFields, 1, 2);
    grid->addWidget(new QPushButton(QStringLiteral("Zählung durchführen"), counting), 2, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Auswertungsergebnis"), counting), 3, 0, 1, 3);
    grid->addWidget(gridResult, 4, 0, 1, 3);
    pages->addTab(counting, QStringLiteral("Zählstatisken"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Verfügbare Importe:"), this));
    top->addWidget(cbImportTable, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages, 1);
    resize(844, 692);
}

bool TFieldChecksDlg::RunChecks(TDedupDatabase *aProject, UiServices &aServices) {
    if (!aProject || !aProject->Connected())
        throw EADEError(QStringLiteral("Es wurde kein Projekt ausgewählt bzw. erstellt!"));
    const std::unique_ptr<TSQLiteMemDataset> imports =
        aProject->RunQuery(QStringLiteral("SELECT * FROM IMPORTS ORDER BY IMPID"));
    {
        const QSignalBlocker quiet(cbImportTable);
        cbImportTable->clear();
        for (imports->First(); !imports->Eof(); imports->Next())
            cbImportTable->addItem(TDedupDatabase::ImportNameFromDescription(
                                       imports->FieldByName(QStringLiteral("IMPFILENAME")).AsString()),
                                   imports->FieldByName(QStringLiteral("IMPID")).AsInteger());
        if (cbImportTable->count() < 2) {
            cbImportTable->setEnabled(false);
            cbImportTable->setCurrentIndex(0);
        } else {
            cbImportTable->insertItem(0, QStringLiteral("(Alle Importe exportieren)"));
            cbImportTable->setCurrentIndex(0);
            cbImportTable->setEnabled(true);
        }
    }
    return aServices.ExecDialog(*this) == QDialog::Accepted;
}
