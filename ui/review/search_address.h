#pragma once

// Finds rows of the project's address table by exact values of six fixed
// fields and one freely chosen mapped field.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDedupDatabase;
class TUiHost;
class TSQLiteMemDataset;

class TSearchAddress : public QDialog {
    Q_OBJECT

public:
    TSearchAddress(TUiHost &aHost, QWidget *aParent);
    ~TSearchAddress() override;

    void SetDatabase(TDedupDatabase *aDatabase);
    // "Suche starten": the conditions of the filled fields, as typed.
    void Execute();

    QLineEdit &Field(const QString &aColumn) const;
    QComboBox &SearchField() const { return *fSearchField; }
    QLineEdit &SearchValue() const { return *fSearchValue; }
    QPushButton &ExecuteButton() const { return *fExecute; }
    TSQLiteMemDataset *Result() const { return fResult.get(); }
    TDataGrid &Grid() const { return *fGrid; }

private:
    TUiHost &fHost;
    TDedupDatabase *fDatabase = nullptr;
    std::vector<std::pair<QString, QLineEdit *>> fFields;
    QComboBox *fSearchField = nullptr;
    QLineEdit *fSearchValue = nullptr;
    QPushButton *fExecute = nullptr;
    TDataGrid *fGrid = nullptr;
    std::unique_ptr<TSQLiteMemDataset> fResult;
};
