/*
 * Shows the duplicate pairs of a project counted per similarity value in a grid, with an option to
 * split the counts by head and member priority. SetConnection stores the project, the address mode
 * and the detail options, and ReadStatistics then fetches a fresh statistics dataset and binds it
 * to the grid. Toggling the checkbox, drilling down and removing marks all act on the current grid
 * row and re-read the statistics afterwards. Each command runs through the host's RunAction
 * instead of being called straight from the signal.
 */
#include "review/sim_report_viewer.h"

#include "common/data_grid.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "review/dub_viewer.h"
#include "shell/host.h"
#include "text/german_number.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using SQLite3Datasets::TField;

TSimReportViewer::TSimReportViewer(TUiHost &aHost, QWidget *aParent) : QDialog(aParent), fHost(aHost) {
    setWindowTitle(QStringLiteral("Prüfungsergebnis nach Ähnlichkeit "));
    auto *layout = new QVBoxLayout(this);
    fShowPrio =
        new QCheckBox(QStringLiteral("Priorität zwischen Kopf- und Nebendublette mit ausgeben"), this);
    layout->addWidget(fShowPrio);
    fGrid = new TDataGrid(this);
    fGrid->setAccessibleName(QStringLiteral("Dubletten nach Ähnlichkeit"));
    fGrid->setToolTip(
        QStringLiteral("Auflistung der Anzahlen pro gefundenen Ähnlichkeit zwischen Kopf und \r\n"
                       "Nebendublette. Die Gesamtähnlichkeit ist der minimale Wert, der in dieser\r\n"
                       "Auflistung angezeigt wird.\r\n"));
    layout->addWidget(fGrid, 1);
    auto *bottom = new QHBoxLayout;
    auto *details = new QPushButton(QStringLiteral("Dubletten ansehen"), this);
    auto *remove = new QPushButton(QStringLiteral("Dubletten-Info entfernen"), this);
    remove->setToolTip(
        QStringLiteral("Entfernt die Dublettenmarkierung, die Adressen werden dabei nicht gelöscht."));
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    bottom->addWidget(details);
    bottom->addWidget(remove);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(fShowPrio, &QCheckBox::toggled, this, [this] { fHost.RunAction([this] { ShowPrioChanged(); }); });
    connect(details, &QPushButton::clicked, this, [this] { fHost.RunAction([this] { DrillDown(); }); });
    connect(fGrid, &QTableView::doubleClicked, this, [this] { fHost.RunAction([this] { DrillDown(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { fHost.RunAction([this] { RemoveDubInfo(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 480);
}

TSimReportViewer::~TSimReportViewer() {
    // The grid is detached here because the dataset is owned by fDublicates, which is destroyed
    // before the child grid, so the grid must not keep a pointer to it.
    fGrid->SetDataSet(nullptr);
}

void TSimReportViewer::SetConnection(TDedupDatabase *aDBDedub, TAddressDeDUBMode aAddressMode,
                                     TDubViewOptions aDetailMode) {
    fDBDedup = aDBDedub;
    fAddressMode = aAddressMode;
    // The similarity grouping is always added, whatever options the caller passes.
    fDetailMode = aDetailMode | TDubViewOption::dvoReportBySimilarity;
    ReadStatistics();
}

void TSimReportViewer::ReadStatistics() {
    if (!fDBDedup)
        return;
    // Keeps the 1-based current row so it can be restored after the re-read; 1 when nothing has
    // been shown yet.
    int recNo = fDublicates && !fDublicates->IsEmpty() ? fDublicates->RecNo() : 1;
    std::unique_ptr<TSQLiteMemDataset> statistics;
    {
        // The wait scope covers only the query and ends before the grid is rebuilt.
        TWaitDialogScope wait(*fDBDedup);
        statistics = fDBDedup->GetDuplicates(true, TDubViewFilter(), fDetailMode);
    }
    // A failed read leaves the old dataset and the grid as they were.
    if (!statistics)
        return;
    // Unbinds the grid first, because the move below destroys the old dataset.
    fGrid->SetDataSet(nullptr);
    fDublicates = std::move(statistics);
    if (TField *count = fDublicates->FindField(QStringLiteral("ANZAHL")))
        count->SetOnGetText([](const TField &aSender, bool) {
            // Null counts show as empty text; others are shown with digit grouping.
            return aSender.IsNull() ? QString() : FormatGroupedInteger(aSender.AsInteger());
        });
    const bool prio = fDetailMode.testFlag(TDubViewOption::dvoPrio);
    // Without priorities the two remaining columns are 207 each (414 px); with priorities they are
    // 75 + 75 + 127 + 127 = 404 px.
    const std::tuple<const char *, int, const char *> columns[] = {
        {"KOPFPRIO", 75, "Kopf-Prio"},
        {"DUBPRIO", 75, "Dub-Prio"},
        {"_VT_SIMVALUE_", prio ? 127 : 207, "Ähnlichkeit"},
        {"ANZAHL", prio ? 127 : 207, "Anzahl"},
    };
    // Fields the dataset does not contain are skipped.
    for (const auto &[name, width, label] : columns)
        if (TField *field = fDublicates->FindField(QLatin1String(name)))
            field->SetDisplayLabel(QString::fromUtf8(label));
    fGrid->SetDataSet(fDublicates.get());
    // The report's columns have fixed pixel widths, narrower with the priorities.
    for (int column = 0; column < fDublicates->columnCount(); ++column) {
        const TField *field = fDublicates->ColumnField(column);
        for (const auto &[name, width, label] : columns)
            if (field && field->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                fGrid->setColumnWidth(column, width);
    }
    // Clamped to the new size, so row 12 becomes row 9 when only 9 rows are left after a re-read.
    if (!fDublicates->IsEmpty())
        fDublicates->SetRecNo(std::clamp(recNo, 1, fDublicates->RecordCount()));
}

// Returns 0 when there is no dataset, no rows, no such field or a null value; callers treat 0 as
// "no usable row".
int TSimReportViewer::CurrentValue(const char *aField) const {
    if (!fDublicates || fDublicates->IsEmpty())
        return 0;
    const TField *field = fDublicates->FindField(QLatin1String(aField));
    return field && !field->IsNull() ? int(field->AsInteger()) : 0;
}

void TSimReportViewer::ShowPrioChanged() {
    fDetailMode.setFlag(TDubViewOption::dvoPrio, fShowPrio->isChecked());
    ReadStatistics();
}

void TSimReportViewer::DrillDown() {
    // A similarity of 0 means no usable row, so nothing is opened.
    const int value = CurrentValue("_VT_SIMVALUE_");
    if (value == 0 || !fDBDedup)
        return;
    TDubViewFilter filter;
    filter.SimValue = value;
    // Priorities narrow the filter only while they are shown; otherwise every pair with this
    // similarity is listed.
    if (fDetailMode.testFlag(TDubViewOption::dvoPrio)) {
        filter.HeadPrio = CurrentValue("KOPFPRIO");
        filter.DubPrio = CurrentValue("DUBPRIO");
    }
    TDubViewer viewer(fHost, this);
    viewer.SetAddressMode(fAddressMode);
    TDedupDatabase *project = fDBDedup;
    // The filter and the project pointer are captured by value, so the viewer can run the same
    // query again while it is open.
    viewer.SetDatabase(project, [project, filter] { return project->GetDuplicates(true, filter, {}); });
    fHost.Services().ExecDialog(viewer);
    // Corrections in the pair details change the counts.
    ReadStatistics();
}

void TSimReportViewer::RemoveDubInfo() {
    const int value = CurrentValue("_VT_SIMVALUE_");
    if (value == 0 || !fDBDedup)
        return;
    // The callback receives the number of affected pairs and agrees only when the user answers
    // Yes.
    fDBDedup->RemoveDuplicatesBySimilarity(value, [this](int aCount) {
        return fHost.ShowMessageDlg(QStringLiteral("Bei %1 Dubletten wird der Verweis auf die Kopfdublette "
                                                   "gelöscht!\r\nMöchten Sie diese Änderung durchführen?")
                                        .arg(FormatGroupedInteger(aCount)),
                                    TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) == TModalResult::Yes;
    });
    // Re-read even when the user declined, which simply shows the unchanged counts again.
    ReadStatistics();
}
