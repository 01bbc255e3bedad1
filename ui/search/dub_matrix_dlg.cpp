/*
 * Edits threshold matrices, each a named set of columns of per-field similarity percentages.
 * RunDialog loads a fresh TvetakThresholds copy from the database, lists the visible matrices in
 * the combo box with a raw pointer into that copy as item data, runs the dialog modally and saves
 * back only when Speichern was pressed and something changed. Grid column 0 holds the field
 * labels, and each further column mirrors one non-deleted matrix column kept in fVisibleColumns at
 * index column - 1. StoreMatrix writes the grid back into fShownMatrix before every switch,
 * addition, deletion or save, and ShowMatrix rebuilds the grid. fFilling silences the selection
 * and name handlers while the code itself changes the combo box or the name field.
 */
#include "search/dub_matrix_dlg.h"

#include "common/tab_key.h"

#include "settings/vetak_thresholds.h"
#include "shell/services.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One grid row per TThresholdColumn value; row numbers are cast to TValue, so kRowLabels and
// kNewMatrixValues must follow that order.
constexpr int cValueRows = TThresholdColumn::tvCount;
// The label column and at most five value columns.
constexpr int cMaxGridColumns = 6;
constexpr int cColumnWidth = 80;

const char *const kRowLabels[cValueRows] = {
    "Firma",      "Anrede", "Vorname", "Nachname", "Strasse",
    "Hausnummer", "PLZ",    "Ort",     "Land",     "Mindestähnlichkeit"};

// A new matrix starts with one column of these values (not the column defaults).
constexpr int kNewMatrixValues[cValueRows] = {80, 80, 80, 80, 80, 50, 60, 80, 80, 80};

// Cells take digits only; what else reaches a cell counts 0 when stored.
class TDigitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The validator accepts only digits, so a cell editor cannot hold a sign or a decimal point.
    QWidget *createEditor(QWidget *aParent, const QStyleOptionViewItem &aOption,
                          const QModelIndex &aIndex) const override {
        QWidget *editor = QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return editor;
    }

protected:
    // Tab is not handled by the delegate, whose own filter would commit and move the editor to the
    // next cell; it is left to normal focus handling.
    bool eventFilter(QObject *aEditor, QEvent *aEvent) override {
        if (IsTabKey(*aEvent))
            return false;
        return QStyledItemDelegate::eventFilter(aEditor, aEvent);
    }
};

// Blank or non-numeric text stores 0, and numbers are clamped. For example " 120 " gives 100 and
// "abc" gives 0.
int StoredPercent(const QString &aText) {
    bool ok = false;
    const int value = aText.trimmed().toInt(&ok);
    return ok ? std::clamp(value, 0, 100) : 0;
}

} // namespace

// The name, grid and column buttons start disabled; UpdateButtons enables them once a matrix is
// selected.
TDubMatrixDlg::TDubMatrixDlg(UiServices &aServices, QWidget *aParent)
    : QDialog(aParent), fServices(aServices) {
    setWindowTitle(QStringLiteral("Erkennungsmatrix bearbeiten"));
    auto *layout = new QVBoxLayout(this);

    auto *selectBox = new QGroupBox(QStringLiteral(" Matrix auswählen "), this);
    auto *select = new QHBoxLayout(selectBox);
    auto *selectLabel = new QLabel(QStringLiteral("Zu bearbeitende Matrix"), selectBox);
    select->addWidget(selectLabel);
    fSelectMatrix = new QComboBox(selectBox);
    selectLabel->setBuddy(fSelectMatrix);
    fSelectMatrix->setMinimumWidth(200);
    select->addWidget(fSelectMatrix, 1);
    fAddMatrix = new QPushButton(QStringLiteral("Neue Matrix anlegen"), selectBox);
    select->addWidget(fAddMatrix);
    layout->addWidget(selectBox);

    auto *editBox = new QGroupBox(QStringLiteral(" Matrix bearbeiten "), this);
    auto *edit = new QVBoxLayout(editBox);
    auto *name = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("Name der Matrix"), editBox);
    name->addWidget(nameLabel);
    fMatrixName = new QLineEdit(editBox);
    nameLabel->setBuddy(fMatrixName);
    name->addWidget(fMatrixName, 1);
    edit->addLayout(name);
    auto *gridLabel = new QLabel(QStringLiteral("Ähnlichkeitswerte pro Adressfeld (0-100):"), editBox);
    edit->addWidget(gridLabel);
    auto *gridRow = new QHBoxLayout;
    fGrid = new QTableWidget(cValueRows, 1, editBox);
    fGrid->setAccessibleName(QStringLiteral("Ähnlichkeitswerte pro Adressfeld"));
    // With table tab navigation off, Tab leaves the grid instead of walking its cells.
    fGrid->setTabKeyNavigation(false);
    fGrid->setItemDelegate(new TDigitsDelegate(fGrid));
    fGrid->verticalHeader()->hide();
    fGrid->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Feld")));
    fGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < cValueRows; ++row) {
        auto *label = new QTableWidgetItem(QString::fromUtf8(kRowLabels[row]));
        // Only enabled, so label cells can be neither selected nor edited.
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(fGrid->palette().button());
        fGrid->setItem(row, 0, label);
    }
    fGrid->resizeColumnToContents(0);
    fGrid->setMinimumSize(560, 330);
    gridRow->addWidget(fGrid, 1);
    auto *columnButtons = new QVBoxLayout;
    fAddCol = new QPushButton(QStringLiteral("Neue Spalte"), editBox);
    fDelCol = new QPushButton(QStringLiteral("Spalte löschen"), editBox);
    fCopyCol = new QPushButton(QStringLiteral("Spalte kopieren"), editBox);
    fDelMatrix = new QPushButton(QStringLiteral("Matrix löschen"), editBox);
    for (QPushButton *button : {fAddCol, fDelCol, fCopyCol, fDelMatrix}) {
        button->setEnabled(false);
        columnButtons->addWidget(button);
    }
    columnButtons->addStretch(1);
    gridRow->addLayout(columnButtons);
    edit->addLayout(gridRow);
    layout->addWidget(editBox);
    fMatrixName->setEnabled(false);
    fGrid->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    fCancel = new QPushButton(QStringLiteral("Abbruch"), this);
    fSave = new QPushButton(QStringLiteral("Speichern"), this);
    fSave->setDefault(true);
    buttons->addWidget(fCancel);
    buttons->addWidget(fSave);
    layout->addLayout(buttons);

    // Moves made by the code itself under fFilling skip SelectionChanged. Those paths store and
    // show the matrices themselves.
    connect(fSelectMatrix, &QComboBox::currentIndexChanged, this, [this] {
        if (!fFilling)
            SelectionChanged();
    });
    connect(fMatrixName, &QLineEdit::textChanged, this, &TDubMatrixDlg::NameChanged);
    connect(fAddMatrix, &QPushButton::clicked, this, &TDubMatrixDlg::AddMatrix);
    connect(fAddCol, &QPushButton::clicked, this, &TDubMatrixDlg::AddColumn);
    connect(fDelCol, &QPushButton::clicked, this, &TDubMatrixDlg::DeleteColumn);
    connect(fDelMatrix, &QPushButton::clicked, this, &TDubMatrixDlg::DeleteMatrix);
    connect(fSave, &QPushButton::clicked, this, &TDubMatrixDlg::Save);
    connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDubMatrixDlg::~TDubMatrixDlg() = default;

bool TDubMatrixDlg::RunDialog(TSQLite3Database &aDatabase, const TThresholdMatrix *aSelected) {
    fThresholds = std::make_unique<TvetakThresholds>();
    fThresholds->LoadFromDatabase(aDatabase);
    // The caller's matrix belongs to another copy, so it is looked up in this copy by its ID.
    FillMatrixList(aSelected ? fThresholds->ThresholdsByID(aSelected->ID()) : nullptr);
    // A cancelled dialog or an unchanged copy writes nothing back.
    const bool saved = fServices.ExecDialog(*this) == QDialog::Accepted && fThresholds->Modified();
    if (saved)
        fThresholds->SaveToDatabase(aDatabase);
    // The copy is not kept past the dialog's one run; the grid must not point into it.
    fShownMatrix = nullptr;
    fVisibleColumns.clear();
    fThresholds.reset();
    return saved;
}

// An empty combo box gives an invalid QVariant and thus a null pointer. The pointer is only valid
// while fThresholds lives.
TThresholdMatrix *TDubMatrixDlg::SelectedMatrix() const {
    return reinterpret_cast<TThresholdMatrix *>(fSelectMatrix->currentData().value<quintptr>());
}

void TDubMatrixDlg::FillMatrixList(const TThresholdMatrix *aSelected) {
    fFilling = true;
    fSelectMatrix->clear();
    int selected = -1;
    for (int i = 0; i < fThresholds->Count(); ++i) {
        TThresholdMatrix *matrix = fThresholds->GetItem(i);
        if (!matrix->Visible())
            continue;
        if (aSelected && matrix->ID() == aSelected->ID())
            selected = fSelectMatrix->count();
        fSelectMatrix->addItem(matrix->DisplayLabel(),
                               QVariant::fromValue(reinterpret_cast<quintptr>(matrix)));
    }
    fFilling = false;
    if (fSelectMatrix->count() > 0) {
        fFilling = true;
        // A selection that is missing or hidden falls back to the first entry.
        fSelectMatrix->setCurrentIndex(std::max(selected, 0));
        fFilling = false;
        // Called directly, because the index change above ran under fFilling.
        ShowMatrix(SelectedMatrix());
    } else {
        // With no visible matrix the user is asked for a name at once. Cancelling leaves the
        // dialog with nothing selected.
        AddMatrix();
    }
    UpdateButtons();
}

void TDubMatrixDlg::UpdateButtons() {
    const bool selected = SelectedMatrix() != nullptr;
    fMatrixName->setEnabled(selected);
    fGrid->setEnabled(selected);
    // The column count includes the label column. Six grid columns means five value columns, and
    // deleting needs at least two value columns.
    fAddCol->setEnabled(selected && fGrid->columnCount() < cMaxGridColumns);
    fDelCol->setEnabled(selected && fGrid->columnCount() > 2);
    fDelMatrix->setEnabled(selected);
}

void TDubMatrixDlg::SetCellValue(int aColumn, int aRow, const QString &aValue) {
    QTableWidgetItem *item = fGrid->item(aRow, aColumn);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fGrid->setItem(aRow, aColumn, item);
    }
    // Setting only on a change leaves an unchanged cell untouched.
    if (item->text() != aValue)
        item->setText(aValue);
}

// New cells are blank, and StoredPercent stores them as 0 unless a value is typed.
void TDubMatrixDlg::AddValueColumn() {
    const int column = fGrid->columnCount();
    fGrid->insertColumn(column);
    fGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(QStringLiteral("Ähnlichkeit")));
    fGrid->setColumnWidth(column, cColumnWidth);
    for (int row = 0; row < cValueRows; ++row)
        SetCellValue(column, row, QString());
}

void TDubMatrixDlg::ShowMatrix(TThresholdMatrix *aMatrix) {
    fShownMatrix = aMatrix;
    // Drops every value column but keeps the label column.
    fGrid->setColumnCount(1);
    fVisibleColumns.clear();
    if (!aMatrix)
        return;
    fFilling = true;
    fMatrixName->setText(aMatrix->DisplayLabel());
    fFilling = false;
    for (int i = 0; i < aMatrix->Count(); ++i) {
        TThresholdColumn *column = aMatrix->GetColumn(i);
        if (column->Deleted())
            continue;
        AddValueColumn();
        fVisibleColumns.push_back(column);
        for (int row = 0; row < cValueRows; ++row)
            SetCellValue(fGrid->columnCount() - 1, row,
                         QString::number(column->Value(TThresholdColumn::TValue(row))));
    }
    UpdateButtons();
}

void TDubMatrixDlg::StoreMatrix(TThresholdMatrix *aMatrix) {
    // Only the matrix the grid currently shows is written, so grid values never land in another
    // matrix.
    if (!aMatrix || aMatrix != fShownMatrix)
        return;
    // A blank name is not taken, as while it is typed.
    if (!fMatrixName->text().trimmed().isEmpty())
        aMatrix->SetDisplayLabel(fMatrixName->text());
    for (int gridColumn = 1; gridColumn < fGrid->columnCount(); ++gridColumn) {
        // A column added in the grid becomes a column of the matrix, so its
        // values are kept.
        if (std::size_t(gridColumn) > fVisibleColumns.size())
            fVisibleColumns.push_back(aMatrix->AddColumn());
        TThresholdColumn *column = fVisibleColumns[std::size_t(gridColumn) - 1];
        for (int row = 0; row < cValueRows; ++row) {
            const QTableWidgetItem *item = fGrid->item(row, gridColumn);
            column->SetValue(TThresholdColumn::TValue(row), StoredPercent(item ? item->text() : QString()));
        }
    }
}

// Reached only for user changes of the combo box, since code-driven changes are suppressed.
void TDubMatrixDlg::SelectionChanged() {
    // The edits of the matrix shown so far are kept, however the selection moved.
    StoreMatrix(fShownMatrix);
    ShowMatrix(SelectedMatrix());
}

void TDubMatrixDlg::NameChanged(const QString &aText) {
    TThresholdMatrix *matrix = SelectedMatrix();
    if (fFilling || !matrix || matrix != fShownMatrix)
        return;
    const QString name = aText.trimmed();
    // A blank name is ignored, and the combo box entry follows each accepted keystroke.
    if (name.isEmpty() || name == matrix->DisplayLabel())
        return;
    matrix->SetDisplayLabel(name);
    fFilling = true;
    fSelectMatrix->setItemText(fSelectMatrix->currentIndex(), name);
    fFilling = false;
}

void TDubMatrixDlg::AddMatrix() {
    const std::optional<QString> name = fServices.InputText(this, QStringLiteral("Neue Matrix anlegen"),
                                                            QStringLiteral("Name der Matrix"), QString());
    if (!name || name->isEmpty())
        return;
    // The shown matrix is stored first, because the selection change below bypasses
    // SelectionChanged.
    StoreMatrix(fShownMatrix);
    TThresholdMatrix *matrix = fThresholds->AddThreshold(true, 0, QString());
    matrix->SetDisplayLabel(*name);
    TThresholdColumn *column = matrix->AddColumn();
    for (int row = 0; row < cValueRows; ++row)
        column->SetValue(TThresholdColumn::TValue(row), kNewMatrixValues[row]);
    fFilling = true;
    fSelectMatrix->addItem(matrix->DisplayLabel(), QVariant::fromValue(reinterpret_cast<quintptr>(matrix)));
    fSelectMatrix->setCurrentIndex(fSelectMatrix->count() - 1);
    fFilling = false;
    ShowMatrix(matrix);
}

// Only the grid grows here; the matrix gets the column at the next StoreMatrix.
void TDubMatrixDlg::AddColumn() {
    if (fGrid->columnCount() >= cMaxGridColumns)
        return;
    AddValueColumn();
    UpdateButtons();
}

void TDubMatrixDlg::DeleteColumn() {
    TThresholdMatrix *matrix = SelectedMatrix();
    if (!matrix)
        return;
    const int gridColumn = fGrid->currentColumn();
    // Storing first keeps edits in other columns. It also turns grid-only columns into matrix
    // columns, so they pass the bound check below.
    StoreMatrix(matrix);
    if (gridColumn < 1 || std::size_t(gridColumn) > fVisibleColumns.size())
        return;
    // The matrix refuses to lose its last live column, whatever the grid shows.
    if (matrix->DelColumn(fVisibleColumns[std::size_t(gridColumn) - 1]))
        ShowMatrix(matrix);
}

void TDubMatrixDlg::DeleteMatrix() {
    TThresholdMatrix *matrix = SelectedMatrix();
    if (!matrix ||
        fServices.MessageDialog(
            this, QStringLiteral("Möchten Sie die Matrix \"%1\" löschen?").arg(matrix->DisplayLabel()),
            TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) != TModalResult::Yes)
        return;
    // Marked only: the row goes from the projects database when the user saves.
    matrix->Delete();
    // Cleared so that the matrix just deleted is never stored again; its unsaved grid edits are
    // dropped.
    fShownMatrix = nullptr;
    fFilling = true;
    fSelectMatrix->removeItem(fSelectMatrix->currentIndex());
    fFilling = false;
    // The combo box has already moved to a neighbouring entry, which is shown without storing
    // anything.
    ShowMatrix(SelectedMatrix());
    if (!SelectedMatrix())
        fMatrixName->clear();
    UpdateButtons();
}

void TDubMatrixDlg::Save() {
    // Writes the last edits before accepting; RunDialog then saves only if the copy reports
    // changes.
    StoreMatrix(SelectedMatrix());
    accept();
}
