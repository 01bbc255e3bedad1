#pragma once

#include "report/sr_types.h"

class TSRReport;

// Base of every report item: knows its report and carries margins in mm.
class TSRCustomItem {
public:
    explicit TSRCustomItem(TSRReport *aReport) : fReport(aReport) {}
    virtual ~TSRCustomItem() = default;

    TSRCustomItem(const TSRCustomItem &) = delete;
    TSRCustomItem &operator=(const TSRCustomItem &) = delete;

    TSRReport *Report() const { return fReport; }
    const TSRMargin &Margin() const { return fMargin; }
    void SetMargin(const TSRMargin &aMargin) { fMargin = aMargin; }

protected:
    TSRReport *fReport; // not owned
    TSRMargin fMargin;
};
