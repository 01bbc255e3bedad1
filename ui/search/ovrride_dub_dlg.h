#pragma once

// Asks what to do with the marks an earlier search left in the project: keep
// them (the default) or delete them before the new search.

#include <QDialog>

class QRadioButton;

class TOvrrideDubDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOvrrideDubDlg(QWidget *aParent = nullptr);

    // The user chose to delete the earlier marks.
    bool DeleteChosen() const;
    QRadioButton *KeepButton() const { return fKeep; }
    QRadioButton *DeleteButton() const { return fDelete; }

private:
    QRadioButton *fKeep = nullptr;
    QRadioButton *fDelete = nullptr;
};
