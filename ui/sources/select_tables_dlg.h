#pragma once

#include <QDialog>

class QListWidget;
class UiServices;

// The choice of one table of a database source.
class TSelectTables : public QDialog {
    Q_OBJECT

public:
    explicit TSelectTables(QWidget *aParent = nullptr);

    // Lists aTables with aSelectedTable chosen (when listed); on "Übernehmen"
    // with a chosen entry, stores it in aSelectedTable and returns true.
    bool ShowDialog(UiServices &aServices, const QStringList &aTables, QString &aSelectedTable);

    QListWidget *lbTables = nullptr;
};
