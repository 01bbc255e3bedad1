#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QTableView;
class TDedupDatabase;
class UiServices;

// Counting statistics over the fields of an import: lists the imports of the
// open project; the counting itself is not built yet. Reached only from a
// hidden button.
class TFieldChecksDlg : public QDialog {
    Q_OBJECT

public:
    explicit TFieldChecksDlg(QWidget *aParent = nullptr);

    // Lists the imports of aProject and shows the dialog modally; true when it
    // closed with OK. Refused with a German message without an open project.
    bool RunChecks(TDedupDatabase *aProject, UiServices &aServices);

    QComboBox *cbImportTable = nullptr;
    QListWidget *lbAvailableFields = nullptr;
    QListWidget *lbSelectedFields = nullptr;
    QTableView *gridResult = nullptr;
};
