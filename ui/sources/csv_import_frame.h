#pragma once

#include "sources/import_option_frame.h"

#include <memory>

namespace Ui {
class TCSVImportFrame;
}

// The options of a text or CSV file: header line, field delimiter, text
// qualifier, record delimiter and character set.
class TCSVImportFrame : public TImportOptionFrame {
    Q_OBJECT
public:
    explicit TCSVImportFrame(QWidget *aParent = nullptr);
    ~TCSVImportFrame() override;

    void SetProperties(const QStringList &aList) override;
    void GetProperties(QStringList &aList) override;
    QString GetDescriptor(const QString &aFilename) override;

private:
    std::unique_ptr<Ui::TCSVImportFrame> fUi;
};
