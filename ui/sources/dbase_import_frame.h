#pragma once

#include "sources/import_option_frame.h"

#include <memory>

namespace Ui {
class TDBaseImportFrame;
}

// The option of a dBase table: the character set of tables whose header
// names no code page.
class TDBaseImportFrame : public TImportOptionFrame {
    Q_OBJECT
public:
    explicit TDBaseImportFrame(QWidget *aParent = nullptr);
    ~TDBaseImportFrame() override;

    void SetProperties(const QStringList &aList) override;
    void GetProperties(QStringList &aList) override;
    QString GetDescriptor(const QString &aFilename) override;

private:
    std::unique_ptr<Ui::TDBaseImportFrame> fUi;
};
