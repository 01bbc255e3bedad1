/*
 * Searches the project's address table by exact field values. Six fixed edits each map to one
 * column, and a combo box adds one mapped field chosen by its display label. Execute collects the
 * filled conditions as column/value pairs and passes them to the database's SearchRecord. It then
 * shows the owned result dataset in the grid. SetDatabase must run first; until it does, or with
 * no connected database, Execute returns at once.
 */
#include "review/search_address.h"

#include "common/data_grid.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "shell/busy_state.h"
#include "shell/host.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each pair is the visible label and the address column it searches, in the order the edits
// appear.
const std::pair<const char *, const char *> kFixedFields[] = {
    {"Firma ", "_VT_COMPANY1_"}, {"Vorname", "_VT_FIRSTNAME_"}, {"Nachname", "_VT_LASTNAME_"},
    {"Strasse", "_VT_STREET1_"}, {"Ort", "_VT_LOCATION1_"},     {"Land", "_VT_COUNTRY_"},
};

} // namespace

TSearchAddress::TSearchAddress(TUiHost &aHost, QWidget *aParent) : QDialog(aParent), fHost(aHost) {
    setWindowTitle(QStringLiteral("Adresse suchen"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (const auto &[label, column] : kFixedFields) {
        auto *edit = new QLineEdit(this);
        form->addRow(QString::fromUtf8(label), edit);
        fFields.emplace_back(QString::fromLatin1(column), edit);
    }
    fSearchField = new QComboBox(this);
    form->addRow(QStringLiteral("Suchfeld"), fSearchField);
    fSearchValue = new QLineEdit(this);
    form->addRow(QStringLiteral("Suchwert"), fSearchValue);
    layout->addLayout(form);
    fExecute = new QPushButton(QStringLiteral("Suche starten"), this);
    auto *run = new QHBoxLayout;
    run->addStretch(1);
    run->addWidget(fExecute);
    layout->addLayout(run);
    auto *result = new QLabel(QStringLiteral("Suchergebnis"), this);
    layout->addWidget(result);
    fGrid = new TDataGrid(this);
    fGrid->setAccessibleName(result->text());
    fGrid->SetFilterRowVisible(true);
    layout->addWidget(fGrid, 1);
    auto *bottom = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The click runs Execute through the host's RunAction rather than calling it directly.
    connect(fExecute, &QPushButton::clicked, this, [this] { fHost.RunAction([this] { Execute(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 560);
}

TSearchAddress::~TSearchAddress() {
    // Detaches the grid before fResult is destroyed with the members, so the grid never holds the
    // freed result while its widget still exists.
    fGrid->SetDataSet(nullptr);
}

QLineEdit &TSearchAddress::Field(const QString &aColumn) const {
    for (const auto &[column, edit] : fFields)
        if (column == aColumn)
            return *edit;
    // Only the six fixed column names are found here; the free field is not in fFields.
    throw std::out_of_range("no such search field");
}

void TSearchAddress::SetDatabase(TDedupDatabase *aDatabase) {
    fDatabase = aDatabase;
    fSearchField->clear();
    if (!fDatabase || !fDatabase->MappedFields())
        return;
    TSQLiteMemDataset &fields = *fDatabase->MappedFields();
    for (fields.First(); !fields.Eof(); fields.Next())
        fSearchField->addItem(fields.FieldByName(QStringLiteral("FLDDISPLAYLABEL")).AsString());
    // The empty first entry means "no extra field". Execute tests currentIndex() > 0, so this
    // entry adds no condition.
    fSearchField->insertItem(0, QString());
    fSearchField->setCurrentIndex(0);
}

void TSearchAddress::Execute() {
    if (!fDatabase || !fDatabase->Connected())
        return;
    // The old result is dropped before searching, so a failed search leaves an empty grid, not
    // stale rows.
    fGrid->SetDataSet(nullptr);
    fResult.reset();
    QList<QPair<QString, QString>> where;
    for (const auto &[column, edit] : fFields)
        if (!edit->text().trimmed().isEmpty())
            where.append({column, edit->text()});
    const QString value = fSearchValue->text().trimmed();
    // The trimmed value is written back, so the edit shows what was searched.
    fSearchValue->setText(value);
    if (!value.isEmpty() && fSearchField->currentIndex() > 0 && fDatabase->MappedFields()) {
        TSQLiteMemDataset &fields = *fDatabase->MappedFields();
        for (fields.First(); !fields.Eof(); fields.Next())
            if (fields.FieldByName(QStringLiteral("FLDDISPLAYLABEL"))
                    .AsString()
                    .compare(fSearchField->currentText(), Qt::CaseInsensitive) == 0) {
                where.append({fields.FieldByName(QStringLiteral("FLDNAME")).AsString(), value});
                break;
            }
    }
    // The query processes events while it runs (the cancel dialog): no second start meanwhile.
    fExecute->setEnabled(false);
    TBusyGuard busy(fHost.BusyState());
    try {
        TWaitDialogScope wait(*fDatabase);
        fResult = fDatabase->SearchRecord(where);
    } catch (...) {
        fExecute->setEnabled(true);
        throw;
    }
    fExecute->setEnabled(true);
    // A null result leaves the grid detached, so nothing is shown.
    if (fResult) {
        fGrid->SetDataSet(fResult.get());
    }
}
