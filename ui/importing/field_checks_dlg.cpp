/*
 * Builds a dialog with an import chooser above one tab that holds two field lists with move
 * buttons between them, a count button and a result grid. It then fills the chooser from the
 * IMPORTS table of an open project and shows the dialog modally. The constructor only lays out
 * widgets, so the chooser stays empty until RunChecks is called. Each import entry carries its
 * IMPID as item data.
 */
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
    auto *available = new QLabel(QStringLiteral("Verfügbare Felder"), counting);
    // The list takes its accessible name from the label text, so a screen reader announces the
    // words shown above it.
    lbAvailableFields->setAccessibleName(available->text());
    auto *selected = new QLabel(QStringLiteral("Zählung üer diese Felder"), counting);
    lbSelectedFields->setAccessibleName(QStringLiteral("Felder der Zählung"));
    grid->addWidget(available, 0, 0);
    grid->addWidget(selected, 0, 2);
    grid->addWidget(lbAvailableFields, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    auto *add = new QPushButton(QStringLiteral("->"), counting);
    add->setAccessibleName(QStringLiteral("Feld zur Zählung hinzufügen"));
    auto *remove = new QPushButton(QStringLiteral("<-"), counting);
    remove->setAccessibleName(QStringLiteral("Feld aus der Zählung entfernen"));
    moves->addWidget(add);
    moves->addWidget(remove);
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(lbSelectedFields, 1, 2);
    auto *count = new QPushButton(QStringLiteral("Zählung durchführen"), counting);
    grid->addWidget(count, 2, 2, Qt::AlignRight);
    auto *result = new QLabel(QStringLiteral("Auswertungsergebnis"), counting);
    gridResult->setAccessibleName(result->text());
    // With Tab navigation inside the table off, Tab leaves the result grid instead of walking its
    // cells.
    gridResult->setTabKeyNavigation(false);
    grid->addWidget(result, 3, 0, 1, 3);
    grid->addWidget(gridResult, 4, 0, 1, 3);
    // Tab in the order of reading: the lists with the buttons between them, then the result.
    QWidget *previous = nullptr;
    for (QWidget *control : std::initializer_list<QWidget *>{lbAvailableFields, add, remove, lbSelectedFields,
                                                             count, gridResult}) {
        // The first control has no predecessor and only starts the chain; each later one is placed
        // after the one before it.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    pages->addTab(counting, QStringLiteral("Zählstatisken"));
    auto *top = new QHBoxLayout;
    auto *imports = new QLabel(QStringLiteral("Verfügbare Importe:"), this);
    imports->setBuddy(cbImportTable);
    top->addWidget(imports);
    top->addWidget(cbImportTable, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages, 1);
    resize(844, 692);
}

bool TFieldChecksDlg::RunChecks(TDedupDatabase *aProject, UiServices &aServices) {
    // A null project and one that is not connected are both refused before any query runs.
    if (!aProject || !aProject->Connected())
        throw EADEError(QStringLiteral("Es wurde kein Projekt ausgewählt bzw. erstellt!"));
    const std::unique_ptr<TSQLiteMemDataset> imports =
        aProject->RunQuery(QStringLiteral("SELECT * FROM IMPORTS ORDER BY IMPID"));
    {
        // The blocker keeps clear, addItem and insertItem from emitting index-change signals while
        // the list is rebuilt; it is released at the closing brace, before the dialog is shown.
        const QSignalBlocker quiet(cbImportTable);
        cbImportTable->clear();
        // Rows come in IMPID order; the text is the import name derived from the stored
        // IMPFILENAME, and the item data is the IMPID.
        for (imports->First(); !imports->Eof(); imports->Next())
            cbImportTable->addItem(TDedupDatabase::ImportNameFromDescription(
                                       imports->FieldByName(QStringLiteral("IMPFILENAME")).AsString()),
                                   imports->FieldByName(QStringLiteral("IMPID")).AsInteger());
        // With zero or one import the box is disabled. With two or more, an entry without item
        // data is put first and selected, e.g. imports 3 and 5 give three entries with that entry
        // at index 0.
        if (cbImportTable->count() < 2) {
            cbImportTable->setEnabled(false);
            cbImportTable->setCurrentIndex(0);
        } else {
            cbImportTable->insertItem(0, QStringLiteral("(Alle Importe exportieren)"));
            cbImportTable->setCurrentIndex(0);
            cbImportTable->setEnabled(true);
        }
    }
    // ExecDialog's result is compared with QDialog::Accepted, so any other way of closing gives
    // false.
    return aServices.ExecDialog(*this) == QDialog::Accepted;
}
