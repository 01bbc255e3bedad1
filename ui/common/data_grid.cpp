#include "common/data_grid.h"

#include "common/filter_header.h"
#include "common/look.h"
#include "datasets/mem_dataset.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QtMath>

using SQLite3Datasets::TField;
using SQLite3Datasets::TMemDataset;

namespace {

// Puts the grid's columns back where the user scrolled them. The scroll bar's
// value alone is not enough: at its end the view shows the last column whole,
// which a reset of the rows forgets.
class TKeptColumnPlace {
public:
    explicit TKeptColumnPlace(QTableView &aGrid)
        : fGrid(aGrid), fValue(aGrid.horizontalScrollBar()->value()),
          fOffset(aGrid.horizontalHeader()->offset()) {}
    ~TKeptColumnPlace() {
        fGrid.horizontalScrollBar()->setValue(fValue);
        if (fGrid.horizontalHeader()->offset() != fOffset) {
            fGrid.horizontalHeader()->setOffset(fOffset);
            fGrid.viewport()->update();
        }
    }
    TKeptColumnPlace(const TKeptColumnPlace &) = delete;
    TKeptColumnPlace &operator=(const TKeptColumnPlace &) = delete;

private:
    QTableView &fGrid;
    int fValue;
    int fOffset;
};

} // namespace

TDataGrid::TDataGrid(QWidget *aParent) : QTableView(aParent), fHeader(new TFilterHeader(this)) {
    setHorizontalHeader(fHeader);
    connect(fHeader, &TFilterHeader::FilterTextChanged, this, &TDataGrid::FilterTextChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, fHeader, &TFilterHeader::PlaceEdits);
    connect(fHeader, &TFilterHeader::EditFocused, this, &TDataGrid::ShowFilterColumn);
    // The first row counts as odd: Base, then AlternateBase.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, VetakLook::OddRowColor);
    colors.setColor(QPalette::AlternateBase, VetakLook::EvenRowColor);
    colors.setColor(QPalette::Text, Qt::black);
    setPalette(colors);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Tab goes on to the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

TDataGrid::~TDataGrid() {
    // The dataset may outlive the grid: it must neither ask nor tell it any more.
    for (const QMetaObject::Connection &connection : fConnections)
        disconnect(connection);
    ReleaseFilter();
}

void TDataGrid::SetDataSet(TMemDataset *aDataSet) {
    for (const QMetaObject::Connection &connection : fConnections)
        disconnect(connection);
    fConnections.clear();
    setModel(nullptr);
    ReleaseFilter();
    fDataSet = aDataSet;
    SyncFilterColumns();
    InstallFilter();
    setModel(aDataSet);
    if (aDataSet == nullptr)
        return;
    // Fields opened or changed under the grid bring their own edits.
    fConnections << connect(aDataSet, &QAbstractItemModel::modelReset, this, &TDataGrid::SyncFilterColumns);
    fConnections << connect(aDataSet, &QAbstractItemModel::modelReset, this, &TDataGrid::ApplyDisplayWidths);
    fConnections << connect(aDataSet, &QAbstractItemModel::layoutChanged, this,
                            &TDataGrid::ApplyDisplayWidths);
    // A display width set later (the store's ApplyWidth) reaches the grid this way.
    fConnections << connect(aDataSet, &QAbstractItemModel::headerDataChanged, this,
                            &TDataGrid::ApplyDisplayWidths);
    fConnections << connect(aDataSet, &QAbstractItemModel::headerDataChanged, this,
                            &TDataGrid::NameFilterEdits);
    fConnections << connect(aDataSet, &TMemDataset::AfterScroll, this, &TDataGrid::FollowCursor);
    fConnections << connect(aDataSet, &QAbstractItemModel::modelReset, this, &TDataGrid::FollowCursor);
    fConnections << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                            [this](const QModelIndex &aCurrent) { CurrentRowChanged(aCurrent); });
    ApplyDisplayWidths();
    FollowCursor();
}

int TDataGrid::ColumnWidthFor(int aCharacters) const {
    if (aCharacters <= 0)
        return 0;
    // A character counts as the widest digit: postcodes, house numbers, phone
    // numbers and keys are read digit by digit and must never be cut, and a
    // word of as many letters in upper and lower case is narrower. The
    // fractional advance of the whole run counts: rounded per digit, a run of
    // five lost up to two pixels and the last digit with them.
    const QFontMetricsF metrics(font());
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    const qreal text = metrics.horizontalAdvance(QString(aCharacters, widest));
    // The item view leaves this margin left and right of a cell's text, and
    // the grid line takes the cell's last pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return qCeil(text) + 2 * margin + (showGrid() ? 1 : 0);
}

void TDataGrid::ApplyDisplayWidths() {
    if (!fDataSet)
        return;
    for (int column = 0; column < fDataSet->columnCount(); ++column) {
        const TField *field = fDataSet->ColumnField(column);
        // A hidden column keeps the width it comes back with.
        if (field == nullptr || field->DisplayWidth() <= 0 || isColumnHidden(column))
            continue;
        // Never narrower than the heading (its text, margins and any sort
        // indicator), so no caption is clipped.
        setColumnWidth(
            column, qMax(ColumnWidthFor(field->DisplayWidth()), horizontalHeader()->sectionSizeHint(column)));
    }
}

bool TDataGrid::FilterRowVisible() const {
    return fHeader->FilterRowVisible();
}

void TDataGrid::SetFilterRowVisible(bool aVisible) {
    fHeader->SetFilterRowVisible(aVisible);
    CollectActiveFilters();
    InstallFilter();
}

QLineEdit *TDataGrid::FilterEdit(int aColumn) const {
    return fHeader->FilterEdit(aColumn);
}

void TDataGrid::SetColumnFilter(int aColumn, const QString &aText) {
    if (QLineEdit *edit = FilterEdit(aColumn))
        edit->setText(aText);
}

QString TDataGrid::ColumnFilter(int aColumn) const {
    const QLineEdit *edit = FilterEdit(aColumn);
    return edit ? edit->text() : QString();
}

void TDataGrid::SetRecordFilter(TRecordFilter aFilter) {
    fRecordFilter = std::move(aFilter);
    InstallFilter();
}

void TDataGrid::ShowFilterColumn(int aColumn) {
    if (!model() || model()->rowCount() == 0)
        return;
    // The row at the top stays; only the columns move.
    const int row = qMax(0, rowAt(0));
    scrollTo(model()->index(row, aColumn), QAbstractItemView::EnsureVisible);
}

void TDataGrid::SetColumnName(TColumnName aName) {
    fColumnName = std::move(aName);
    NameFilterEdits();
}

void TDataGrid::Refilter() {
    if (!fFiltered)
        return;
    // The rows change, the columns stay: the reset must not take the user back
    // to the first column, nor undo a width he set.
    const TKeptColumnPlace place(*this);
    std::vector<int> widths;
    for (int column = 0; column < horizontalHeader()->count(); ++column)
        widths.push_back(columnWidth(column));
    fFiltered->Refilter();
    if (horizontalHeader()->count() == int(widths.size()))
        for (int column = 0; column < int(widths.size()); ++column)
            if (!isColumnHidden(column)) // a hidden one keeps the width it comes back with
                setColumnWidth(column, widths[std::size_t(column)]);
}

bool TDataGrid::Filtering() const {
    return FilterRowVisible() || fRecordFilter;
}

void TDataGrid::InstallFilter() {
    if (!fDataSet || !Filtering()) {
        ReleaseFilter();
        return;
    }
    if (fFiltered == fDataSet) {
        fDataSet->Refilter();
        return;
    }
    ReleaseFilter();
    fFiltered = fDataSet;
    fDataSet->SetFilter(
        [this](const TMemDataset &aDataSet, int aRecord) { return Accepts(aDataSet, aRecord); });
}

void TDataGrid::ReleaseFilter() {
    if (!fFiltered)
        return;
    TMemDataset *dataSet = fFiltered;
    fFiltered = nullptr;
    try {
        dataSet->SetFilter(nullptr);
    } catch (const std::exception &) {
        // A dataset in the middle of an edit keeps its rows; it no longer asks this grid.
    }
}

bool TDataGrid::Accepts(const TMemDataset &aDataSet, int aRecord) const {
    if (fRecordFilter && !fRecordFilter(aDataSet, aRecord))
        return false;
    for (const auto &[field, text] : fActiveFilters)
        if (!text.Accepts(aDataSet.RecordValue(aRecord, *field).toString()))
            return false;
    return true;
}

void TDataGrid::SyncFilterColumns() {
    // The fields of the filter texts belong to the dataset shown.
    CollectActiveFilters();
    // Between two datasets (a search run again) the texts wait for the next one.
    if (!fDataSet)
        return;
    QStringList fields;
    for (int column = 0; column < fDataSet->columnCount(); ++column) {
        const TField *field = fDataSet->ColumnField(column);
        fields << (field ? field->FieldName() : QString());
    }
    if (fields == fFilterFields && fHeader->ColumnCount() == fields.size()) {
        NameFilterEdits();
        return;
    }
    QHash<QString, QString> texts;
    for (int column = 0; column < fFilterFields.size(); ++column)
        if (!ColumnFilter(column).isEmpty())
            texts.insert(fFilterFields[column].toUpper(), ColumnFilter(column));
    const QSignalBlocker quiet(fHeader);
    fHeader->SetColumnCount(int(fields.size()));
    for (int column = 0; column < fields.size(); ++column)
        fHeader->FilterEdit(column)->setText(texts.value(fields[column].toUpper()));
    fFilterFields = fields;
    CollectActiveFilters();
    NameFilterEdits();
}

void TDataGrid::NameFilterEdits() {
    if (!fDataSet)
        return;
    // A screen reader says which column an edit filters.
    for (int column = 0; column < fHeader->ColumnCount(); ++column) {
        const QString name =
            QStringLiteral("Filter ") +
            (fColumnName ? fColumnName(column)
                         : fDataSet->headerData(column, Qt::Horizontal).toString().trimmed());
        if (fHeader->FilterEdit(column)->accessibleName() != name)
            fHeader->FilterEdit(column)->setAccessibleName(name);
    }
}

void TDataGrid::CollectActiveFilters() {
    fActiveFilters.clear();
    if (!fDataSet || !FilterRowVisible())
        return;
    for (int column = 0; column < fHeader->ColumnCount(); ++column) {
        const QString text = ColumnFilter(column);
        const TField *field = column < fDataSet->columnCount() ? fDataSet->ColumnField(column) : nullptr;
        if (field != nullptr && !text.trimmed().isEmpty())
            fActiveFilters.emplace_back(field, TFilterRowText(text));
    }
}

void TDataGrid::FilterTextChanged() {
    CollectActiveFilters();
    Refilter();
}

void TDataGrid::CurrentRowChanged(const QModelIndex &aCurrent) {
    if (fSyncing || !fDataSet || !aCurrent.isValid() || !fDataSet->Active())
        return;
    if (fDataSet->RecNo() == aCurrent.row() + 1)
        return;
    fSyncing = true;
    fDataSet->SetRecNo(aCurrent.row() + 1);
    fSyncing = false;
}

void TDataGrid::FollowCursor() {
    if (fSyncing || !fDataSet || !fDataSet->Active() || fDataSet->IsEmpty())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : qMax(0, columnAt(0));
    const QModelIndex index = fDataSet->index(fDataSet->RecNo() - 1, column);
    if (!index.isValid() || index.row() == currentIndex().row())
        return;
    // Following the cursor moves the view to its row, never sideways.
    const TKeptColumnPlace place(*this);
    fSyncing = true;
    setCurrentIndex(index);
    fSyncing = false;
}
