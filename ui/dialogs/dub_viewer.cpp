/*
 * Shows the duplicate pairs of a search in a grid, with a filter edit above each column, a
 * similarity filter and a switch that hides the 100% pairs. SetDatabase stores a query callback
 * and runs it once. RefreshPairs reruns the query and carries the user's filters, hidden columns
 * and current pair over to the new dataset. Every filter control ends in Refilter, which makes the
 * dataset call FilterRecord for each record. The dataset is owned by fPairs and must be detached
 * from the grid before it is replaced.
 */
#include "dialogs/dub_viewer.h"

#include "datasets/sqlite_mem_dataset.h"
#include "dialogs/dub_view_filter_text.h"
#include "dialogs/show_details_dlg.h"
#include "project/dedup_database.h"
#include "shell/data_grid.h"
#include "shell/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

using SQLite3Datasets::TField;

TDubViewer::TDubViewer(TMainForm &aMain, QWidget *aParent) : QDialog(aParent), fMain(aMain) {
    setWindowTitle(QStringLiteral("Prüfungsergebnis ansehen"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    fDisable100 = new QCheckBox(QStringLiteral("100% - Dubletten ausblenden"), this);
    top->addWidget(fDisable100);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Ähnlichkeit filtern:"), this));
    fFilter = new QComboBox(this);
    fFilter->addItems({QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")});
    top->addWidget(fFilter);
    fFilterValue = new QSpinBox(this);
    // The limit is bounded to 80..100 and is read only while the similarity filter is applied.
    fFilterValue->setRange(80, 100);
    fFilterValue->setValue(95);
    top->addWidget(fFilterValue);
    top->addWidget(new QLabel(QStringLiteral("%"), this));
    fApply = new QPushButton(QStringLiteral("Anwenden"), this);
    fRemove = new QPushButton(QStringLiteral("Filter entfernen"), this);
    // fRemove doubles as the state of the similarity filter: enabled means applied, and
    // FilterRecord tests exactly that.
    fRemove->setEnabled(false);
    top->addWidget(fApply);
    top->addWidget(fRemove);
    top->addStretch(1);
    layout->addLayout(top);

    fFilterRow = new QWidget(this);
    // A plain widget one text line plus a margin high; PlaceFilterRow positions its edits by hand
    // over the grid's columns.
    fFilterRow->setFixedHeight(fontMetrics().height() + 10);
    layout->addWidget(fFilterRow);
    fGrid = new TDataGrid(this);
    fGrid->verticalHeader()->setVisible(true); // row numbers
    fGrid->setContextMenuPolicy(Qt::CustomContextMenu);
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

    // Wraps a handler so that each button and menu action runs through fMain.RunAction instead of
    // being called directly.
    const auto run = [this](auto aAction) { return [this, aAction] { fMain.RunAction(aAction); }; };
    connect(fApply, &QPushButton::clicked, this, run([this] {
                // Without a dataset, Apply does nothing, so Remove stays disabled and the filter
                // stays unapplied.
                if (!fPairs)
                    return;
                fRemove->setEnabled(true);
                Refilter();
            }));
    connect(fRemove, &QPushButton::clicked, this, run([this] {
                fRemove->setEnabled(false);
                Refilter();
            }));
    connect(fDisable100, &QCheckBox::clicked, this, run([this] { Refilter(); }));
    connect(details, &QPushButton::clicked, this, run([this] { ShowDetails(); }));
    connect(showDetails, &QAction::triggered, this, run([this] { ShowDetails(); }));
    connect(fGrid, &QTableView::doubleClicked, this, run([this] { ShowDetails(); }));
    connect(hideColumn, &QAction::triggered, this, run([this] { HideColumn(fPopupColumn); }));
    connect(showAll, &QAction::triggered, this, run([this] {
                // The loop condition checks fPairs, so with no dataset there is nothing to unhide.
                for (int column = 0; fPairs && column < fPairs->columnCount(); ++column)
                    fGrid->setColumnHidden(column, false);
                PlaceFilterRow();
            }));
    connect(fGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &aPos) {
        // columnAt gives -1 when the click is outside every column; HideColumn ignores that value.
        fPopupColumn = fGrid->columnAt(aPos.x());
        fPopup->popup(fGrid->viewport()->mapToGlobal(aPos));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Resizing a header section and scrolling horizontally both move the columns, so the filter
    // edits are placed again to follow them.
    connect(fGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceFilterRow(); });
    connect(fGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceFilterRow(); });
    resize(1000, 600);
}

TDubViewer::~TDubViewer() {
    // The grid goes with the dialog, after the dataset it shows would be gone.
    fGrid->SetDataSet(nullptr);
}

void TDubViewer::SetDatabase(TDedupDatabase *aDBDedup, TPairQuery aQuery) {
    fDBDedup = aDBDedup;
    fQuery = std::move(aQuery);
    // Both the database and the query are needed. If either is missing, the values are stored but
    // the viewer stays empty.
    if (!fDBDedup || !fQuery)
        return;
    // The wait dialog covers only the query, not the building of the grid.
    TWaitDialogScope wait(*fDBDedup);
    ShowPairs(fQuery());
}

void TDubViewer::RefreshPairs() {
    if (!fDBDedup || !fQuery)
        return;
    // memberID and recNo remember the current pair, so the cursor can return to it after the
    // reload.
    QVariant memberID;
    int recNo = 0;
    if (fPairs && !fPairs->IsEmpty()) {
        recNo = fPairs->RecNo();
        if (TField *field = fPairs->FindField(QStringLiteral("D__VT_ID_")))
            memberID = field->Value();
    }
    // The user's column filters and hidden columns stay, by column name.
    QHash<QString, std::pair<QString, bool>> columns;
    // A column without a filter edit records an empty text. The restore below matches by field
    // name, not by position.
    for (int column = 0; fPairs && column < fPairs->columnCount(); ++column)
        if (const TField *field = fPairs->ColumnField(column))
            columns.insert(
                field->FieldName(),
                {column < int(fFilterEdits.size()) ? fFilterEdits[std::size_t(column)]->text() : QString(),
                 fGrid->isColumnHidden(column)});
    std::unique_ptr<TSQLiteMemDataset> pairs;
    {
        TWaitDialogScope wait(*fDBDedup);
        pairs = fQuery();
    }
    ShowPairs(std::move(pairs));
    if (!fPairs)
        return;
    for (int column = 0; column < fPairs->columnCount(); ++column) {
        const TField *field = fPairs->ColumnField(column);
        // A column whose field is new, or that has no field, keeps its fresh, empty filter and
        // stays visible.
        const auto kept = field ? columns.constFind(field->FieldName()) : columns.constEnd();
        if (kept == columns.constEnd())
            continue;
        {
            // One refilter for all the texts below, not one per column.
            const QSignalBlocker quiet(fFilterEdits[std::size_t(column)]);
            fFilterEdits[std::size_t(column)]->setText(kept->first);
        }
        fGrid->setColumnHidden(column, kept->second);
    }
    // A single refilter after all texts are set. PlaceFilterRow runs because the hidden flags may
    // have changed.
    Refilter();
    PlaceFilterRow();
    if (fPairs->IsEmpty())
        return;
    // The pair is found again by its member ID first. If that fails, the old record number is
    // clamped into range: record 12 with 10 records left becomes 10, and 0 (the old dataset was
    // empty) becomes 1.
    if (!memberID.isValid() || !fPairs->Locate(QStringLiteral("D__VT_ID_"), memberID))
        fPairs->SetRecNo(std::clamp(recNo, 1, fPairs->RecordCount()));
}

void TDubViewer::ShowPairs(std::unique_ptr<TSQLiteMemDataset> aPairs) {
    // The grid is detached before fPairs takes the new dataset, because the assignment destroys
    // the old one that the grid still shows.
    fGrid->SetDataSet(nullptr);
    fPairs = std::move(aPairs);
    for (QLineEdit *edit : fFilterEdits)
        edit->deleteLater();
    fFilterEdits.clear();
    if (!fPairs)
        return;
    // These id and similarity columns stay in the dataset, where FindField and Locate still reach
    // them, but are not shown.
    for (const char *hidden : {"K__VT_ID_", "K__VT_SIMVALUE_", "D__VT_ID_"})
        if (TField *field = fPairs->FindField(QLatin1String(hidden)))
            field->SetVisible(false);
    TDedupDatabase::ApplyWidth(fPairs.get());
    // Pool, salutation and house number are narrow columns (in characters; the
    // grid never makes a column narrower than its heading).
    for (const auto &[name, width] :
         {std::pair{"K__VT_TABLEID_", 3}, std::pair{"D__VT_TABLEID_", 3}, std::pair{"K__VT_SEXCODE_", 5},
          std::pair{"D__VT_SEXCODE_", 5}, std::pair{"K__VT_HNO_", 5}, std::pair{"D__VT_HNO_", 5}})
        if (TField *field = fPairs->FindField(QLatin1String(name)))
            field->SetDisplayWidth(width);
    // One edit is created per dataset column, hidden ones included, so an edit's index equals its
    // column index everywhere.
    for (int column = 0; column < fPairs->columnCount(); ++column) {
        auto *edit = new QLineEdit(fFilterRow);
        edit->setPlaceholderText(QStringLiteral("Filter"));
        connect(edit, &QLineEdit::textChanged, this, [this] { Refilter(); });
        fFilterEdits.push_back(edit);
    }
    // FilterRecord decides the visibility of each record whenever the dataset refilters.
    fPairs->SetFilter(
        [this](const SQLite3Datasets::TMemDataset &, int aRecord) { return FilterRecord(aRecord); });
    fGrid->SetDataSet(fPairs.get());
    PlaceFilterRow();
}

bool TDubViewer::FilterRecord(int aRecord) const {
    // Without a D__VT_SIMVALUE_ field, both similarity checks are skipped and only the column
    // filters apply.
    if (const TField *sim = fPairs->FindField(QStringLiteral("D__VT_SIMVALUE_"))) {
        const int value = fPairs->RecordValue(aRecord, *sim).toInt();
        // With the switch ticked, values of 100 and above are hidden.
        if (fDisable100->isChecked() && value >= 100)
            return false;
        if (fRemove->isEnabled()) {
            const int limit = fFilterValue->value();
            const QString op = fFilter->currentText();
            // Example: with ">" and limit 95, a value of 95 is dropped and 96 passes; "=" keeps
            // only exactly 95.
            if ((op == u'<' && !(value < limit)) || (op == u'>' && !(value > limit)) ||
                (op == u'=' && value != limit))
                return false;
        }
    }
    for (std::size_t column = 0; column < fFilterEdits.size(); ++column) {
        const QString filter = fFilterEdits[column]->text();
        // Blank or whitespace-only texts do not restrict the column.
        if (filter.trimmed().isEmpty())
            continue;
        const TField *field = fPairs->ColumnField(int(column));
        // A record must pass every non-blank column filter; a column without a field is not
        // checked.
        if (field && !DubViewFilterAccepts(fPairs->RecordValue(aRecord, *field).toString(), filter))
            return false;
    }
    return true;
}

void TDubViewer::Refilter() {
    if (!fPairs)
        return;
    fPairs->Refilter();
}

void TDubViewer::SetColumnFilter(int aColumn, const QString &aText) {
    // Out-of-range columns are ignored. setText fires textChanged, which runs Refilter.
    if (aColumn >= 0 && aColumn < int(fFilterEdits.size()))
        fFilterEdits[std::size_t(aColumn)]->setText(aText);
}

void TDubViewer::HideColumn(int aColumn) {
    // Also rejects the -1 that the context menu gives outside any column.
    if (!fPairs || aColumn < 0 || aColumn >= fPairs->columnCount())
        return;
    fGrid->setColumnHidden(aColumn, true);
    PlaceFilterRow();
}

void TDubViewer::PlaceFilterRow() {
    // The edits sit in fFilterRow, so each x position is shifted by the grid's frame and
    // row-number header widths to line up with the viewport's columns.
    const int offset = fGrid->frameWidth() + fGrid->verticalHeader()->width();
    for (std::size_t column = 0; column < fFilterEdits.size(); ++column) {
        QLineEdit *edit = fFilterEdits[column];
        const int index = int(column);
        if (fGrid->isColumnHidden(index)) {
            edit->hide();
            continue;
        }
        // columnViewportPosition already accounts for horizontal scrolling, so columns scrolled
        // off to the left get a negative x.
        edit->setGeometry(offset + fGrid->columnViewportPosition(index), 0, fGrid->columnWidth(index),
                          fFilterRow->height());
        edit->show();
    }
}

void TDubViewer::ShowDetails() {
    // Nothing to compare without a current pair or the database.
    if (!fPairs || fPairs->IsEmpty() || !fDBDedup)
        return;
    TShowDetailsDlg details(fMain, this);
    // The details dialog gets a callback that reloads the pairs and returns the new dataset, since
    // RefreshPairs replaces the dataset passed as *fPairs.
    details.SetAddresses(fDBDedup, *fPairs, fAddressMode, [this] {
        RefreshPairs();
        return fPairs.get();
    });
    // If no comparison was made, the dialog is not shown and nothing is refreshed.
    if (!details.Compared())
        return;
    fMain.Services().ExecDialog(details);
    // Reloaded after the dialog closes, with the current pair kept as RefreshPairs does.
    RefreshPairs();
}
