/*
 * Shows duplicate pairs in a dialog, one grid row per pair, with K__ columns for the first address
 * and D__ columns for the second. The pairs come from a query function passed to SetDatabase.
 * RefreshPairs runs it again and keeps hidden columns and the current pair across the new dataset.
 * A row is shown when it passes the grid's column filters and FilterRecord, which tests the pair's
 * similarity against the 100% box and the comparison set with Anwenden. ShowDetails opens the
 * comparison dialog and refreshes afterwards.
 */
#include "review/dub_viewer.h"

#include "common/data_grid.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "review/show_details_dlg.h"
#include "shell/host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

using SQLite3Datasets::TField;

TDubViewer::TDubViewer(TUiHost &aHost, QWidget *aParent) : QDialog(aParent), fHost(aHost) {
    setWindowTitle(QStringLiteral("Prüfungsergebnis ansehen"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    fDisable100 = new QCheckBox(QStringLiteral("100% - Dubletten ausblenden"), this);
    top->addWidget(fDisable100);
    top->addSpacing(20);
    auto *similarity = new QLabel(QStringLiteral("Ähnlichkeit filtern:"), this);
    top->addWidget(similarity);
    fFilter = new QComboBox(this);
    similarity->setBuddy(fFilter);
    fFilter->addItems({QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")});
    top->addWidget(fFilter);
    fFilterValue = new QSpinBox(this);
    // The similarity limit is in percent, from 80 to 100, starting at 95.
    fFilterValue->setRange(80, 100);
    fFilterValue->setValue(95);
    fFilterValue->setAccessibleName(QStringLiteral("Ähnlichkeit in Prozent"));
    top->addWidget(fFilterValue);
    top->addWidget(new QLabel(QStringLiteral("%"), this));
    fApply = new QPushButton(QStringLiteral("Anwenden"), this);
    fRemove = new QPushButton(QStringLiteral("Filter entfernen"), this);
    // fRemove's enabled state serves as the flag that the similarity comparison is in force:
    // FilterRecord reads it, Anwenden sets it and Filter entfernen clears it.
    fRemove->setEnabled(false);
    top->addWidget(fApply);
    top->addWidget(fRemove);
    top->addStretch(1);
    layout->addLayout(top);

    fGrid = new TDataGrid(this);
    fGrid->verticalHeader()->setVisible(true); // row numbers
    fGrid->SetFilterRowVisible(true);
    fGrid->SetRecordFilter(
        [this](const SQLite3Datasets::TMemDataset &, int aRecord) { return FilterRecord(aRecord); });
    fGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    fGrid->setAccessibleName(QStringLiteral("Dubletten"));
    // Both addresses of a pair have a column of each heading.
    fGrid->SetColumnName([this](int aColumn) {
        if (!fPairs)
            return QString();
        const TField *field = fPairs->ColumnField(aColumn);
        const QString heading = fPairs->headerData(aColumn, Qt::Horizontal).toString().trimmed();
        // Example: a K__ field headed "Name" is listed as "Name (Adresse 1)" and its D__ twin as
        // "Name (Adresse 2)"; other fields keep the bare heading.
        if (field && field->FieldName().startsWith(QStringLiteral("K__")))
            return heading + QStringLiteral(" (Adresse 1)");
        if (field && field->FieldName().startsWith(QStringLiteral("D__")))
            return heading + QStringLiteral(" (Adresse 2)");
        return heading;
    });
    layout->addWidget(fGrid, 1);

    auto *bottom = new QHBoxLayout;
    auto *details = new QPushButton(QStringLiteral("Dublette ansehen"), this);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    bottom->addWidget(details);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    fPopup = new QMenu(this);
    QAction *showDetails = fPopup->addAction(QStringLiteral("Vergleichsergebnis anzeigen"));
    QAction *hideColumn = fPopup->addAction(QStringLiteral("Spalte ausblenden"));
    QAction *showAll = fPopup->addAction(QStringLiteral("Alle Spalten anzeigen"));

    // run wraps an action so it goes through the host's RunAction; each connection gets its own
    // copy of the action.
    const auto run = [this](auto aAction) { return [this, aAction] { fHost.RunAction(aAction); }; };
    connect(fApply, &QPushButton::clicked, this, run([this] {
                // Without pairs, Anwenden leaves the comparison off.
                if (!fPairs)
                    return;
                fRemove->setEnabled(true);
                Refilter();
            }));
    connect(fRemove, &QPushButton::clicked, this, run([this] {
                fRemove->setEnabled(false);
                Refilter();
            }));
    connect(fDisable100, &QCheckBox::toggled, this, run([this] { Refilter(); }));
    connect(details, &QPushButton::clicked, this, run([this] { ShowDetails(); }));
    connect(showDetails, &QAction::triggered, this, run([this] { ShowDetails(); }));
    connect(fGrid, &QTableView::doubleClicked, this, run([this] { ShowDetails(); }));
    // fPopupColumn is the column under the right-click; outside any column columnAt gives -1,
    // which HideColumn ignores.
    connect(hideColumn, &QAction::triggered, this, run([this] { HideColumn(fPopupColumn); }));
    connect(showAll, &QAction::triggered, this, run([this] {
                for (int column = 0; fPairs && column < fPairs->columnCount(); ++column)
                    fGrid->setColumnHidden(column, false);
            }));
    connect(fGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &aPos) {
        fPopupColumn = fGrid->columnAt(aPos.x());
        fPopup->popup(fGrid->viewport()->mapToGlobal(aPos));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // No button may become the default, so Enter is not taken by a push button and reaches
    // keyPressEvent.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    resize(1000, 600);
}

TDubViewer::~TDubViewer() {
    // The grid goes with the dialog, after the dataset it shows would be gone.
    fGrid->SetDataSet(nullptr);
}

void TDubViewer::keyPressEvent(QKeyEvent *aEvent) {
    if (aEvent->key() != Qt::Key_Return && aEvent->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(aEvent);
        return;
    }
    // Here come the Enters that no control took for itself; each does what
    // its control offers, and no other filter than that.
    aEvent->accept();
    QWidget *focus = focusWidget();
    // A focused button is clicked, so Enter acts on it as Space would.
    if (auto *button = qobject_cast<QPushButton *>(focus)) {
        button->click();
    } else if (focus == fFilter || fFilterValue->isAncestorOf(focus)) {
        // The spin box has taken the typed value before it passed the key on.
        fApply->click();
    } else if (focus == fGrid && fGrid->currentIndex().isValid()) {
        fHost.RunAction([this] { ShowDetails(); });
    }
}

void TDubViewer::SetDatabase(TDedupDatabase *aDBDedup, TPairQuery aQuery) {
    fDBDedup = aDBDedup;
    fQuery = std::move(aQuery);
    // A null database or an empty query is only stored; no pairs are loaded and the grid keeps
    // what it showed.
    if (!fDBDedup || !fQuery)
        return;
    // The wait dialog covers the query only while this scope lives.
    TWaitDialogScope wait(*fDBDedup);
    ShowPairs(fQuery());
}

void TDubViewer::RefreshPairs() {
    if (!fDBDedup || !fQuery)
        return;
    QVariant memberID;
    int recNo = 0;
    // The position is kept by the second address's ID, with the record number as the fallback.
    if (fPairs && !fPairs->IsEmpty()) {
        recNo = fPairs->RecNo();
        if (TField *field = fPairs->FindField(QStringLiteral("D__VT_ID_")))
            memberID = field->Value();
    }
    // The grid keeps the filter texts; hidden columns stay here, by column name.
    QSet<QString> hidden;
    for (int column = 0; fPairs && column < fPairs->columnCount(); ++column)
        if (const TField *field = fPairs->ColumnField(column); field && fGrid->isColumnHidden(column))
            hidden.insert(field->FieldName());
    std::unique_ptr<TSQLiteMemDataset> pairs;
    {
        TWaitDialogScope wait(*fDBDedup);
        pairs = fQuery();
    }
    ShowPairs(std::move(pairs));
    // A query that yields null leaves the grid empty, with nothing to restore.
    if (!fPairs)
        return;
    for (int column = 0; column < fPairs->columnCount(); ++column)
        if (const TField *field = fPairs->ColumnField(column); field && hidden.contains(field->FieldName()))
            fGrid->setColumnHidden(column, true);
    if (fPairs->IsEmpty())
        return;
    // Example: row 12 was current and its ID is gone from 8 new rows, so row 8 becomes current;
    // with 0 rows nothing is set.
    if (!memberID.isValid() || !fPairs->Locate(QStringLiteral("D__VT_ID_"), memberID))
        fPairs->SetRecNo(std::clamp(recNo, 1, fPairs->RecordCount()));
}

void TDubViewer::ShowPairs(std::unique_ptr<TSQLiteMemDataset> aPairs) {
    fGrid->SetDataSet(nullptr);
    fPairs = std::move(aPairs);
    if (!fPairs)
        return;
    // The IDs and the first similarity value are hidden; D__VT_SIMVALUE_ stays visible and is the
    // one FilterRecord reads.
    for (const char *hidden : {"K__VT_ID_", "K__VT_SIMVALUE_", "D__VT_ID_"})
        if (TField *field = fPairs->FindField(QLatin1String(hidden)))
            field->SetVisible(false);
    // Declared widths are applied first, and the fixed widths below override them.
    TDedupDatabase::ApplyWidth(fPairs.get());
    // Pool, salutation and house number are narrow columns (in characters; the
    // grid never makes a column narrower than its heading). Phone and e-mail
    // are computed columns without a declared size, which would come as wide
    // as 255 characters and push their neighbours off the screen.
    for (const auto &[name, width] :
         {std::pair{"K__VT_TABLEID_", 3}, std::pair{"D__VT_TABLEID_", 3}, std::pair{"K__VT_SEXCODE_", 5},
          std::pair{"D__VT_SEXCODE_", 5}, std::pair{"K__VT_HNO_", 5}, std::pair{"D__VT_HNO_", 5},
          std::pair{"K__VT_INTPHONE_", 18}, std::pair{"D__VT_INTPHONE_", 18},
          std::pair{"K__VT_INTEMAIL_", 25}, std::pair{"D__VT_INTEMAIL_", 25}})
        if (TField *field = fPairs->FindField(QLatin1String(name)))
            field->SetDisplayWidth(width);
    fGrid->SetDataSet(fPairs.get());
}

bool TDubViewer::FilterRecord(int aRecord) const {
    // Without a D__VT_SIMVALUE_ field, every record passes.
    if (const TField *sim = fPairs->FindField(QStringLiteral("D__VT_SIMVALUE_"))) {
        const int value = fPairs->RecordValue(aRecord, *sim).toInt();
        // With the box ticked, a value of 100 or more is dropped whatever the comparison.
        if (fDisable100->isChecked() && value >= 100)
            return false;
        if (fRemove->isEnabled()) {
            const int limit = fFilterValue->value();
            const QString op = fFilter->currentText();
            // Example: "<" with limit 95 keeps 90 and drops 95 and 97; "=" keeps only 95.
            if ((op == u'<' && !(value < limit)) || (op == u'>' && !(value > limit)) ||
                (op == u'=' && value != limit))
                return false;
        }
    }
    return true;
}

void TDubViewer::Refilter() {
    fGrid->Refilter();
}

void TDubViewer::SetColumnFilter(int aColumn, const QString &aText) {
    fGrid->SetColumnFilter(aColumn, aText);
}

void TDubViewer::HideColumn(int aColumn) {
    // Out-of-range columns, such as -1 from a click beside the columns, are ignored.
    if (!fPairs || aColumn < 0 || aColumn >= fPairs->columnCount())
        return;
    fGrid->setColumnHidden(aColumn, true);
}

void TDubViewer::ShowDetails() {
    if (!fPairs || fPairs->IsEmpty() || !fDBDedup)
        return;
    TShowDetailsDlg details(fHost, this);
    // The dialog gets a callback that refreshes and returns the new fPairs, since RefreshPairs
    // replaces the dataset the dialog was given.
    details.SetAddresses(fDBDedup, *fPairs, fAddressMode, [this] {
        RefreshPairs();
        return fPairs.get();
    });
    // Without a comparison the dialog is not shown and nothing is refreshed.
    if (!details.Compared())
        return;
    fHost.Services().ExecDialog(details);
    // Refreshed once more after the dialog closes, so changes made there appear in the list.
    RefreshPairs();
}
