#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

// How an import goes on when the project already holds imports: replace them
// or add to them, and with which priority.
class TImportConfigDlg : public QDialog {
    Q_OBJECT

public:
    explicit TImportConfigDlg(QWidget *aParent = nullptr);

    // A priority typed by the user: a whole number from 1 to 98, else an
    // error with the German message.
    static int PriorityFromText(const QString &aText);

    QRadioButton *rbOverride = nullptr;
    QRadioButton *rbAdd = nullptr;
    QLineEdit *editPrio = nullptr;
};
