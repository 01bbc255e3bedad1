/*
 * Shows an import source in a table view whose model and item delegate both work on the one
 * fMapping member, so a choice made in a cell's editor and a button click change the same mapping.
 * Changes that alter the grid's shape (Reset, SetDataset, ClearFieldAliases through its redraw)
 * run the mapping change as a callback of fModel->ResetWith where shown, while changes of values
 * only call RedrawPreview, which signals dataChanged over every cell. fReadOnly, set by
 * DisableCombobox and cleared by EnableCombobox, decides the edit triggers, the model's read-only
 * flag and whether "ignore all" may be enabled.
 */
#include "common/ade_data_preview.h"

#include "common/mapping_delegate.h"
#include "common/preview_grid_model.h"
#include "streams/mem_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TADEDataPreview::TADEDataPreview(QWidget *aParent) : QWidget(aParent) {
    fModel = new TPreviewGridModel(fMapping, this);
    fGrid = new QTableView(this);
    fGrid->setObjectName(QStringLiteral("gridPreview"));
    fGrid->setModel(fModel);
    fGrid->setItemDelegate(new TMappingDelegate(fMapping, fGrid));
    fGrid->verticalHeader()->hide();
    fGrid->verticalHeader()->setDefaultSectionSize(20);
    fGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    fGrid->horizontalHeader()->setHighlightSections(false);
    // With CurrentChanged the editor opens as soon as a cell becomes current, so moving with the
    // arrow keys opens the list at once.
    fGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::DoubleClicked);
    fGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    fGrid->setShowGrid(true);
    // Tab goes on to the next control; the arrow keys move between cells.
    fGrid->setTabKeyNavigation(false);
    fGrid->setAccessibleName(QStringLiteral("Vorschau und Zuordnung der Felder"));

    fIgnoreAll =
        new QPushButton(QStringLiteral("Nicht zugewiesene Felder auf \"(ignorieren)\" setzen"), this);
    fIgnoreAll->setObjectName(QStringLiteral("btnIgnoreAll"));
    fImportAll = new QPushButton(QStringLiteral("Nicht benötigte Felder auf \"(importieren)\" setzen"), this);
    fImportAll->setObjectName(QStringLiteral("btnImportAll"));
    // Both buttons start disabled; only SetDataset with at least one field enables them.
    for (QPushButton *button : {fIgnoreAll, fImportAll}) {
        button->setMinimumWidth(310);
        button->setEnabled(false);
    }
    connect(fIgnoreAll, &QPushButton::clicked, this, [this] { btnIgnoreAllClick(); });
    connect(fImportAll, &QPushButton::clicked, this, [this] { btnImportAllClick(); });

    auto *panel = new QWidget(this);
    panel->setFixedHeight(41);
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(fIgnoreAll);
    buttons->addWidget(fImportAll);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fGrid);
    layout->addWidget(panel);
}

TADEDataPreview::~TADEDataPreview() = default;

void TADEDataPreview::AddFieldAlias(const QString &aAliasField, const QString &aAliasLabel,
                                    bool aMultiSelect) {
    fMapping.AddFieldAlias(aAliasField, aAliasLabel, aMultiSelect);
}

void TADEDataPreview::ClearFieldAliases() {
    // Closed first, so no open editor keeps showing the aliases being cleared.
    fGrid->closePersistentEditor(fGrid->currentIndex());
    fMapping.ClearFieldAliases();
    RedrawPreview();
}

void TADEDataPreview::SetNotAssignedLabel(const QString &aLabel) {
    fMapping.SetNotAssignedLabel(aLabel);
    RedrawPreview();
}

void TADEDataPreview::Reset() {
    EnableCombobox();
    // EnableCombobox may enable fIgnoreAll from the old column count; the lines below switch both
    // buttons off again after the mapping is emptied.
    fModel->ResetWith([this] { fMapping.Reset(); });
    // Without columns neither button has anything to assign.
    fIgnoreAll->setEnabled(false);
    fImportAll->setEnabled(false);
}

void TADEDataPreview::SetDataset(const TMemTable *aDataset) {
    if (!aDataset) {
        fIgnoreAll->setEnabled(false);
        fImportAll->setEnabled(false);
        return;
    }
    // A table without fields still reaches the mapping, but the buttons keep their earlier state
    // and no widths or current cell are set.
    if (aDataset->FieldCount() == 0) {
        fModel->ResetWith([&] { fMapping.SetDataset(aDataset); });
        return;
    }
    // Importing the rest stays possible in the read-only view; ignoring does not.
    fIgnoreAll->setEnabled(!fReadOnly);
    fImportAll->setEnabled(true);
    fModel->ResetWith([&] { fMapping.SetDataset(aDataset); });
    ApplyColumnWidths();
    // The mapping row is as high as the list that covers its cells.
    fGrid->setRowHeight(0, QComboBox().sizeHint().height());
    // Making cell (0, 0) current opens its editor at once through the CurrentChanged trigger.
    if (!fReadOnly)
        fGrid->setCurrentIndex(fModel->index(0, 0));
}

void TADEDataPreview::SetFieldMappings(const QStringList &aFieldMappings) {
    fMapping.SetFieldMappings(aFieldMappings);
    RedrawPreview();
}

void TADEDataPreview::DisableCombobox() {
    fReadOnly = true;
    fGrid->closePersistentEditor(fGrid->currentIndex());
    // A widget placed on the cell by the delegate would stay visible after the editor is closed.
    if (QWidget *editor = fGrid->indexWidget(fGrid->currentIndex()))
        editor->hide();
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fModel->SetReadOnly(true);
    fIgnoreAll->setEnabled(false);
    RedrawPreview();
}

void TADEDataPreview::EnableCombobox() {
    fReadOnly = false;
    fModel->SetReadOnly(false);
    fGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::DoubleClicked);
    // Matches SetDataset: with no columns there is nothing to ignore.
    fIgnoreAll->setEnabled(fMapping.Count() > 0);
}

void TADEDataPreview::RedrawPreview() {
    // With no rows, index(rowCount() - 1, ...) would be invalid, so only the viewport is
    // repainted.
    if (fModel->rowCount() > 0)
        emit fModel->dataChanged(fModel->index(0, 0),
                                 fModel->index(fModel->rowCount() - 1, fModel->columnCount() - 1));
    fGrid->viewport()->update();
}

void TADEDataPreview::btnIgnoreAllClick() {
    fMapping.IgnoreAll();
    RedrawPreview();
}

void TADEDataPreview::btnImportAllClick() {
    fMapping.ImportAll();
    RedrawPreview();
}

void TADEDataPreview::ApplyColumnWidths() {
    QFont bold = fGrid->font();
    bold.setBold(true);
    const QFontMetrics normalMetrics(fGrid->font());
    const QFontMetrics boldMetrics(bold);
    // The mapping chooses each column's text and whether it is bold; this function measures it in
    // the grid's font, with bold metrics built once outside the loop.
    const TPreviewMapping::TTextWidth width = [&](const QString &aText, bool aBold) {
        return (aBold ? boldMetrics : normalMetrics).horizontalAdvance(aText);
    };
    for (int c = 0; c < fMapping.Count(); ++c)
        fGrid->setColumnWidth(c, fMapping.ColumnWidth(c, width));
}
