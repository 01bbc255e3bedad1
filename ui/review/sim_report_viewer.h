#pragma once

// The pairs of the last search counted per similarity value (optionally per
// head and member priority), with a drill-down into the pairs of one value and
// the removal of the marks of one value.

#include "project/address_dedub_mode.h"
#include "results/dub_view_option.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class TDataGrid;
class TDedupDatabase;
class TUiHost;
class TSQLiteMemDataset;

class TSimReportViewer : public QDialog {
    Q_OBJECT

public:
    TSimReportViewer(TUiHost &aHost, QWidget *aParent);
    ~TSimReportViewer() override;

    // Reads the statistics of aDBDedup with aDetailMode and shows them.
    void SetConnection(TDedupDatabase *aDBDedub, TAddressDeDUBMode aAddressMode, TDubViewOptions aDetailMode);

    TSQLiteMemDataset *Statistics() const { return fDublicates.get(); }
    TDataGrid &Grid() const { return *fGrid; }
    QCheckBox &ShowPrio() const { return *fShowPrio; }
    // The three commands, on the current row of the statistics.
    void ShowPrioChanged();
    void DrillDown();
    void RemoveDubInfo();

private:
    void ReadStatistics();
    int CurrentValue(const char *aField) const;

    TUiHost &fHost;
    TDedupDatabase *fDBDedup = nullptr;
    TAddressDeDUBMode fAddressMode = TAddressDeDUBMode::admCompanyCustomer;
    TDubViewOptions fDetailMode;
    std::unique_ptr<TSQLiteMemDataset> fDublicates;
    QCheckBox *fShowPrio = nullptr;
    TDataGrid *fGrid = nullptr;
};
