#pragma once

// Changes an import after the fact: its priority, its pool and its name.

#include <QDialog>

#include <memory>

namespace Ui {
class TImportEditDlg;
}

class TImportEditDlg : public QDialog {
    Q_OBJECT

public:
    explicit TImportEditDlg(QWidget *aParent = nullptr);
    ~TImportEditDlg() override;

    int Prio() const;
    void SetPrio(int aPrio);
    // "A" (Abgleichadressen) or "B" (Negativadressen).
    QString Pool() const;
    void SetPool(const QString &aPool);
    QString ImportName() const;
    void SetImportName(const QString &aName);

private:
    std::unique_ptr<Ui::TImportEditDlg> fUi;
};
