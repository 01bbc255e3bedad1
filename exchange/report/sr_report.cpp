/*
 * Appends a page that the report owns and returns it.
 */
#include "report/sr_report.h"

TSRPage *TSRReport::addPage(double aPageWidth, double aPageHeight, bool aLandscape) {
    fPages.push_back(std::make_unique<TSRPage>(this, aPageWidth, aPageHeight, aLandscape));
    return fPages.back().get();
}
